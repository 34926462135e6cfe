/*
 * Runs a small endless game on one board. init builds the map, grid and score label; onEnter hands
 * the board to the shared MapHandle, starts listening for the can-put check and deals the first
 * tray. A dropped piece leaves the tray through its callback, and the last one to leave brings the
 * next deal. The check event grays the remaining pieces that do not fit, and when none fits a
 * delayed startOver saves the score, empties the board and deals again.
 */
#include "PuzzleBoardDemo.h"

#include <algorithm>
#include <string>

#include "MapHandle.h"
#include "PUtils.h"
#include "PuzzleCleanState.h"
#include "PuzzleLayer.h"
#include "PuzzleSprite.h"
#include "TiledGrid.h"
#include "TiledMap.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Sequence.h"
#include "engine/drawables/Label.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"

namespace {

const char* const kBoardFile = "game/tmx/game_day.tmx";
const char* const kBoardPicture = "game/icon_day/map.png";
constexpr float kBoardBottom = 420;
constexpr float kTrayY = 150;
constexpr float kDealTime = 0.5f;
// Slots start 0.1 s apart, so the third piece sets off at 0.2 s and lands at 0.7 s.
constexpr float kDealStagger = 0.1f;
constexpr float kRestartDelay = 1.0f;

}  // namespace

PuzzleBoardDemo* PuzzleBoardDemo::create() {
    auto* demo = new PuzzleBoardDemo();
    // A failed init leaves no other owner, so the node is deleted here; on success it is
    // autoreleased, and the caller must add it to a parent or retain it.
    if (!demo->init()) {
        delete demo;
        return nullptr;
    }
    demo->autorelease();
    return demo;
}

bool PuzzleBoardDemo::init() {
    if (!engine::Node::init()) {
        return false;
    }
    setContentSize(engine::Size(kStageWidth, kStageHeight));
    day_ = engine::Node::create();
    addChild(day_);
    map_ = TiledMap::create(kBoardFile);
    if (map_ == nullptr) {
        return false;
    }
    const engine::Size board = map_->getContentSize();
    // Half the spare width goes on each side: a board 700 wide would start at x = 34.
    map_->setPosition((kStageWidth - board.width) / 2, kBoardBottom);
    day_->addChild(map_, 1);
    // The frame picture is optional, while a missing map or grid makes init fail.
    if (PuzzleSprite* frame = PuzzleSprite::create(kBoardPicture, true)) {
        frame->setPosition(map_->getPosition() + engine::Vec2(board.width / 2, board.height / 2));
        day_->addChild(frame, 0);
    }
    grid_ = TiledGrid::create(map_);
    if (grid_ == nullptr) {
        return false;
    }
    day_->addChild(grid_);
    scoreLabel_ = engine::Label::createWithSystemFont("0", "", 64);
    scoreLabel_->setPosition(kStageWidth / 2, kBoardBottom + board.height + 120);
    addChild(scoreLabel_, 10);
    return true;
}

void PuzzleBoardDemo::onEnter() {
    engine::Node::onEnter();
    MapHandle::getInstance()->initProperties(map_, grid_);
    checkListener_ = getEventDispatcher()->addCustomEventListener(
        PuzzleCleanState::kCheckCanPutEvent, [this](engine::EventCustom*) { onTrayQuestion(); });
    // Keeps the pointer valid until onExit has removed the listener, whose callback captures this.
    checkListener_->retain();
    // Coming back on stage keeps the pieces still in the tray.
    if (tray_.empty()) {
        dealTray();
    }
}

void PuzzleBoardDemo::onExit() {
    if (checkListener_ != nullptr) {
        getEventDispatcher()->removeEventListener(checkListener_);
        checkListener_->release();
        checkListener_ = nullptr;
    }
    engine::Node::onExit();
}

engine::Vec2 PuzzleBoardDemo::getSlotPosition(int slot) const {
    // Slots 1, 2 and 3 lie at x = 192, 384 and 576 in this node, before the change to world space.
    return convertToWorldSpace(
        engine::Vec2(kStageWidth * 0.25f * static_cast<float>(slot), kTrayY));
}

void PuzzleBoardDemo::dealTray() {
    for (int slot = 1; slot <= 3; ++slot) {
        // The draw turns harder once the score has reached the best score.
        const auto difficulty = static_cast<GameDiffic>(PUtils::getGameDifficutlyFromScore(score_));
        // The running number goes up even when no piece comes back, so getBlockInitTime, a third
        // of it, keeps counting whole trays.
        PuzzleLayer* piece = PuzzleLayer::create(++dealt_, difficulty);
        if (piece == nullptr) {
            continue;
        }
        piece->setLayerIndex(slot);
        piece->setMoveAble(true);
        piece->setMoveEffect(false);
        piece->setClickEffect(false);
        const engine::Vec2 target = day_->convertToNodeSpace(getSlotPosition(slot));
        piece->setPosition(target + engine::Vec2(kStageWidth, 0));
        day_->addChild(piece, 100);
        // Disabled while it slides in; the closing callback saves its properties at the resting
        // place before enabling it.
        piece->setEnabled(false, true);
        piece->runAction(engine::Sequence::create(
            engine::DelayTime::create(kDealStagger * static_cast<float>(slot - 1)),
            engine::EaseBackOut::create(engine::MoveTo::create(kDealTime, target)),
            engine::CallFunc::create([piece] {
                piece->saveCurrentProperties();
                piece->setEnabled(true, true);
                piece->autoBlockGrayType();
            })));
        piece->setPutIntoCallBack([this, piece] {
            piece->setMoveAble(false);
            piece->runActionDelayRemoveSelf(2);
            // Taken out before the emptiness test, so the third drop deals the next tray and a
            // placed piece is not asked whether it fits.
            tray_.erase(std::remove(tray_.begin(), tray_.end(), piece), tray_.end());
            if (tray_.empty()) {
                dealTray();
            }
        });
        tray_.push_back(piece);
    }
}

void PuzzleBoardDemo::onTrayQuestion() {
    bool anyFits = false;
    for (PuzzleLayer* piece : tray_) {
        // Runs for the whole tray, even after a fit is found, because it also updates the gray
        // look.
        piece->autoBlockGrayType();
        anyFits = anyFits || piece->getBlockType() == BlockType::Normal;
    }
    if (!anyFits && !tray_.empty()) {
        runAction(engine::Sequence::create(engine::DelayTime::create(kRestartDelay),
                                           engine::CallFunc::create([this] { startOver(); })));
    }
}

void PuzzleBoardDemo::startOver() {
    // The game's best score sets the difficulty of the next game's draw.
    PUtils::saveGameMaxScore(score_);
    MapHandle::getInstance()->resetGridAttribute();
    for (PuzzleLayer* piece : tray_) {
        piece->removeFromParent();
    }
    // The tray does not retain its pieces, so the pointers must go once their parent has let go of
    // them.
    tray_.clear();
    score_ = 0;
    scoreLabel_->setString("0");
    dealTray();
}

void PuzzleBoardDemo::addGameScore(int points, float) {
    // The delay argument is ignored and the label changes at once.
    score_ += points;
    scoreLabel_->setString(std::to_string(score_));
}
