#pragma once

#include <string>
#include <vector>

#include "FBModalDialog.h"

class P001;

// The game-over dialog: the best and the final score (counted up with a sound), the new-record
// celebration, the end-of-game report, and continue (a new game), like (the store page), share
// (the score picture) and rank. Showing it makes the finished game final: the saved game goes.
class ComplateDialog : public FBModalDialog {
public:
    static constexpr const char* kDayLayoutFile = "game/json/over_day.json";
    static constexpr const char* kNightLayoutFile = "game/json/over_night.json";
    static constexpr const char* kBestElement = "best";
    static constexpr const char* kScoreElement = "score";
    static constexpr const char* kNewRecordElement = "newrecord";
    static constexpr const char* kContinueElement = "continue";
    static constexpr const char* kLikeElement = "like";
    static constexpr const char* kShareElement = "share";
    static constexpr const char* kRankElement = "rank";
    static constexpr const char* kNewRecordParticle = "newRecord.plist";
    static constexpr const char* kSharePicture = "share.png";
    static constexpr const char* kStarSound = "Common:star";
    static constexpr const char* kRecordSound = "Common:score";

    // Count-up: after a pause, at most this many steps this far apart, then the exact score.
    static constexpr int kMostCountSteps = 20;
    static constexpr float kCountStartDelay = 0.3f;
    static constexpr float kCountStepTime = 0.08f;
    static constexpr float kStarFadeInTime = 0.2f;
    static constexpr float kStarFadeOutTime = 0.3f;
    static constexpr int kCountUpActionTag = 5632;
    static constexpr int kParticleZOrder = 1000;

    // The dialog on `scene` at z 9999, zooming in; null (and nothing done) when the scene is
    // already marked game over, so there is never more than one.
    static ComplateDialog* showDialog(P001* scene);
    static const char* getLayoutFile();
    // How the count-up goes for a final score: steps of score / steps, then the exact score.
    static int getCountSteps(int score);

    virtual void initFromBase(P001* scene);
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    P001* getScene() const { return scene_; }
    // What "score" shows now.
    int getShownScore() const { return shownScore_; }

protected:
    friend class engine::Creator;
    ComplateDialog() = default;

    std::vector<std::string> getRequiredElements() const override;
    ZTLayerJsonEx* createPlainLayout() override;

    void celebrateAndReport();
    void runCountUp(int score);
    void showScore(int score);
    void onClickContinue(engine::Node* node);
    void onClickLike();
    void onClickShare();
    // The written share picture, else the packaged one.
    static std::string getSharePicturePath();

    P001* scene_ = nullptr;  // the parent
    int finalScore_ = 0;
    int shownScore_ = 0;
    bool reported_ = false;
};
