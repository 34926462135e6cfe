/*
 * Runs the play scene: it builds the layouts and the board, deals the three-slot tray, keeps the
 * score and starts new games. Stage rules sit in the current GameState, to which the scene passes
 * events; MapHandle keeps the board's occupancy and reads the tray and score back from the scene
 * when it saves. Tray pieces report through callbacks: a played piece leaves puzzleVector_, and an
 * empty vector brings the next tray. The board must exist before a state is set, because the
 * states and the restore work on it.
 */
#include "P001.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Common.h"
#include "GameNormalState.h"
#include "MapHandle.h"
#include "OneNoviceState.h"
#include "PUtils.h"
#include "PuzzleCleanState.h"
#include "PuzzleLayer.h"
#include "PuzzleSprite.h"
#include "ThemeLayer.h"
#include "ThreeNoviceState.h"
#include "TiledGrid.h"
#include "TiledMap.h"
#include "TwoNoviceState.h"
#include "config/ZTLayerJsonEx.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Ref.h"
#include "engine/data/UserDefault.h"
#include "engine/drawables/Label.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/scene/Director.h"
#include "qn/QNLocalNotification.h"
#include "zt/ZTUtils.h"

namespace {

constexpr float kTabletSlotInset = -5;
constexpr float kPhoneSlotInset = 25;
constexpr float kDaySlotLift = 40;
constexpr float kNightSlotLift = 30;
// Games played before the first-time rate prompt may come.
constexpr int kRatePromptAfterGames = 2;
constexpr int kNewGameAdsLocation = 3;

std::string integerText(int n) {
    char text[24];
    std::snprintf(text, sizeof text, "%i", n);
    return text;
}

bool isDayTheme() {
    return PUtils::getGameTheme() == static_cast<int>(GameTheme::Day);
}

const char* const kDayPictureFolder = "game/icon_day/";
const char* const kNightPictureFolder = "game/icon_night/";

}  // namespace

P001* P001::createSceneNode(void* data) {
    // The data must be in place before init builds the scene from it.
    return engine::create<P001>([data](P001& scene) {
        scene.setSceneData(data);
        return scene.init();
    });
}

P001::~P001() {
    // Only the list is emptied here; the pieces are not taken out of their parent.
    clearTray(false);
    releaseState();
}

// ---- Building the scene -----------------------------------------------------------------------

bool P001::init() {
    if (!PBase::init()) {
        return false;
    }
    // Before the layouts are read, so that their pictures come from the look's atlas.
    PUtils::loadThemeAtlas();
    // The layouts come before the board, which is added to the day layout.
    initSceneJson();
    if (!initTileMap()) {
        return false;
    }
    initThemeLayer();
    // The state comes last: OneNoviceState opens the theme layer as it starts, and restoring a
    // game needs the grid from initTileMap.
    initFromGameState();
    return true;
}

void P001::initSceneJson() {
    // The other look's pictures are not decoded for a layout that starts hidden: their boxes
    // (which place the board in both looks) come from the files, the pictures when it shows.
    ZTLayerJson::setBoxOnlyPictureFolder(isDayTheme() ? kNightPictureFolder : kDayPictureFolder);
    PBase::initSceneJson(kDayLayoutFile, kNightLayoutFile);
    // The setting is static and would otherwise also apply to layouts read later.
    ZTLayerJson::setBoxOnlyPictureFolder("");
}

// The board hangs under the day layout in both looks, so the scene fails without that layout, the
// map or the grid. Only the background picture may be missing.
bool P001::initTileMap() {
    ZTLayerJsonEx* day = getLayerJsonDay();
    if (day == nullptr) {
        return false;
    }
    gameTiledMap_ = TiledMap::create(kBoardFile);
    if (gameTiledMap_ == nullptr) {
        return false;
    }
    // With the anchor in the middle and used for positioning, position zero puts the board's
    // centre on the layout's origin.
    gameTiledMap_->setIgnoreAnchorPointForPosition(false);
    gameTiledMap_->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    gameTiledMap_->setVisible(true);
    gameTiledMap_->setPosition(engine::Vec2::ZERO);
    day->addChild(gameTiledMap_, kTiledMapZOrder);
    TiledGrid* grid = TiledGrid::create(gameTiledMap_);
    if (grid == nullptr) {
        return false;
    }
    day->addChild(grid);
    // From here on MapHandle's queries answer for this board; the state and the restored game set
    // up later depend on it.
    MapHandle::getInstance()->initProperties(gameTiledMap_, grid);
    mapBackground_ = PuzzleSprite::create(kMapBackgroundFile, true);
    if (mapBackground_ != nullptr) {
        // The background is a sibling of the map, so it copies the map's position and scale to
        // stay aligned with it.
        mapBackground_->setPosition(gameTiledMap_->getPosition());
        mapBackground_->setScale(gameTiledMap_->getScale());
        day->addChild(mapBackground_, kMapBackgroundZOrder);
    }
    return true;
}

void P001::initThemeLayer() {
    gameThemeLayer_ = ThemeLayer::create();
    if (gameThemeLayer_ == nullptr) {
        return;
    }
    gameThemeLayer_->setPosition(getWinSize().width * 0.5f, kThemeLayerHiddenY);
    addChild(gameThemeLayer_, kThemeLayerZOrder);
    // Saved while the layer stands at kThemeLayerHiddenY, so that is the position it remembers.
    gameThemeLayer_->saveCurrentPosition();
    gameThemeLayer_->hide();
}

// The first unfinished tutorial stage is resumed. The saved game is read only when all three are
// done, and after the normal state is in place.
void P001::initFromGameState() {
    if (!PUtils::isNoviceCompleted(1)) {
        setState(OneNoviceState::create());
    } else if (!PUtils::isNoviceCompleted(2)) {
        setState(TwoNoviceState::create());
    } else if (!PUtils::isNoviceCompleted(3)) {
        setState(ThreeNoviceState::create());
    } else {
        setState(GameNormalState::create());
        MapHandle::getInstance()->initBlockFromSavePList();
    }
}

void P001::onEnter() {
    PBase::onEnter();
    // The null test prevents a second registration. The listener captures this scene, so onExit
    // removes it and clears the pointer, which lets the next onEnter register again.
    if (checkListener_ == nullptr) {
        checkListener_ = getEventDispatcher()->addCustomEventListener(
            PuzzleCleanState::kCheckCanPutEvent, [this](engine::EventCustom*) {
                if (GameState* state = getState()) {
                    // The check may make the scene change its state; the reference keeps this one
                    // alive until its method returns.
                    const engine::RefPtr<GameState> keep(state);
                    state->checkIsGameOver();
                }
            });
    }
}

void P001::onExit() {
    PBase::onExit();
    if (checkListener_ != nullptr) {
        getEventDispatcher()->removeEventListener(checkListener_);
        checkListener_ = nullptr;
    }
}

void P001::onEnterTransitionDidFinish() {
    Common::sound->play("Common:refresh");
    PBase::onEnterTransitionDidFinish();
    initPuzzleIfEmpty();
}

// An empty tray in the normal state means that no piece came from a save, so a new game is dealt.
// In a tutorial state neither branch runs.
void P001::initPuzzleIfEmpty() {
    GameState* state = getState();
    if (puzzleVector_.empty() && state != nullptr &&
        state->getGameStateType() == GameState::kTypeNormal) {
        initFirstBlockLayer(kFirstTrayDelay);
    } else if (state != nullptr && state->getGameStateType() == GameState::kTypeNormal) {
        // A restored game can stand where nothing fits (the app stopped between a drop's save
        // and its game-over test): it ends now rather than wait for a move that cannot come.
        const engine::RefPtr<GameState> keep(state);
        state->checkIsGameOver();
    }
    if (state != nullptr) {
        // Called for whichever state is set, the normal one included.
        state->beginPlayNovice();
    }
}

// The save comes after the deal, so the file holds the new tray with its slots already assigned.
void P001::initFirstBlockLayer(float delay) {
    PUtils::addGameTimeNumber();
    PUtils::reportLevelStart();
    initThreePuzzleLayer(delay, false);
    MapHandle::getInstance()->saveData();
}

// ---- The tray ---------------------------------------------------------------------------------

engine::Vec2 P001::toDayLayout(const engine::Vec2& world) {
    ZTLayerJsonEx* day = getLayerJsonDay();
    return day != nullptr ? day->convertToNodeSpace(world) : world;
}

// With false the pieces stay in the scene and are only forgotten as tray pieces, so one that is
// still on its way out can finish.
void P001::clearTray(bool removeFromScene) {
    for (PuzzleLayer* piece : puzzleVector_) {
        if (removeFromScene) {
            piece->removeFromParentAndCleanup(true);
        }
    }
    puzzleVector_.clear();
}

void P001::removeFromTray(PuzzleLayer* piece) {
    auto it = std::find(puzzleVector_.begin(), puzzleVector_.end(), piece);
    if (it != puzzleVector_.end()) {
        puzzleVector_.erase(it);
    }
}

void P001::initThreePuzzleLayer(float delay, bool withSound) {
    // Pieces still on their way out of the scene are not removed here.
    clearTray(false);
    // Piece numbers run on from tray to tray: k = 0 gives 1, 2, 3 and k = 2 gives 7, 8, 9. The
    // counter is part of the saved game, so a restored game goes on with the following numbers.
    const int k = blockInitTime_;
    blockInitTime_ = k + 1;
    for (int i = 1; i <= 3; ++i) {
        initPuzzleLayer(3 * k + i);
    }
    // Needs the complete tray, since it shuffles the pieces and only then gives them their slots.
    initPuzzleLayerRandomPosition(delay);
    if (withSound) {
        runAction(engine::Sequence::create(
            engine::DelayTime::create(delay + kNewTraySoundDelay),
            engine::CallFunc::create([] { Common::sound->play("Common:New"); })));
    }
    resetOnlyOnePuzzleCanPutIntoSceneTips();
}

void P001::addTrayPiece(PuzzleLayer* piece) {
    piece->setMoveAble(true);
    piece->noClickMoveEffect();
    // The piece itself holds this callback, so a plain pointer is enough; a counted reference
    // would make the piece keep itself alive.
    piece->setPutIntoCallBack([this, piece] { onTrayPiecePutInto(piece); });
    // Touching a piece takes the hint away, and a piece that moves back brings it up again through
    // the callback below.
    piece->setTouchAbleCallBack([this] { removeHintMarkers(); });
    piece->setMoveBackCallBack([this] { resetOnlyOnePuzzleCanPutIntoSceneTips(); });
    if (ZTLayerJsonEx* day = getLayerJsonDay()) {
        day->addChild(piece, kTrayPieceZOrder);
    }
}

// The difficulty follows the score at the moment of dealing. A piece that cannot be created is
// left out, and the tray is then shorter.
PuzzleLayer* P001::initPuzzleLayer(int level) {
    PuzzleLayer* piece = PuzzleLayer::create(
        level, static_cast<GameDiffic>(PUtils::getGameDifficutlyFromScore(gameScoreNum_)));
    if (piece == nullptr) {
        return nullptr;
    }
    addTrayPiece(piece);
    piece->autoBlockGrayType();
    puzzleVector_.push_back(piece);
    return piece;
}

void P001::initPuzzleLayerRandomPosition(float delay) {
    // Which level row fills which slot is random.
    for (size_t i = 1; i < puzzleVector_.size(); ++i) {
        // A Fisher-Yates shuffle: the bound i + 1 lets a piece also keep its place, which makes
        // all orders equally likely. For i = 2 the partner comes from randomInt(3).
        const auto j = static_cast<size_t>(ZTUtils::randomInt(static_cast<int>(i + 1)));
        std::swap(puzzleVector_[i], puzzleVector_[j]);
    }
    const float offScreen = getVisibleSize().width;
    for (size_t i = 0; i < puzzleVector_.size(); ++i) {
        PuzzleLayer* piece = puzzleVector_[i];
        const int slot = static_cast<int>(i) + 1;
        const engine::Vec2 target = getPointFromIndex(slot);
        // Set after the shuffle: the save and the move to another look both find a piece's slot by
        // this index, not by its place in the vector.
        piece->setLayerIndex(slot);
        // The start is one visible width to the right of the slot, so the piece slides in from
        // outside.
        piece->setPosition(toDayLayout(target + engine::Vec2(offScreen, 0)));
        // A piece cannot be used while it slides in; the callback at the end of the sequence
        // enables it.
        piece->setEnabled(false, true);
        piece->runAction(engine::Sequence::create(
            engine::DelayTime::create(delay + kDealStagger * static_cast<float>(i)),
            engine::EaseBackOut::create(
                engine::MoveTo::create(kDealSlideTime, toDayLayout(target))),
            engine::CallFunc::create([piece] {
                // Where a refused drop sends the piece back to.
                piece->saveCurrentProperties();
                // Enabled only after its place is saved, so that a drag cannot begin without a
                // position to return to.
                piece->setEnabled(true, true);
            })));
    }
}

void P001::initPuzzleLayerFromPList(const std::string& record, int color, int slot) {
    const std::vector<std::string> fields = ZTUtils::split(record, ",");
    // The save writes exactly five comma-separated fields; with another count the slot stays
    // empty.
    if (fields.size() != 5) {
        return;
    }
    PuzzleLayer* piece =
        PuzzleLayer::create(fields[0], std::atoi(fields[1].c_str()), fields[2],
                            std::atoi(fields[3].c_str()), std::atoi(fields[4].c_str()), color);
    if (piece == nullptr) {
        return;
    }
    piece->setPosition(toDayLayout(getPointFromIndex(slot)));
    // The slot from the save key overrides the index stored in the record.
    piece->setLayerIndex(slot);
    addTrayPiece(piece);
    // A restored piece does not slide in, so its return position is saved at once.
    piece->saveCurrentProperties();
    puzzleVector_.push_back(piece);
    piece->autoBlockGrayType();
}

void P001::onTrayPiecePutInto(PuzzleLayer* piece) {
    piece->setMoveAble(false);
    piece->runActionDelayRemoveSelf(kPlayedPieceLifetime);
    // Has to happen before the test for an empty tray, or the last piece would still count and no
    // new tray would come.
    removeFromTray(piece);
    if (puzzleVector_.empty()) {
        initThreePuzzleLayer(0, true);
    }
    // The drop changed both the board and the tray, so the hint is worked out anew.
    resetOnlyOnePuzzleCanPutIntoSceneTips();
}

// Returns a world point. With a visible origin of 0 and a width of 640, a phone gets x = 135, 320
// and 505 for slots 1 to 3, and a tablet 165, 320 and 475. If the layout node is missing, y stays
// 0.
engine::Vec2 P001::getPointFromIndex(int slot) {
    const float inset = Common::isIPad() ? kTabletSlotInset : kPhoneSlotInset;
    const float span = 2 * getVisibleOrigin().x + getWinSize().width;
    float x = span * 0.5f;
    if (slot == 1) {
        x = span * 0.25f - inset;
    } else if (slot == 3) {
        x = span * 0.75f + inset;
    }
    float y = 0;
    if (isDayTheme()) {
        ZTLayerJsonEx* day = getLayerJsonDay();
        engine::Node* tray = day != nullptr ? day->getSubNode("bg3") : nullptr;
        if (tray != nullptr) {
            // The height is brought to world scale because it is subtracted from a world position:
            // a node centred at y = 200 and 100 high gives 200 - 50 + 40 = 190.
            const float height =
                tray->getContentSize().height * ZTUtils::getNodeToWorldScale(tray).y;
            y = tray->getParent()->convertToWorldSpace(tray->getPosition()).y - height / 2 +
                kDaySlotLift;
        }
    } else {
        ZTLayerJsonEx* night = getLayerJsonNight();
        engine::Node* sill = night != nullptr ? night->getSubNode("bg2") : nullptr;
        if (sill != nullptr) {
            y = sill->getParent()->convertToWorldSpace(sill->getPosition()).y + kNightSlotLift;
        }
    }
    return engine::Vec2(x, y);
}

// Returns a copy, so a caller's list is not disturbed when the tray changes.
std::vector<PuzzleLayer*> P001::getPuzzleVector() {
    return {puzzleVector_.begin(), puzzleVector_.end()};
}

// ---- One-move hint ----------------------------------------------------------------------------

void P001::removeHintMarkers() {
    // Whatever hangs under the background is taken for a hint marker and removed, so nothing
    // lasting may be added to it.
    if (mapBackground_ != nullptr && mapBackground_->getChildrenCount() > 0) {
        mapBackground_->removeAllChildrenWithCleanup(true);
    }
}

int P001::getCanPutIntoScenePuzzleLayerNumber() {
    return static_cast<int>(std::count_if(
        puzzleVector_.begin(), puzzleVector_.end(),
        [](PuzzleLayer* piece) { return piece->getBlockType() == BlockType::Normal; }));
}

PuzzleLayer* P001::getOnlyOneCanPutIntoScene() {
    for (PuzzleLayer* piece : puzzleVector_) {
        if (piece->getBlockType() == BlockType::Normal) {
            return piece;
        }
    }
    return nullptr;
}

// A hint appears only when a single piece can be placed and it has a single place to go. Old
// markers are removed first, so none is left when the conditions no longer hold.
void P001::resetOnlyOnePuzzleCanPutIntoSceneTips() {
    removeHintMarkers();
    if (getCanPutIntoScenePuzzleLayerNumber() != 1) {
        return;
    }
    PuzzleLayer* piece = getOnlyOneCanPutIntoScene();
    if (piece != nullptr && piece->getIsPutIntoScenePositionNum() == 1) {
        piece->addTipsChildIntoMapBackground(mapBackground_, piece->getIsPutIntoScenePosition());
    }
}

// ---- Score ------------------------------------------------------------------------------------

void P001::addGameScore(int points, float delay) {
    gameScoreNum_ += points;
    // The best score is stored at once, while the labels catch up later through the count-up.
    if (PUtils::getGameMaxScore() < gameScoreNum_) {
        isNewRecord_ = true;
        PUtils::saveGameMaxScore(gameScoreNum_);
    }
    // Small gains count up by one. With a cap of 20, say, 45 points make 20 steps of 2, and the
    // missing 5 are put right when the count-up settles. Zero points start no action and cause no
    // division by zero.
    const int steps = std::min(points, kMostCountUpSteps);
    if (steps > 0) {
        const int step = points / steps;
        engine::Action* countUp = engine::Sequence::create(
            engine::DelayTime::create(delay),
            engine::Repeat::create(
                engine::Sequence::create(engine::DelayTime::create(kCountUpStepTime),
                                         engine::CallFunc::create([this, step] {
                                             addScoreFromLabel(getLayerJsonDay(), "score", step);
                                             addScoreFromLabel(getLayerJsonNight(), "score", step);
                                         })),
                static_cast<unsigned>(steps)),
            engine::CallFunc::create([this] { playAddGameScoreActionCallBack(); }));
        // playAddGameScoreActionCallBack looks for this tag to learn whether another count-up is
        // still running.
        countUp->setTag(kScoreCountUpTag);
        runAction(countUp);
    }
    statisFaceBookGameScoredNumber();
}

void P001::playAddGameScoreActionCallBack() {
    // Corrects the rest of the division and any overlap of two count-ups once none runs.
    runAction(engine::Sequence::create(engine::DelayTime::create(kCountUpSettleTime),
                                       engine::CallFunc::create([this] {
                                           // The wait lets the count-up that led here end first,
                                           // or the search would find that one. If another is
                                           // running, its own ending corrects the labels.
                                           if (getActionByTag(kScoreCountUpTag) == nullptr) {
                                               setScoreLabelGameScoreNum();
                                           }
                                       })));
}

void P001::addScoreFromLabel(ZTLayerJsonEx* layout, const char* name, int delta) {
    engine::Label* label = layout != nullptr ? layout->getSubLabel(name) : nullptr;
    if (label == nullptr) {
        return;
    }
    // A label that holds no number counts as 0.
    label->setString(integerText(std::atoi(label->getString().c_str()) + delta));
}

void P001::setScoreLabelGameScoreNum() {
    const std::string text = integerText(gameScoreNum_);
    // Both layouts are written, so a change of look shows the same score.
    for (ZTLayerJsonEx* layout : {getLayerJsonDay(), getLayerJsonNight()}) {
        if (engine::Label* label = layout != nullptr ? layout->getSubLabel("score") : nullptr) {
            label->setString(text);
        }
    }
}

void P001::statisFaceBookGameInformation() {
    PUtils::statisFaceBookGameInformation();
}

void P001::statisFaceBookGameScoredNumber() {
    PUtils::saveGameScoreNumbersFB();
}

// ---- Tutorial and game over -------------------------------------------------------------------

void P001::doEventNoviceCompletedCallBack() {
    GameState* state = getState();
    if (state == nullptr) {
        return;
    }
    const engine::RefPtr<GameState> keep(state);
    // This hook runs at once, even when the change of state is delayed, so the stage is recorded
    // before the wait.
    state->doEventNoviceCompletedCallBackBefore();
    const float wait = state->getDelayChangeState();
    if (wait <= 0) {
        state->doEventNoviceCompletedCallBack();
        return;
    }
    // The callback holds a reference to the ended state. Its address therefore cannot be reused by
    // a new state during the wait, and the comparison stays reliable.
    runAction(engine::Sequence::create(engine::DelayTime::create(wait),
                                       engine::CallFunc::create([this, keep] {
                                           // Only the stage that ended moves on.
                                           if (getState() == keep.get()) {
                                               keep->doEventNoviceCompletedCallBack();
                                           }
                                       })));
}

void P001::doEventCharBoostSuccessCallBack() {
    // A closed or failed interstitial counts only while game over waits for its advertisement;
    // the host may show one of its own at any time.
    GameState* state = getState();
    if (state == nullptr || isGameOverShowCharBoost_ ||
        getActionByTag(GameState::kGameOverAdsTag) == nullptr) {
        return;
    }
    const engine::RefPtr<GameState> keep(state);
    state->doEventCharBoostSuccessCallBack();
}

// ---- New game ---------------------------------------------------------------------------------

void P001::resetGame(bool abandoned) {
    showGameAds();

    const int totalGame =
        engine::UserDefault::getInstance()->getIntegerForKey(PUtils::kKeyTotalGame, 0);
    QNLocalNotification::registerNotification();

    bool ratePromptShown = false;
    bool report = true;
    // For an abandoned game, a count of 0 gives neither report nor Common::showChartBoost, 1 gives
    // only the report, and 2 gives both. From 3 on, the rate prompt takes the place of that call
    // once, and the report still goes out.
    if (totalGame > kRatePromptAfterGames && !PUtils::isFirstRateShown()) {
        Common::showFirstTimeRate();
        ratePromptShown = true;
    } else if (totalGame == 0) {
        report = false;
    }
    if (report && abandoned) {
        if (!ratePromptShown && totalGame != 1) {
            MapHandle::getInstance()->setChartBoostType(kAdsReasonNewGame);
            Common::showChartBoost(kNewGameAdsLocation, false, false);
        }
        // The levelEnd report, "Played game" and the games-played milestones.
        PUtils::reportLevelEnd(gameScoreNum_);
    }

    if (GameState* state = getState()) {
        const engine::RefPtr<GameState> keep(state);
        state->doEventNovice3ResetCallBack();
    }

    PUtils::addGameTimeNumber();
    PUtils::reportLevelStart();
    Common::sound->play("Common:refresh");

    // Unlike a refill, a new game takes the unplayed pieces out of the scene, since they would
    // otherwise remain beside the new ones.
    clearTray(true);

    gameScoreNum_ = 0;
    isNewRecord_ = false;
    isGameOverShowCharBoost_ = false;
    isGameOver_ = false;
    setEnabled(true, true);

    // The state is fetched again because the hook above may have replaced it.
    if (GameState* state = getState()) {
        state->resetGame();
    }
    // The board is emptied before the deal, because new pieces and the hint are judged by what
    // fits on it.
    MapHandle::getInstance()->resetGridAttribute();

    // Starts the numbering over, so the first tray gets pieces 1, 2 and 3.
    blockInitTime_ = 0;
    initThreePuzzleLayer(kFirstTrayDelay, false);

    engine::Director::getInstance()->purgeCachedData();
    // Replaces the previous game's save with the empty board and the new tray.
    MapHandle::getInstance()->saveData();
}

// The height of the slots depends on the look, so the pieces are placed again from their slot
// index.
void P001::resetPuzzleLayerPositionFromTheme() {
    for (PuzzleLayer* piece : puzzleVector_) {
        piece->setPosition(toDayLayout(getPointFromIndex(piece->getLayerIndex())));
        // Without this, a refused drop would send the piece back to its place in the previous
        // look.
        piece->saveCurrentPosition();
    }
    GameState* state = getState();
    ZTLayerJsonEx* day = getLayerJsonDay();
    if (state == nullptr || day == nullptr ||
        state->getGameStateType() != GameState::kTypeNoviceThree) {
        return;
    }
    // The block of tutorial stage 3 is looked up by name in the day layout, as the loop above
    // reaches only pieces in puzzleVector_. The cast gives null when there is no such child.
    if (auto* piece =
            dynamic_cast<PuzzleLayer*>(day->getChildByName(GameState::kNoviceBlockName))) {
        piece->setPosition(toDayLayout(getPointFromIndex(piece->getLayerIndex())));
        piece->saveCurrentPosition();
    }
}
