#pragma once

#include <functional>
#include <string>
#include <vector>

#include "PuzzleTypes.h"
#include "StateBase.h"
#include "engine/base/Geometry.h"

class GuideLayer;
class P001;
class PuzzleLayer;
class ZTLayerJsonEx;

// What differs between the tutorial stages and normal play, the game-over test and sequence,
// and the play scene's layout for the theme. The play scene holds one at a time.
class GameState : public StateBase {
public:
    static constexpr int kTypeNoviceOne = 0;
    static constexpr int kTypeNoviceTwo = 1;
    static constexpr int kTypeNoviceThree = 2;
    static constexpr int kTypeNormal = 3;

    static constexpr int kGameOverAdsTag = 9632;
    static constexpr float kGrayStart = 0.5f;
    static constexpr float kGrayColumnStep = 0.1f;
    static constexpr float kGameOverDialogDelay = 2.0f;
    static constexpr float kGameOverAdsTimeout = 5.0f;
    static constexpr float kDeathSoundDelay = 0.4f;
    static constexpr int kGameOverAdsLocation = 3;
    static constexpr const char* kTallNightBackground = "game/icon_night/bg_x.png";

    // Pictures of a look that the states set by code rather than through a layout (the tall
    // screen's night background), for decoding ahead of a switch to that look.
    static std::vector<std::string> getThemePicturesSetInCode(int theme);
    static constexpr float kDefaultDelayChangeState = 1.3f;
    static constexpr int kGuideZOrder = 999999;
    static constexpr int kNoviceBlockZOrder = 5000;
    static constexpr int kNoviceBlockSlot = 2;
    static constexpr const char* kNoviceBlockName = "puzzlelayer";

    static constexpr int kShareWidth = 768;
    static constexpr int kShareHeight = 400;
    static constexpr float kShareBoardScale = 0.45f;
    static constexpr const char* kShareFile = "share.png";
    static constexpr const char* kShareFont = "fonts/GROBOLD.TTF";
    static constexpr float kShareFontSize = 54;

    static GameState* create();

    // The share picture of the finished board and score, written in the background; false when
    // it could not be made.
    virtual bool saveShareFile();
    virtual void renderSceneJson();
    virtual void renderSceneJsonEnd();
    virtual void playGameOverAni();
    virtual void initDayThemeUIPosition();
    virtual void initNightThemeUIPosition();
    virtual void resetScoreLabelValue();
    virtual void initDayThemeSceneJsonPosition();
    virtual void initNightThemeSceneJsonPosition();
    virtual void initDayThemeTiledMapPos();
    virtual void initNightThemeTiledMapPos();
    virtual float getDelayShowGuideTime() { return delayShowGuideTime_; }
    virtual void setDelayShowGuideTime(float seconds) { delayShowGuideTime_ = seconds; }
    virtual float getDelayChangeState() { return delayChangeState_; }
    virtual void setDelayChangeState(float seconds) { delayChangeState_ = seconds; }
    virtual int getRandomColor();
    // Empties the board and fills it from a tutorial map; the score counts its blocks.
    virtual void initNoviceNode(const std::string& map);
    virtual void initBlockLayer(const std::string& shapeKey, const engine::Vec2& target,
                                bool withGuide);
    virtual void doEventNoviceCompletedCallBack() {}
    virtual void doEventNoviceCompletedCallBackBefore() {}
    virtual void beginPlayNovice();
    virtual void doEventNovice3ResetCallBack() {}
    virtual void doEventCharBoostSuccessCallBack();
    virtual void checkIsGameOver();
    virtual void resetGame();
    virtual void resetJsonVisibleFromTheme();
    virtual void resetGameTextureAndPosFromTheme();
    virtual int getGameStateType() { return kTypeNormal; }

    bool init() override { return true; }
    void execute() override;
    void onExit() override;

    int getType() { return getGameStateType(); }
    P001* getScene() const { return scene_; }
    GuideLayer* getGuideLayer() const { return guideLayer_; }
    PuzzleLayer* getNoviceBlockLayer() const { return noviceBlockLayer_; }

protected:
    friend class engine::Creator;
    GameState() = default;

    // The scene the state belongs to, resolved now if the state has not run yet.
    P001* scene();
    // The guide goes with the stage it belongs to.
    void removeGuideLayer();
    void removeNoviceBlockLayer();
    // Runs `fn` on the scene after `seconds` (at once for 0).
    void afterDelay(float seconds, const std::function<void()>& fn);

    P001* scene_ = nullptr;
    GuideLayer* guideLayer_ = nullptr;
    PuzzleLayer* noviceBlockLayer_ = nullptr;
    float delayShowGuideTime_ = 0;
    float delayChangeState_ = kDefaultDelayChangeState;

private:
    void placeBoardBetweenCounterAndBar();
    void setUpPauseButton(ZTLayerJsonEx* layout);
};
