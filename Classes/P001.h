/*
 * Declares a scene node with three bases: PBase brings the geometry, the pair of layouts and the
 * advertisement events, while StateControl and PuzzlePlayHost account for the overrides that PBase
 * does not declare. The accessors defined inline here are plain storage and start no other work.
 * The tray pieces sit in one ordered vector of counted references; the board, its background and
 * the theme layer are kept as raw pointers that start out null.
 */
#pragma once

#include <string>
#include <vector>

#include "GameState.h"
#include "PBase.h"
#include "PuzzlePlayHost.h"
#include "StateControl.h"

namespace engine {
class EventListenerCustom;
}
class PuzzleLayer;
class PuzzleSprite;
class ThemeLayer;
class TiledMap;

// The play scene: the board in its day layout, the tray of up to three pieces and its refill,
// the score and its labels, the one-move hint and the start of a new game. What differs between
// the tutorial stages and normal play is the current game state's.
class P001 : public PBase, public StateControl<GameState>, public PuzzlePlayHost {
public:
    static constexpr int kGameNumber = 1;
    static constexpr int kScoreCountUpTag = 5632;
    // Among children of one parent the higher z is drawn later, so 100, 2000 and 5000 put the
    // background below the board and the board below the tray pieces. A new layer has to fit
    // between these values.
    static constexpr int kMapBackgroundZOrder = 100;
    static constexpr int kTiledMapZOrder = 2000;
    static constexpr int kTrayPieceZOrder = 5000;
    static constexpr int kThemeLayerZOrder = 999999;
    static constexpr float kThemeLayerHiddenY = -260;
    static constexpr int kMostCountUpSteps = 20;
    static constexpr float kCountUpStepTime = 0.04f;
    static constexpr float kCountUpSettleTime = 0.05f;
    static constexpr float kDealSlideTime = 0.5f;
    static constexpr float kDealStagger = 0.1f;
    static constexpr float kNewTraySoundDelay = 0.25f;
    static constexpr float kFirstTrayDelay = 0.3f;
    static constexpr float kPlayedPieceLifetime = 2.0f;

    static constexpr const char* kDayLayoutFile = "game/json/p001_day.json";
    static constexpr const char* kNightLayoutFile = "game/json/p001_night.json";
    static constexpr const char* kBoardFile = "game/tmx/game_day.tmx";
    static constexpr const char* kMapBackgroundFile = "game/icon_day/map.png";

    static P001* createSceneNode(void* data);

    // PBase calls this both when the game-over interstitial closes and when it fails, so the code
    // behind it must not assume that an advertisement was seen.
    void doEventCharBoostSuccessCallBack() override;
    int getGameScoreNum() override { return gameScoreNum_; }
    // Only the number changes here. The label is brought up to date by setScoreLabelGameScoreNum,
    // which is a separate call.
    void setGameScoreNum(int score) override { gameScoreNum_ = score; }
    int getBlockInitTime() override { return blockInitTime_; }
    void setBlockInitTime(int times) override { blockInitTime_ = times; }
    bool getIsNewRecord() override { return isNewRecord_; }
    void setIsNewRecord(bool on) override { isNewRecord_ = on; }
    virtual TiledMap* getGameTiledMap() { return gameTiledMap_; }
    // Replaces the pointer and nothing else: the old map is neither removed from its parent nor
    // released, and the new one is not added to the scene.
    virtual void setGameTiledMap(TiledMap* map) { gameTiledMap_ = map; }
    virtual bool getIsGameOver() { return isGameOver_; }
    virtual void setIsGameOver(bool on) { isGameOver_ = on; }
    virtual bool getIsGameOverShowCharBoost() { return isGameOverShowCharBoost_; }
    virtual void setIsGameOverShowCharBoost(bool on) { isGameOverShowCharBoost_ = on; }
    virtual PuzzleSprite* getMapBackground() { return mapBackground_; }
    virtual void setMapBackground(PuzzleSprite* sprite) { mapBackground_ = sprite; }
    virtual ThemeLayer* getGameThemeLayer() { return gameThemeLayer_; }
    virtual void setGameThemeLayer(ThemeLayer* layer) { gameThemeLayer_ = layer; }
    // Declaring this overload hides the two-argument initSceneJson of PBase from name lookup,
    // which is why the using-declaration further down brings that one back.
    virtual void initSceneJson();
    virtual bool initTileMap();
    virtual void initThemeLayer();
    virtual PuzzleLayer* initPuzzleLayer(int level);
    virtual void initThreePuzzleLayer(float delay, bool withSound);
    void initPuzzleLayerFromPList(const std::string& record, int color, int slot) override;
    virtual void initPuzzleLayerRandomPosition(float delay);
    virtual void initFromGameState();
    virtual void initFirstBlockLayer(float delay);
    virtual void initPuzzleIfEmpty();
    virtual void playAddGameScoreActionCallBack();
    virtual engine::Vec2 getPointFromIndex(int slot);
    virtual int getCanPutIntoScenePuzzleLayerNumber();
    void resetOnlyOnePuzzleCanPutIntoSceneTips() override;
    virtual PuzzleLayer* getOnlyOneCanPutIntoScene();
    virtual void addScoreFromLabel(ZTLayerJsonEx* layout, const char* name, int delta);
    void setScoreLabelGameScoreNum() override;
    // Returned by value, so a caller can loop over the copy while the tray itself changes. The raw
    // pointers in it keep no piece alive.
    std::vector<PuzzleLayer*> getPuzzleVector() override;
    // Null until PBase has loaded the layouts, and still null if loading failed. The day layout is
    // the one that starts visible; the night layout starts hidden.
    virtual ZTLayerJsonEx* getLayerJsonDay() { return getFirstSceneJson(); }
    virtual ZTLayerJsonEx* getLayerJsonNight() { return getSecondSceneJson(); }
    void doEventNoviceCompletedCallBack() override;
    void addGameScore(int points, float delay) override;
    virtual void resetGame(bool abandoned);
    virtual void resetPuzzleLayerPositionFromTheme();
    virtual void statisFaceBookGameInformation();
    virtual void statisFaceBookGameScoredNumber();

    using PBase::initSceneJson;
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    // PBase::init compares this number with 1 to decide whether the scene gets a back key.
    int getGameNumber() override { return kGameNumber; }

protected:
    // The constructor is protected, so unrelated code cannot build a scene with new; the engine's
    // Creator needs this friendship to do it.
    friend class engine::Creator;
    P001() = default;
    ~P001() override;

private:
    // A piece made movable with the tray's three call-backs, in the day layout at z 5000.
    void addTrayPiece(PuzzleLayer* piece);
    void onTrayPiecePutInto(PuzzleLayer* piece);
    void removeFromTray(PuzzleLayer* piece);
    void clearTray(bool removeFromScene);
    void removeHintMarkers();
    engine::Vec2 toDayLayout(const engine::Vec2& world);

    engine::EventListenerCustom* checkListener_ = nullptr;
    // Each RefPtr holds a reference, so a piece taken out of its parent node stays alive until its
    // entry here goes too.
    std::vector<engine::RefPtr<PuzzleLayer>> puzzleVector_;  // tray order
    int gameScoreNum_ = 0;
    int blockInitTime_ = 0;
    bool isNewRecord_ = false;
    TiledMap* gameTiledMap_ = nullptr;
    bool isGameOverShowCharBoost_ = false;
    bool isGameOver_ = false;
    PuzzleSprite* mapBackground_ = nullptr;
    ThemeLayer* gameThemeLayer_ = nullptr;
};
