/*
 * Holds what the play states share, all of it acting on the P001 scene: layout for the theme, the
 * tutorial's board and piece, the end of a game and the share picture. execute finds the scene and
 * applies the theme through resetGameTextureAndPosFromTheme, which fixes the order of the layout
 * steps. A lost game runs from checkIsGameOver through saveShareFile to playGameOverAni, and the
 * result dialog follows at once or after an ad. Tutorial blocks and pieces are children of the day
 * layout in both themes, so that layout stays visible and only its backgrounds are switched.
 */
#include "GameState.h"

#include <cstdio>
#include <memory>

#include "Common.h"
#include "ComplateDialog.h"
#include "GuideLayer.h"
#include "MapHandle.h"
#include "P001.h"
#include "PUtils.h"
#include "PuzzleLayer.h"
#include "PuzzleSprite.h"
#include "SettingDialog.h"
#include "TiledGrid.h"
#include "TiledMap.h"
#include "config/ZTLayerJsonEx.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/data/TMXLayerInfo.h"
#include "engine/data/TMXMapInfo.h"
#include "engine/drawables/Label.h"
#include "engine/drawables/RenderTexture.h"
#include "engine/scene/Director.h"
#include "zt/ZTButton.h"
#include "zt/ZTSprite.h"
#include "zt/ZTUtils.h"

namespace {

const char* const kBlockScoreFid = "fid_put_block_one_score";
const char* const kDayCounterFile = "game/icon_day/zhuomian_ipad.png";
const char* const kDayShareBackground = "game/icon_day/share.png";
const char* const kNightShareBackground = "game/icon_night/share.png";
const char* const kDayPictures = "game/icon_day/";
const char* const kNightPictures = "game/icon_night/";
constexpr int kBackgroundZOrder = 4000;
constexpr float kNightSillLift = 140;
constexpr float kTallNightSillLift = 210;
constexpr float kNightBarDrop = 5;
// Cells checked when the board greys; the board is 8 x 8, the rest are not board cells.
constexpr int kGrayCells = 10;
constexpr int kBlockedCellId = 7;
// Works out to (189, 148) in picture coordinates.
const engine::Vec2 kShareBoardPosition(768.0f / 2 - 195, 400.0f / 2 - 52);
const engine::Vec2 kDayShareScorePosition(585, 60);
const engine::Vec2 kNightShareScorePosition(620, 58);
const engine::Color3B kShareScoreColor(145, 47, 22);

void logDebug(const char* function, const std::string& message) {
    engine::log(engine::LogPriority::Debug, "ZTUtils", "%s: %s", function, message.c_str());
}

// A node's position is relative to its parent, so a node without one is left where it is.
void placeAtWorld(engine::Node* node, const engine::Vec2& world) {
    if (node != nullptr && node->getParent() != nullptr) {
        node->setPosition(node->getParent()->convertToNodeSpace(world));
    }
}

engine::Vec2 worldPositionOf(engine::Node* node) {
    engine::Node* parent = node->getParent();
    return parent != nullptr ? parent->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}

// The content height ignores scaling, so it is multiplied by the scale gathered up to the root:
// 100 high at a scale of 1.5 gives 150.
float worldHeightOf(engine::Node* node) {
    return node->getContentSize().height * ZTUtils::getNodeToWorldScale(node).y;
}

bool isDayTheme() {
    return PUtils::getGameTheme() == static_cast<int>(GameTheme::Day);
}

bool isLookPicture(const std::string& file) {
    return file.find(kDayPictures) != std::string::npos ||
           file.find(kNightPictures) != std::string::npos;
}

// Hidden pictures of a look let go of their textures but keep their boxes (the day bars place the
// board in both looks); shown ones take them up again, from the look's atlas when it holds them.
// Blocks, cells and pieces follow the look by themselves.
void resetPicturesFromVisibility(engine::Node* node, bool shown) {
    // Returning here skips the whole subtree, not just this node.
    if (dynamic_cast<PuzzleSprite*>(node) != nullptr ||
        dynamic_cast<PuzzleLayer*>(node) != nullptr) {
        return;
    }
    // Narrowed on the way down: a child that is visible itself still counts as hidden under a
    // hidden parent.
    shown = shown && node->isVisible();
    auto* sprite = dynamic_cast<ZTSprite*>(node);
    if (sprite != nullptr && isLookPicture(sprite->getSpriteFileName())) {
        if (shown) {
            PUtils::restorePicture(sprite);
        } else {
            PUtils::releasePicture(sprite);
        }
    }
    for (engine::Node* child : node->getChildren()) {
        resetPicturesFromVisibility(child, shown);
    }
}

}  // namespace

GameState* GameState::create() {
    return engine::create<GameState>();
}

P001* GameState::scene() {
    // The cast gives null when the content node is not a P001; nothing is cached then, and the
    // next call looks again.
    if (scene_ == nullptr) {
        scene_ = dynamic_cast<P001*>(getContentNode());
    }
    return scene_;
}

void GameState::execute() {
    // Looked up afresh, since scene() would keep a pointer it already has.
    scene_ = dynamic_cast<P001*>(getContentNode());
    StateBase::execute();
    resetGameTextureAndPosFromTheme();
}

void GameState::onExit() {
    // Both layers are children of the scene's layout, not of this state, so without this they
    // would stay on screen after the state ends.
    removeGuideLayer();
    removeNoviceBlockLayer();
    StateBase::onExit();
}

void GameState::removeGuideLayer() {
    if (guideLayer_ != nullptr) {
        guideLayer_->removeFromParentAndCleanup(true);
        // The layer may be freed by its removal, and the piece's callbacks test this pointer
        // before they use it.
        guideLayer_ = nullptr;
    }
}

void GameState::removeNoviceBlockLayer() {
    if (noviceBlockLayer_ != nullptr) {
        noviceBlockLayer_->removeFromParentAndCleanup(true);
        noviceBlockLayer_ = nullptr;
    }
}

void GameState::afterDelay(float seconds, const std::function<void()>& fn) {
    P001* play = scene();
    // Without a delay, or without a scene to run the action on, fn runs before this method
    // returns. Callers must be ready for both timings.
    if (seconds <= 0 || play == nullptr) {
        fn();
        return;
    }
    // The action holds this reference, so the state lives until fn has run or the scene drops the
    // action.
    const engine::RefPtr<GameState> self(this);
    play->runAction(engine::Sequence::create(engine::DelayTime::create(seconds),
                                             engine::CallFunc::create([self, fn] { fn(); })));
}

void GameState::resetGame() {
    resetScoreLabelValue();
}

int GameState::getRandomColor() {
    return ZTUtils::randomInt(6) + 1;
}

void GameState::beginPlayNovice() {
    if (guideLayer_ != nullptr) {
        guideLayer_->playNoviceAction();
    }
}

// ---- Layout for the theme ---------------------------------------------------------------------

void GameState::resetGameTextureAndPosFromTheme() {
    // The placing steps below use scene_ without a test of their own and rely on this one.
    if (scene() == nullptr) {
        return;
    }
    // What shows first, so that the steps below place and swap pictures that are loaded.
    resetJsonVisibleFromTheme();
    // Both layouts are walked, so one pass releases the pictures of the hidden look and restores
    // those of the shown one.
    for (ZTLayerJsonEx* layout : {scene_->getLayerJsonDay(), scene_->getLayerJsonNight()}) {
        if (layout != nullptr) {
            resetPicturesFromVisibility(layout, true);
        }
    }
    // The day bars must be placed before the board in either theme, because the board's position
    // is worked out from theirs.
    initDayThemeSceneJsonPosition();
    initNightThemeSceneJsonPosition();
    if (isDayTheme()) {
        initDayThemeTiledMapPos();
    } else {
        initNightThemeTiledMapPos();
    }
    initDayThemeUIPosition();
    initNightThemeUIPosition();
    resetScoreLabelValue();
    // What the hidden layout let go of leaves the cache (blocks follow after a switch).
    PUtils::releaseUnusedThemePictures();
}

void GameState::initDayThemeSceneJsonPosition() {
    ZTLayerJsonEx* day = scene_->getLayerJsonDay();
    if (day == nullptr) {
        return;
    }
    const engine::Rect visible = Common::getVisibleRect();
    const engine::Vec2 origin = Common::getVisibleOrigin();
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    if (ZTSprite* bg = day->getSubSprite("bg")) {
        // Cancels a parent scale of TO_SCALE_HEIGHT: at 1.25 the background gets 0.8, and the two
        // multiply to 1.
        bg->setScale(1 / TO_SCALE_HEIGHT);
    }
    if (ZTSprite* counter = day->getSubSprite("bg2")) {
        counter->setLocalZOrder(kBackgroundZOrder);
        placeAtWorld(counter, engine::Vec2(visible.getMidX(), origin.y));
        // Hidden in the night look, where it keeps only its box.
        if (isDayTheme()) {
            counter->setTexture(kDayCounterFile);
        }
    }
    if (ZTSprite* tray = day->getSubSprite("bg3")) {
        tray->setLocalZOrder(kBackgroundZOrder);
    }
    if (ZTSprite* bar = day->getSubSprite("bg1")) {
        placeAtWorld(bar, engine::Vec2(visible.getMidX(), window.height - origin.y));
    }
}

std::vector<std::string> GameState::getThemePicturesSetInCode(int theme) {
    // The same condition decides in initNightThemeSceneJsonPosition whether this picture is set,
    // so the two must change together.
    if (theme != static_cast<int>(GameTheme::Day) && Common::isIPhoneXOrHeigherDevice()) {
        return {kTallNightBackground};
    }
    return {};
}

void GameState::initNightThemeSceneJsonPosition() {
    ZTLayerJsonEx* night = scene_->getLayerJsonNight();
    if (night == nullptr) {
        return;
    }
    const engine::Rect visible = Common::getVisibleRect();
    const engine::Vec2 origin = Common::getVisibleOrigin();
    const bool tall = Common::isIPhoneXOrHeigherDevice();
    ZTSprite* bg = night->getSubSprite("bg");
    if (bg != nullptr) {
        bg->setScale(1 / TO_SCALE_HEIGHT);
        // Left out in the day look, where setting the texture would load a picture that is not
        // shown.
        if (tall && !isDayTheme()) {
            bg->setTexture(kTallNightBackground);
        }
    }
    if (ZTSprite* sill = night->getSubSprite("bg2")) {
        sill->setLocalZOrder(kBackgroundZOrder);
        // Only the normal lift follows the screen scale: at 1.25 it grows from 140 to 175, while
        // the tall one stays 210.
        const float lift = tall ? kTallNightSillLift : kNightSillLift * TO_SCALE_HEIGHT;
        placeAtWorld(sill, engine::Vec2(visible.getMidX(), origin.y + lift));
    }
    if (ZTSprite* bar = night->getSubSprite("bg1")) {
        placeAtWorld(bar, engine::Vec2(visible.getMidX(), visible.getMaxY() - kNightBarDrop));
    }
}

void GameState::placeBoardBetweenCounterAndBar() {
    ZTLayerJsonEx* day = scene_->getLayerJsonDay();
    TiledMap* map = scene_->getGameTiledMap();
    if (day == nullptr || map == nullptr) {
        return;
    }
    ZTSprite* counter = day->getSubSprite("bg2");
    ZTSprite* bar = day->getSubSprite("bg1");
    if (counter == nullptr || bar == nullptr) {
        logDebug("GameState::initDayThemeTiledMapPos", "the day layout lacks bg1 or bg2");
        return;
    }
    // The height is added for the counter and subtracted for the bar, which takes the counter as
    // anchored at its bottom edge and the bar at its top edge. A counter at y = 0, 200 high, and a
    // bar at y = 1363, 163 high, leave 200 to 1200 free, so the board's position is y = 700.
    const float counterTop = worldPositionOf(counter).y + worldHeightOf(counter);
    const float barBottom = worldPositionOf(bar).y - worldHeightOf(bar);
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    map->setPosition(
        day->convertToNodeSpace(engine::Vec2(window.width / 2, (counterTop + barBottom) / 2)));
    if (PuzzleSprite* background = scene_->getMapBackground()) {
        // Copies the map's coordinates unchanged, so the two line up only while they share a
        // parent.
        background->setPosition(map->getPosition());
    }
}

void GameState::initDayThemeTiledMapPos() {
    placeBoardBetweenCounterAndBar();
}

void GameState::initNightThemeTiledMapPos() {
    // The board lives in the day layout in both looks.
    placeBoardBetweenCounterAndBar();
}

void GameState::setUpPauseButton(ZTLayerJsonEx* layout) {
    // The handler captures the scene and not this state: it outlives a change of state and must
    // ask for the state that is current when the tap comes.
    P001* play = scene_;
    ZTButton* pause = layout != nullptr ? layout->getSubButton("pause") : nullptr;
    if (pause == nullptr) {
        return;
    }
    pause->setOnClick([play](engine::Node*, ZTTouchEvent*) {
        GameState* state = play->getState();
        // A scene without a state counts as normal play, so the settings dialog can still open.
        const int type = state != nullptr ? state->getGameStateType() : kTypeNormal;
        // The first two stages teach the drop; nothing may interrupt them.
        if (type == kTypeNoviceOne || type == kTypeNoviceTwo) {
            return;
        }
        Common::sound->play("Common:button");
        SettingDialog::showDialog(play);
    });
}

void GameState::initDayThemeUIPosition() {
    setUpPauseButton(scene_->getLayerJsonDay());
}

void GameState::initNightThemeUIPosition() {
    setUpPauseButton(scene_->getLayerJsonNight());
}

void GameState::resetScoreLabelValue() {
    P001* play = scene();
    if (play == nullptr) {
        return;
    }
    // 24 characters are ample: the longest 32-bit value, -2147483648, needs 11 and the closing
    // zero.
    char best[24];
    std::snprintf(best, sizeof best, "%i", PUtils::getGameMaxScore());
    play->setScoreLabelGameScoreNum();
    // Both layouts get the number, so the hidden one is already right when the theme switches.
    for (ZTLayerJsonEx* layout : {play->getLayerJsonDay(), play->getLayerJsonNight()}) {
        if (engine::Label* label = layout != nullptr ? layout->getSubLabel("maxscore") : nullptr) {
            label->setString(best);
        }
    }
}

void GameState::resetJsonVisibleFromTheme() {
    P001* play = scene();
    if (play == nullptr) {
        return;
    }
    const bool day = isDayTheme();
    if (ZTLayerJsonEx* dayLayout = play->getLayerJsonDay()) {
        dayLayout->setVisible(true);
        for (const char* name : {"bg", "bg1", "bg2", "bg3"}) {
            if (engine::Node* node = dayLayout->getSubNode(name)) {
                node->setVisible(day);
            }
        }
    }
    if (ZTLayerJsonEx* night = play->getLayerJsonNight()) {
        // Unlike the day layout, this one is hidden as a whole in the other look.
        night->setVisible(!day);
    }
}

// ---- Tutorial ---------------------------------------------------------------------------------

void GameState::initNoviceNode(const std::string& map) {
    MapHandle* board = MapHandle::getInstance();
    // Must come before the loop, which skips cells that are already occupied; marks left from an
    // earlier board would leave gaps.
    board->resetGridAttribute();
    P001* play = scene();
    if (play == nullptr) {
        return;
    }
    ZTLayerJsonEx* day = play->getLayerJsonDay();
    std::unique_ptr<engine::TMXMapInfo> info = engine::TMXMapInfo::create(map);
    // A map that cannot be read or has no such layer gives a board without blocks and a score of
    // 0.
    const engine::TMXLayerInfo* layer =
        info != nullptr ? info->getLayer(TiledMap::kLayerName) : nullptr;
    int count = 0;
    if (layer == nullptr || day == nullptr) {
        logDebug("GameState::initNoviceNode", "no board layer in " + map);
    } else {
        for (int y = 0; y < layer->height(); ++y) {
            for (int x = 0; x < layer->width(); ++x) {
                // An id of 0 is an empty cell and kBlockedCellId marks a cell without a picture;
                // other ids are passed on to make a block.
                const auto id = static_cast<int>(layer->getGidAt(x, y));
                const CellCoord cell(static_cast<float>(x), static_cast<float>(y));
                if (id == 0) {
                    continue;
                }
                if (id == kBlockedCellId) {
                    // Occupied without a sprite: no piece can land here, nothing is drawn, and the
                    // cell adds nothing to the score.
                    board->setTileIsOccupancyed(cell, true, nullptr);
                    continue;
                }
                PuzzleSprite* block = PuzzleSprite::create(id);
                if (block == nullptr || board->getTileIsOccupancyed(cell)) {
                    continue;
                }
                // The board answers in world coordinates, while the block's position is relative
                // to the day layout it is added to.
                block->setPosition(
                    day->convertToNodeSpace(board->getCenterWorldPosFromTileCoordinate(cell)));
                block->setTileCoordinate(cell);
                block->setScale(board->getMapScale());
                day->addChild(block, PuzzleLayer::kLandedBlockZOrder);
                // The sprite is handed over with the mark so that the board can find the block
                // again, as the greying in playGameOverAni needs.
                board->setTileIsOccupancyed(cell, true, block);
                ++count;
            }
        }
    }
    // The score matches the blocks placed: 12 blocks at a template value of 10 would start the
    // stage at 120.
    play->setGameScoreNum(count * PUtils::getFontsTemplateInitValue(kBlockScoreFid));
    resetScoreLabelValue();
}

void GameState::initBlockLayer(const std::string& shapeKey, const engine::Vec2& target,
                               bool withGuide) {
    P001* play = scene();
    ZTLayerJsonEx* day = play != nullptr ? play->getLayerJsonDay() : nullptr;
    if (day == nullptr) {
        return;
    }
    // There is one tutorial piece at a time, so the old one leaves before its pointer is
    // overwritten.
    removeNoviceBlockLayer();
    PuzzleLayer* piece =
        PuzzleLayer::create(shapeKey, 1, "Level001", 1, kNoviceBlockSlot, getRandomColor());
    if (piece == nullptr) {
        logDebug("GameState::initBlockLayer", "no tutorial piece " + shapeKey);
        return;
    }
    piece->setPosition(day->convertToNodeSpace(play->getPointFromIndex(kNoviceBlockSlot)));
    piece->setMoveAble(true);
    piece->noClickMoveEffect();
    piece->setIsUsedNovice(true);
    piece->setLayerIndex(kNoviceBlockSlot);
    // Hides the piece and does not remove it, so noviceBlockLayer_ stays valid until
    // removeNoviceBlockLayer.
    piece->setPutIntoCallBack([piece] {
        piece->setMoveAble(false);
        piece->setVisible(false);
    });
    // guideLayer_ is read when the callback fires, not now: the guide is made further down and may
    // be absent or replaced by then.
    piece->setTouchAbleCallBack([this] {
        if (guideLayer_ != nullptr) {
            guideLayer_->onBlockLayerTouchAble();
        }
    });
    piece->setMoveBackCallBack([this] {
        if (guideLayer_ != nullptr) {
            guideLayer_->onBlockLayerMoveBack();
        }
    });
    piece->setName(kNoviceBlockName);
    day->addChild(piece, kNoviceBlockZOrder);
    // Comes after position, index and parent are set, so what it saves is the piece at its resting
    // place.
    piece->saveCurrentProperties();
    noviceBlockLayer_ = piece;

    if (withGuide) {
        removeGuideLayer();
        GuideLayer* guide = GuideLayer::create(piece, target);
        // A guide that cannot be made ends the method here; the piece is already in place and can
        // be played without it.
        if (guide == nullptr) {
            return;
        }
        const engine::Size size = day->getContentSize();
        guide->setPosition(size.width / 2, size.height / 2);
        day->addChild(guide, kGuideZOrder);
        // Called once the guide has its position and its parent.
        guide->resetRender();
        guideLayer_ = guide;
    }
}

// ---- Game over --------------------------------------------------------------------------------

void GameState::checkIsGameOver() {
    P001* play = scene();
    if (play == nullptr) {
        return;
    }
    const std::vector<PuzzleLayer*> tray = play->getPuzzleVector();
    // An empty tray is no lost game, but the loop below would leave anyFits false and end it.
    if (tray.empty()) {
        return;
    }
    bool anyFits = false;
    for (PuzzleLayer* piece : tray) {
        // Runs for each piece even after one fits, because it also updates how the piece shows. It
        // must come before getBlockType, which reads its result.
        piece->autoBlockGrayType();
        anyFits = anyFits || piece->getBlockType() == BlockType::Normal;
    }
    play->resetOnlyOnePuzzleCanPutIntoSceneTips();
    // The last drop and its clear may each ask: the game ends once.
    if (anyFits || PUtils::isGameCompleted()) {
        return;
    }
    play->setEnabled(false, true);
    // Taken before the greying starts, so the share picture shows the blocks in colour. Its result
    // is ignored: a failed picture does not hold up the end of the game.
    saveShareFile();
    // Sets the completed flag tested above, which stops a second call from getting this far.
    playGameOverAni();
}

void GameState::playGameOverAni() {
    P001* play = scene();
    if (play == nullptr) {
        return;
    }
    Common::sound->play("Common:death", 0, kDeathSoundDelay, false, nullptr, 1.0f);
    // A finished game is not restored, even if the app ends before the dialog.
    PUtils::setGameCompleted(true);

    MapHandle* board = MapHandle::getInstance();
    for (int x = 0; x < kGrayCells; ++x) {
        for (int y = 0; y < kGrayCells; ++y) {
            PuzzleSprite* block = board->getTiledOccupancyedBlockSprite(
                CellCoord(static_cast<float>(x), static_cast<float>(y)));
            if (block == nullptr) {
                continue;
            }
            // The delay depends on the column alone, so grey sweeps across the board and a whole
            // column turns at once; column 3 waits kGrayStart plus three steps. The action runs on
            // the block itself, so the plain pointer it captures is valid while it runs.
            block->runAction(engine::Sequence::create(
                engine::DelayTime::create(kGrayStart + kGrayColumnStep * static_cast<float>(x)),
                engine::CallFunc::create([block] { block->setGrayEnabled(true, true); })));
        }
    }

    // Keeps the state alive through the delay, since the last branch calls one of its methods. The
    // scene runs the action itself and needs no such reference.
    const engine::RefPtr<GameState> self(this);
    play->runAction(engine::Sequence::create(
        engine::DelayTime::create(kGameOverDialogDelay), engine::CallFunc::create([self, play] {
            if (ZTUtils::isNetworkAvailable() &&
                ZTUtils::isInterstitialReady(kGameOverAdsLocation)) {
                MapHandle::getInstance()->setChartBoostType(PBase::kAdsReasonGameOver);
                Common::showChartBoost(kGameOverAdsLocation, false, false);
                // A fallback for an ad that never reports back: if the flag is still unset after
                // the timeout, the dialog opens from here. The tag lets
                // doEventCharBoostSuccessCallBack cancel the wait.
                engine::Action* wait =
                    engine::Sequence::create(engine::DelayTime::create(kGameOverAdsTimeout),
                                             engine::CallFunc::create([play] {
                                                 if (!play->getIsGameOverShowCharBoost()) {
                                                     ComplateDialog::showDialog(play);
                                                 }
                                             }));
                wait->setTag(kGameOverAdsTag);
                play->runAction(wait);
            } else {
                self->doEventCharBoostSuccessCallBack();
            }
        })));
}

void GameState::doEventCharBoostSuccessCallBack() {
    P001* play = scene();
    if (play == nullptr) {
        return;
    }
    // The flag is set and the waiting action stopped before the dialog opens, so the timeout
    // cannot open a second one. On the path without an ad there is no such action to stop.
    play->setIsGameOverShowCharBoost(true);
    play->stopActionByTag(kGameOverAdsTag);
    ComplateDialog::showDialog(play);
}

// ---- Share picture ----------------------------------------------------------------------------

void GameState::renderSceneJson() {
    // Uses scene_ without a test, so the caller must have found the scene first, as saveShareFile
    // does. The day layout itself stays visible because it carries the board that is drawn.
    P001* play = scene_;
    if (ZTLayerJsonEx* day = play->getLayerJsonDay()) {
        for (const char* name : {"bg", "bg1", "bg2", "bg3"}) {
            if (engine::Node* node = day->getSubNode(name)) {
                node->setVisible(false);
            }
        }
    }
    for (PuzzleLayer* piece : play->getPuzzleVector()) {
        piece->setVisible(false);
    }
    if (ZTLayerJsonEx* night = play->getLayerJsonNight()) {
        night->setVisible(false);
    }
}

void GameState::renderSceneJsonEnd() {
    // Earlier visibility is not stored: the tray pieces all come back shown, and the backgrounds
    // follow the current theme.
    for (PuzzleLayer* piece : scene_->getPuzzleVector()) {
        piece->setVisible(true);
    }
    resetJsonVisibleFromTheme();
}

bool GameState::saveShareFile() {
    P001* play = scene();
    ZTLayerJsonEx* day = play != nullptr ? play->getLayerJsonDay() : nullptr;
    if (day == nullptr) {
        return false;
    }
    engine::RenderTexture* picture = engine::RenderTexture::create(kShareWidth, kShareHeight);
    if (picture == nullptr) {
        return false;
    }
    // Drawn in picture coordinates: (0, 0) is its bottom-left corner.
    picture->setWorldOrigin(true);
    // What is visited from here to end() lands in the picture, later nodes over earlier ones:
    // background, board, score.
    picture->beginWithClear(0, 0, 0, 0);

    const bool dayTheme = isDayTheme();
    // A missing background leaves the picture transparent behind the board; the rest is still
    // drawn.
    if (ZTSprite* background =
            ZTSprite::create(dayTheme ? kDayShareBackground : kNightShareBackground)) {
        background->setPosition(kShareWidth / 2.0f, kShareHeight / 2.0f);
        picture->visitNode(background);
    }

    renderSceneJson();
    // The live layout is borrowed for the picture, so its place and scale are put back before the
    // method returns and the screen shows no jump. Both scales are saved because setScale
    // overwrites the two axes with one value.
    const engine::Vec2 position = day->getPosition();
    const float scaleX = day->getScaleX();
    const float scaleY = day->getScaleY();
    day->setPosition(kShareBoardPosition);
    day->setScale(kShareBoardScale);
    picture->visitNode(day);
    day->setPosition(position);
    day->setScaleX(scaleX);
    day->setScaleY(scaleY);
    renderSceneJsonEnd();

    char score[24];
    std::snprintf(score, sizeof score, "%i", play->getGameScoreNum());
    // If the font cannot be loaded, the picture is saved without the score.
    if (engine::Label* label = engine::Label::createWithTTF(score, kShareFont, kShareFontSize)) {
        label->setColor(kShareScoreColor);
        label->setPosition(dayTheme ? kDayShareScorePosition : kNightShareScorePosition);
        picture->visitNode(label);
    }
    picture->end();
    // Encoding and writing take longer than a frame; readers wait for the writer.
    const bool saved = picture->saveToFileInBackground(kShareFile);
    if (!saved) {
        logDebug("GameState::saveShareFile", "could not save share.png");
    }
    return saved;
}
