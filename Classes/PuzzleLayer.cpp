/*
 * Builds a draggable piece from a shape's tile map and carries it from the tray to the board.
 * Creation picks or takes over a shape and colour, turns the filled map cells into block sprites
 * and sizes the layer around them. While the piece is dragged, the board's cell sprites show its
 * shadow and lines it would complete change colour. A valid drop moves the blocks to the piece's
 * parent and registers them with the shared MapHandle; when the last one lands, full lines are
 * scored and cleared. The tile coordinates of the blocks are offsets within the piece until the
 * drop and board cells after it, so the fitting methods hold only before the drop.
 */
#include "PuzzleLayer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "MapHandle.h"
#include "PUtils.h"
#include "PuzzleChangeColorState.h"
#include "PuzzleCleanState.h"
#include "PuzzleNormalState.h"
#include "PuzzlePlayHost.h"
#include "PuzzleSound.h"
#include "PuzzleSprite.h"
#include "TiledGrid.h"
#include "TiledMap.h"
#include "config/FontsSingle.h"
#include "config/ItemTemplate.h"
#include "config/LevelTemplate.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/drawables/TMXLayer.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/scene/Director.h"
#include "zt/ZTUtils.h"

namespace {

const char* const kTmxFolder = "game/tmx/";
const char* const kBlockScoreFid = "fid_put_block_one_score";
const char* const kHintFile = "game/icon_day/s_%02i.png";
const char* const kExtraEffectFile = "game/icon_day/effect%i.png";
const char* const kExtraParticleFile = "broke_effect%i.plist";
const char* const kScoreStyleFid = "fid_effect_%i";
constexpr uint8_t kGrayOpacity = 70;
constexpr uint8_t kNormalOpacity = 255;
constexpr float kPickUpVolume = 0.7f;
constexpr float kBackVolume = 0.6f;
constexpr float kPutVolume = 0.5f;
constexpr float kScoreRise = 100.0f;
constexpr float kScoreRiseTime = 0.8f;
constexpr int kMostLinesPicture = 5;
constexpr float kExtraEffectWidthShare = 0.7f;
constexpr float kExtraEffectLift = 60.0f;
constexpr int kExtraParticleZOrder = 100;
constexpr float kExtraEffectRise = 260.0f;
constexpr float kExtraEffectRiseTime = 1.6f;

// The pattern must take exactly one int. Results over 95 characters are cut off.
std::string format(const char* pattern, int n) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, n);
    return text;
}

engine::Vec2 worldPositionOf(engine::Node* node) {
    engine::Node* parent = node->getParent();
    return parent != nullptr ? parent->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}

// Without a touch or a parent the event's own location is used, and without an event the node's
// present position, so that a setPosition with the result leaves it where it is.
engine::Vec2 touchInParent(engine::Node* node, ZTTouchEvent* event) {
    engine::Node* parent = node->getParent();
    if (event == nullptr || event->touch == nullptr || parent == nullptr) {
        return event != nullptr ? event->location : node->getPosition();
    }
    return parent->convertToNodeSpace(event->touch->getLocation());
}

// The pop-up in the style of the piece's colour.
engine::Node* makeScoreLabel(const std::string& fid, const std::string& text) {
    return Singleton<FontsSingle>::getInstance()->initLabelFromFidAndValue(fid.c_str(),
                                                                           text.c_str(), 0);
}

template <typename List>
bool contains(const List& list, PuzzleSprite* block) {
    return std::find(list.begin(), list.end(), block) != list.end();
}

}  // namespace

// ---- Creation ------------------------------------------------------------------------------

PuzzleLayer* PuzzleLayer::create(int level, GameDiffic difficulty) {
    return engine::create<PuzzleLayer>(level, difficulty);
}

PuzzleLayer* PuzzleLayer::create(const std::string& shapeKey, int blockLevel,
                                 const std::string& levelKey, int libId, int layerIndex,
                                 ItemColor color) {
    return engine::create<PuzzleLayer>(shapeKey, blockLevel, levelKey, libId, layerIndex, color);
}

PuzzleLayer::~PuzzleLayer() {
    releaseBlocks();
}

void PuzzleLayer::releaseBlocks() {
    blocks_.clear();
}

// Each further line is worth 10 more than the one before: 1 line gives 10, 2 give 30, 3 give 60
// and 4 give 100.
int PuzzleLayer::lineScore(int lines) {
    return 5 * lines * (lines + 1);
}

bool PuzzleLayer::init(int level, GameDiffic difficulty) {
    if (!ZTLayer::init() || !initTiledMapNode(level, difficulty)) {
        return false;
    }
    // Comes last because the size of the layer is taken from shapeSize_, which is known only after
    // the tile map has been read.
    initLayerSelf();
    return true;
}

// Builds a piece from choices already made, with no random pick. The fields are set first because
// the map lookup reads shapeKey_ and the blocks are created in shapeColor_.
bool PuzzleLayer::init(const std::string& shapeKey, int blockLevel, const std::string& levelKey,
                       int libId, int layerIndex, ItemColor color) {
    shapeKey_ = shapeKey;
    blockLevel_ = blockLevel;
    levelKey_ = levelKey;
    libId_ = libId;
    layerIndex_ = layerIndex;
    shapeColor_ = color;
    if (!ZTLayer::init() || !initTiledMap() || !initChildFromTiledMap()) {
        return false;
    }
    initLayerSelf();
    return true;
}

bool PuzzleLayer::initTiledMapNode(int level, GameDiffic difficulty) {
    // The key must be chosen before the colour: this call sets levelKey_, and the colour is drawn
    // from the weights of that row.
    shapeKey_ = getPuzzleKeyFromLevel(level, difficulty);
    shapeColor_ = initRandomShapeColor();
    return initTiledMap() && initChildFromTiledMap();
}

// ---- Choice of shape and colour ------------------------------------------------------------

std::string PuzzleLayer::getPuzzleKeyFromLevel(int level, GameDiffic difficulty) {
    const bool hard = difficulty == GameDiffic::Hard;
    // Levels cycle through three rows, and hard play uses the next three. Level 7 gives row 1, or
    // 4 when hard; level 6 leaves no remainder and gives row 3, or 6 when hard.
    int row = level % 3;
    if (row == 0) {
        row = 3;
    }
    if (hard) {
        row += 3;
    }
    // A row absent from the table is replaced by the last one of its difficulty. That one is not
    // checked, but the lookups that follow fall back to defaults if it is absent too.
    if (!isExistLevelTemplate(format("Level%03i", row).c_str())) {
        row = hard ? 6 : 3;
    }
    blockLevel_ = row;
    levelKey_ = format("Level%03i", row);
    // Reads levelKey_, so it has to follow the assignment above.
    libId_ = getLibIdFromTemplate();
    return getShaperKeyFromLibId(libId_);
}

bool PuzzleLayer::isExistLevelTemplate(const char* key) {
    return key != nullptr && ConfigDataTemplate<LevelTemplate>::isExist(key);
}

int PuzzleLayer::getLibIdFromTemplate() {
    const LevelTemplate* row = ConfigDataTemplate<LevelTemplate>::Tem(levelKey_);
    if (row == nullptr) {
        return LevelTemplate::kDefaultLibId;
    }
    return LevelTemplate::pickWeighted(row->LibIds, row->LibIdWeights, LevelTemplate::kDefaultLibId,
                                       ZTUtils::randomInt);
}

ItemColor PuzzleLayer::getColorFromLevel() {
    const LevelTemplate* row = ConfigDataTemplate<LevelTemplate>::Tem(levelKey_);
    if (row == nullptr) {
        return LevelTemplate::kDefaultColor;
    }
    return LevelTemplate::pickWeighted(row->Colors, row->ColorWeights, LevelTemplate::kDefaultColor,
                                       ZTUtils::randomInt);
}

ItemColor PuzzleLayer::initRandomShapeColor() {
    return getColorFromLevel();
}

// Picks one shape of the library at random, with equal chances for all of them. A library without
// shapes yields the fixed key below.
std::string PuzzleLayer::getShaperKeyFromLibId(int libId) {
    ItemTemplate::InitData();
    std::vector<std::string> keys;
    for (const auto& entry : ConfigDataTemplate<ItemTemplate>::mapdata) {
        if (entry.second->LibId == libId) {
            keys.push_back(entry.first);
        }
    }
    if (keys.empty()) {
        return "Shape001";
    }
    // A shuffle in which the key at i swaps with one at 0 to i, so randomInt(n) must return 0 to n
    // - 1. With three keys the first stays in front with a chance of 1/2 and then 2/3, which makes
    // 1/3, the same as for the others.
    for (size_t i = 1; i < keys.size(); ++i) {
        size_t j = static_cast<size_t>(ZTUtils::randomInt(static_cast<int>(i + 1)));
        if (j != i) {
            std::swap(keys[i], keys[j]);
        }
    }
    return keys.front();
}

// ---- Building ------------------------------------------------------------------------------

bool PuzzleLayer::initTiledMap() {
    // Needed here as well, since a piece created from a given key does not pass through
    // getShaperKeyFromLibId.
    ItemTemplate::InitData();
    const auto& items = ConfigDataTemplate<ItemTemplate>::mapdata;
    auto it = items.find(shapeKey_);
    if (it == items.end()) {
        engine::log(engine::LogPriority::Debug, "ZTUtils", "%s: no shape \"%s\"",
                    "PuzzleLayer::initTiledMap", shapeKey_.c_str());
        return false;
    }
    shapeMap_ = TiledMap::create(kTmxFolder + it->second->TmxFile);
    if (shapeMap_ == nullptr) {
        return false;
    }
    shapeMap_->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    addChild(shapeMap_);
    return true;
}

// Uses the map as a template: it is read cell by cell into blocks_ and then taken out of the layer
// again. The order of blocks_ is row by row from the top, and onBlockLanded later relies on the
// position in that list.
bool PuzzleLayer::initChildFromTiledMap() {
    releaseBlocks();
    if (shapeMap_ == nullptr) {
        return false;
    }
    engine::TMXLayer* layer = shapeMap_->getLayer(TiledMap::kLayerName);
    const engine::TMXLayerInfo& info = layer->getInfo();
    shapeSize_ = info.layerSize;
    const int w = info.width();
    const int h = info.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // In a tile map the id 0 stands for an empty cell, so a shape may have gaps.
            if (info.getRawGidAt(x, y) == 0) {
                continue;
            }
            PuzzleSprite* block = PuzzleSprite::create(shapeColor_);
            if (block == nullptr) {
                continue;
            }
            // Map rows count downwards while node positions grow upwards, hence the flip. In a
            // shape three rows high, map row 0 is placed two cells up and row 2 at the bottom.
            block->setPosition(engine::Vec2(
                static_cast<float>(x) * puzzle::kCellSize + puzzle::kCellCentreOffset,
                static_cast<float>(h - 1 - y) * puzzle::kCellSize + puzzle::kCellCentreOffset));
            // The offset from the reference cell keeps the map's downward y, unlike the position
            // above. Adding a board cell to it tells where this block goes when the reference cell
            // lies on that board cell.
            block->setTileCoordinate(CellCoord(static_cast<float>(x - kReferenceCell),
                                               static_cast<float>(y - kReferenceCell)));
            addChild(block);
            blocks_.push_back(block);
        }
    }
    shapeMap_->removeFromParentAndCleanup(true);
    shapeMap_ = nullptr;
    return true;
}

// Anchors the piece at the middle of its bottom edge, so that during a drag it appears above the
// finger instead of under it. The anchor has an effect on the position only because ignoring it is
// switched off first. In the tray the piece is smaller than the board by kTrayScale; picking it up
// brings it to board scale.
void PuzzleLayer::initLayerSelf() {
    const engine::Size size(shapeSize_.width * puzzle::kCellSize,
                            shapeSize_.height * puzzle::kCellSize);
    setContentSize(size);
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(engine::Vec2(0.5f, 0));
    setScale(MapHandle::getInstance()->getMapScale() * kTrayScale);
    setCustomizeTouchRect(engine::Rect(0, 0, size.width, size.height), true);
}

void PuzzleLayer::setBlockType(BlockType type) {
    blockType_ = type;
    resetFromBlockType();
}

// A piece that fits nowhere on the board is dimmed to an opacity of 70 out of 255. The answer
// holds for the board as it is now, so this has to be called again after the board changes.
void PuzzleLayer::autoBlockGrayType() {
    setBlockType(isCanPutIntoScene() ? BlockType::Normal : BlockType::Gray);
}

void PuzzleLayer::resetFromBlockType() {
    setOpacityAndChildren(blockType_ == BlockType::Gray ? kGrayOpacity : kNormalOpacity);
}

// ---- Fitting -------------------------------------------------------------------------------

bool PuzzleLayer::fitsAt(const CellCoord& anchor) const {
    MapHandle* board = MapHandle::getInstance();
    for (PuzzleSprite* block : blocks_) {
        // There is no test of the board's edges here, so this relies on the board reporting cells
        // outside it as occupied.
        if (board->getTileIsOccupancyed(anchor + block->getTileCoordinate())) {
            return false;
        }
    }
    return true;
}

// Tries the cells of the grid one after the other as the place of the reference cell. With
// stopAtFirst the result is 0 or 1, enough for a yes or no; otherwise it is the number of places.
// The cell handed back is the first in the order of the grid's container, and `first` keeps its
// old value when nothing fits.
int PuzzleLayer::countFits(bool stopAtFirst, CellCoord* first) const {
    TiledGrid* grid = MapHandle::getInstance()->getTiledGrid();
    if (grid == nullptr) {
        return 0;
    }
    int count = 0;
    for (const auto& entry : grid->getCells()) {
        if (!fitsAt(entry.first)) {
            continue;
        }
        if (count == 0 && first != nullptr) {
            *first = entry.first;
        }
        ++count;
        if (stopAtFirst) {
            break;
        }
    }
    return count;
}

bool PuzzleLayer::isCanPutIntoScene() {
    return countFits(true, nullptr) > 0;
}

int PuzzleLayer::getIsPutIntoScenePositionNum() {
    return countFits(false, nullptr);
}

// Returns noCell() when the piece fits nowhere, so callers have to test for that value.
CellCoord PuzzleLayer::getIsPutIntoScenePosition() {
    CellCoord first = puzzle::noCell();
    countFits(true, &first);
    return first;
}

// Works from where the block is on screen at this moment. The blocks line up with the cells only
// while the piece has the board's scale, which it gets when picked up.
CellCoord PuzzleLayer::cellUnder(PuzzleSprite* block) const {
    return MapHandle::getInstance()->getTileCoordinateFromWorldPos(worldPositionOf(block));
}

// Tells whether the piece could be dropped right where it is, while isCanPutIntoScene looks for a
// place anywhere. The centres of the blocks decide: each must lie within the board's limits and
// over a free cell. A single block outside is enough to refuse. A piece without blocks passes,
// which the drop handles separately.
bool PuzzleLayer::isPushIntoScene() {
    MapHandle* board = MapHandle::getInstance();
    const engine::Vec2 low = board->getLimitLeftWorldPos();
    const engine::Vec2 high = board->getLimitRightWorldPos();
    for (PuzzleSprite* block : blocks_) {
        const engine::Vec2 centre = worldPositionOf(block);
        if (board->getTileIsOccupancyed(board->getTileCoordinateFromWorldPos(centre)) ||
            centre.x < low.x || centre.y < low.y || centre.x > high.x || centre.y > high.y) {
            return false;
        }
    }
    return true;
}

// ---- Touch ---------------------------------------------------------------------------------

bool PuzzleLayer::doEventTouchAble(engine::Node* node, ZTTouchEvent* event) {
    setPosition(touchInParent(node != nullptr ? node : this, event));
    setScale(MapHandle::getInstance()->getMapScale());
    setLocalZOrder(kDraggedZOrder);
    // Forgets the cells of an earlier drag, so that the preview is drawn again even when the piece
    // returns to the same cells.
    initPuzzleSpriteMovingPreCoordinate();
    PuzzleSound::play(PuzzleSound::kClick, kPickUpVolume);
    if (touchAbleCallBack_) {
        touchAbleCallBack_();
    }
    return true;
}

bool PuzzleLayer::doEventWillMoveTo(engine::Node* node, ZTTouchEvent* event) {
    setPosition(touchInParent(node != nullptr ? node : this, event));
    setPuzzleLayerPutIntoTiledNodeVisible();
    return false;
}

void PuzzleLayer::doEventTouchEnded(engine::Node*, ZTTouchEvent*) {
    // Has to run before the drop, which takes the blocks out of the piece and fills the cells that
    // the preview still treats as free.
    setPuzzleLayerPutIntoTiledNodeTouchEnd();
    if (isPushIntoScene()) {
        putBlockNodeIntoScene();
        return;
    }
    // Holds the piece until the way back is finished. The z-order is restored only on arrival, so
    // the piece keeps its raised order while it flies back; position and scale return in the same
    // time.
    const engine::RefPtr<PuzzleLayer> self(this);
    restoreSavedPosition(kReturnTime, false, true, true, 0, [self] {
        self->restoreSavedZOrder();
        PuzzleSound::play(PuzzleSound::kBack, kBackVolume);
        if (self->moveBackCallBack_) {
            self->moveBackCallBack_();
        }
    });
    restoreSavedScale(kReturnTime);
}

void PuzzleLayer::initPuzzleSpriteMovingPreCoordinate() {
    for (PuzzleSprite* block : blocks_) {
        block->setMovingPreCoordinate(puzzle::noCell());
    }
}

// Lets the preview skip moves that stay within the same cells, as redrawing it scans the whole
// board. The loop does not stop at the first change, because every block has to store its new cell
// for the next comparison.
bool PuzzleLayer::isPuzzleLayerChildChangeTileCoord() {
    bool changed = false;
    for (PuzzleSprite* block : blocks_) {
        const CellCoord cell = cellUnder(block);
        if (cell != block->getMovingPreCoordinate()) {
            block->setMovingPreCoordinate(cell);
            changed = true;
        }
    }
    return changed;
}

// ---- Preview -------------------------------------------------------------------------------

void PuzzleLayer::setPuzzleLayerPutIntoTiledNodeVisible() {
    if (!isPuzzleLayerChildChangeTileCoord()) {
        return;
    }
    MapHandle* board = MapHandle::getInstance();
    // The order matters: visible shadows count as filled cells when lines are examined. Old ones
    // must be hidden first or they would complete lines falsely, and the new ones must be shown
    // before changeWillCleanPuzzleSpriteState looks for lines.
    board->setTiledMapTtileNodeHide();
    if (isPushIntoScene()) {
        showMapTiledTipsPuzzleSprite();
        changeWillCleanPuzzleSpriteState(true);
    } else {
        board->resetPuzzleIntoNormalState();
    }
}

void PuzzleLayer::setPuzzleLayerPutIntoTiledNodeTouchEnd() {
    MapHandle* board = MapHandle::getInstance();
    // With the shadows hidden, lines that need this piece no longer count as full. Blocks already
    // in preview colour therefore keep it only because the call below passes false and resets
    // nobody.
    board->setTiledMapTtileNodeHide();
    if (isPushIntoScene()) {
        // The preview stays on the lines about to go.
        changeWillCleanPuzzleSpriteState(false);
    } else {
        board->resetPuzzleIntoNormalState();
    }
}

void PuzzleLayer::showMapTiledTipsPuzzleSprite() {
    MapHandle* board = MapHandle::getInstance();
    // Besides being seen by the player, these shadows are the data getWillCleanPuzzleSprite reads,
    // so hiding them for looks alone would also end the line preview.
    for (PuzzleSprite* block : blocks_) {
        PuzzleSprite* shadow = board->getTiledMapSpriteFromCoord(cellUnder(block));
        if (shadow == nullptr) {
            continue;
        }
        // The block's own picture: a frame of the look's atlas or a texture of its own.
        engine::SpriteFrame* picture = block->getSpriteFrame();
        if (block->getTexture() != nullptr && !shadow->isFrameDisplayed(picture)) {
            shadow->setSpriteFrame(picture);
        }
        shadow->setVisible(true);
    }
}

// Finds the lines that would be full if the piece were dropped now. A cell counts as filled when
// it holds a landed block or a visible shadow: a row of eight with six blocks and two shadows is
// full, and its six blocks are added. The list is added to, not replaced, so rows and columns can
// be collected in two calls.
void PuzzleLayer::getWillCleanPuzzleSprite(std::vector<PuzzleSprite*>& list, bool rows) {
    MapHandle* board = MapHandle::getInstance();
    const engine::Size size = board->getTilesMapLayerSize();
    const int lines = static_cast<int>(rows ? size.height : size.width);
    const int length = static_cast<int>(rows ? size.width : size.height);
    auto cellOf = [rows](int line, int i) {
        return rows ? CellCoord(static_cast<float>(i), static_cast<float>(line))
                    : CellCoord(static_cast<float>(line), static_cast<float>(i));
    };
    for (int line = 0; line < lines; ++line) {
        bool full = true;
        for (int i = 0; i < length && full; ++i) {
            const CellCoord cell = cellOf(line, i);
            if (board->getTiledOccupancyedBlockSprite(cell) != nullptr) {
                continue;
            }
            PuzzleSprite* shadow =
                board->isInsertGridMap(cell) ? board->getTiledMapSpriteFromCoord(cell) : nullptr;
            full = shadow != nullptr && shadow->isVisible();
        }
        if (!full) {
            continue;
        }
        for (int i = 0; i < length; ++i) {
            PuzzleSprite* block = board->getTiledOccupancyedBlockSprite(cellOf(line, i));
            // A block where a full row and a full column cross is met twice but listed once.
            if (block != nullptr && !contains(list, block)) {
                list.push_back(block);
            }
        }
    }
}

void PuzzleLayer::changeWillCleanPuzzleSpriteState(bool resetOthers) {
    std::vector<PuzzleSprite*> list;
    getWillCleanPuzzleSprite(list, true);
    getWillCleanPuzzleSprite(list, false);
    const std::string file = PUtils::getFileNameFromPuzzleColor(shapeColor_);
    for (PuzzleSprite* block : list) {
        // A block already in preview only gets the new picture, which matters when a piece of
        // another colour completes the same line. Blocks in other states, such as one being
        // cleared, are left alone so that their animation is not undone.
        PuzzleState* state = block->getState();
        const int type = state != nullptr ? state->getPuzzleStateType() : PuzzleState::kNormal;
        if (type == PuzzleState::kNormal) {
            block->setState(PuzzleChangeColorState::create(file));
        } else if (type == PuzzleState::kChangeColor) {
            state->resetPuzzleSpriteFile(file);
        }
    }
    if (resetOthers) {
        resetChangeColorStateIntoNormale(list);
    }
}

// Walks the whole grid because the blocks of the previous preview are not remembered anywhere.
// Those that have left the list go back to normal; blocks that are not in the preview state stay
// untouched.
void PuzzleLayer::resetChangeColorStateIntoNormale(const std::vector<PuzzleSprite*>& list) {
    MapHandle* board = MapHandle::getInstance();
    TiledGrid* grid = board->getTiledGrid();
    if (grid == nullptr) {
        return;
    }
    for (const auto& entry : grid->getCells()) {
        PuzzleSprite* block = board->getTiledOccupancyedBlockSprite(entry.first);
        if (block == nullptr || contains(list, block) || block->getState() == nullptr ||
            block->getState()->getPuzzleStateType() != PuzzleState::kChangeColor) {
            continue;
        }
        block->setState(PuzzleNormalState::create());
    }
}

// ---- Drop, clear and score -----------------------------------------------------------------

void PuzzleLayer::putBlockNodeIntoScene() {
    // Comes first so that the piece is disabled while its blocks are still landing.
    setEnabled(false, true);
    PuzzleSound::play(PuzzleSound::kPut, kPutVolume);
    // Points for the placement itself: the number of blocks times the configured value, so five
    // blocks at a value of 2 would give 10.
    addGameScore(
        static_cast<int>(blocks_.size()) * PUtils::getFontsTemplateInitValue(kBlockScoreFid), 0);
    PUtils::saveCostTiledNumber(1);

    MapHandle* board = MapHandle::getInstance();
    engine::Node* parent = getParent();
    const engine::RefPtr<PuzzleLayer> self(this);
    for (size_t i = 0; i < blocks_.size() && parent != nullptr; ++i) {
        PuzzleSprite* block = blocks_[i];
        // The cell and both positions must be read while the block still belongs to the piece,
        // since they depend on its parent. After the removal the same calls would take the local
        // position for a world position.
        const CellCoord cell = cellUnder(block);
        const engine::Vec2 target = board->getCenterWorldPosFromTileCoordinate(cell);
        const engine::Vec2 at = block->getPositionInNode(parent);
        {
            // Moving to the board's parent: held while it has no parent.
            const engine::RefPtr<PuzzleSprite> hold(block);
            block->removeFromParentAndCleanup(false);
            block->setPosition(at);
            // Outside the piece the block no longer inherits its scale and has to carry the
            // board's scale itself.
            block->setScale(board->getMapScale());
            parent->addChild(block, kLandedBlockZOrder);
        }
        // The board is filled now, not on landing, so the callback below already finds the cells
        // taken. The tile coordinate turns from an offset into a board cell, which the clear later
        // uses to free it.
        board->setTileIsOccupancyed(cell, true, block);
        block->setTileCoordinate(cell);
        block->runAction(engine::Sequence::create(
            engine::MoveTo::create(kLandTime, parent->convertToNodeSpace(target)),
            engine::CallFunc::create([self, i] { self->onBlockLanded(i); })));
    }
    if (putIntoCallBack_) {
        putIntoCallBack_();
    }
    if (blocks_.empty()) {
        // Nothing will land, but the board is still saved and the tray re-examined.
        removeBlockChild();
    }
}

// Only the index is tested, not how many have landed. This works because all moves take kLandTime
// and start in list order, so the last block finishes last. A varying landing time would need a
// counter.
void PuzzleLayer::onBlockLanded(size_t index) {
    if (index + 1 == blocks_.size()) {
        removeBlockChild();
    }
}

// Settles the drop after landing. Rows and columns are both counted before a single block is
// cleaned, as cleaning frees cells and a column crossing a cleared row would no longer be full.
void PuzzleLayer::removeBlockChild() {
    willClean_.clear();
    clearedOwn_.clear();
    const int lines = cleanRowAndColumnSprite(true) + cleanRowAndColumnSprite(false);
    if (lines > 0) {
        PuzzleSound::playIfKnown(PuzzleSound::kClean);
        // One block gets the mark, so the end of the clear is announced once. It must be set
        // before the clean calls below, which read it. The list cannot be empty here, because a
        // full line has at least one block.
        willClean_.back()->setIsPushNotifiIfClean(true);
        PUtils::saveOneGameCleanRowAndColoumNum(lines);
        if (lines != 1) {
            PUtils::saveHighTwoCleanNum(1);
        }
        const int points = lineScore(lines);
        addGameScore(points, kLineScoreDelay);
        initAddScoreLabel(points, lines);
    }
    for (PuzzleSprite* block : willClean_) {
        block->clean();
    }
    // In this mode the host is told that the drop is complete and the board is not saved.
    if (isUsedNovice_) {
        if (PuzzlePlayHost* host = findPlayHost()) {
            host->doEventNoviceCompletedCallBack();
        }
        return;
    }
    MapHandle* board = MapHandle::getInstance();
    if (lines == 0) {
        board->saveData();
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
            PuzzleCleanState::kCheckCanPutEvent);
    } else {
        // The marked block announces the end of the clear.
        board->saveData(willClean_);
    }
}

// Counts full lines and gathers their blocks, setting each to the clean state without starting its
// animation. Unlike the preview it accepts landed blocks only. A block at a crossing is listed
// once although both lines count: a full row and a full column of eight give 2 lines and 15
// blocks.
int PuzzleLayer::cleanRowAndColumnSprite(bool rows) {
    MapHandle* board = MapHandle::getInstance();
    const engine::Size size = board->getTilesMapLayerSize();
    const int lines = static_cast<int>(rows ? size.height : size.width);
    const int length = static_cast<int>(rows ? size.width : size.height);
    auto cellOf = [rows](int line, int i) {
        return rows ? CellCoord(static_cast<float>(i), static_cast<float>(line))
                    : CellCoord(static_cast<float>(line), static_cast<float>(i));
    };
    const std::string file = PUtils::getFileNameFromPuzzleColor(shapeColor_);
    int full = 0;
    for (int line = 0; line < lines; ++line) {
        // A line of no length must not count as full, or the caller would take the last element of
        // an empty list.
        bool complete = length > 0;
        for (int i = 0; i < length && complete; ++i) {
            complete = board->getTiledOccupancyedBlockSprite(cellOf(line, i)) != nullptr;
        }
        if (!complete) {
            continue;
        }
        ++full;
        for (int i = 0; i < length; ++i) {
            PuzzleSprite* block = board->getTiledOccupancyedBlockSprite(cellOf(line, i));
            if (!contains(willClean_, block)) {
                willClean_.push_back(block);
                block->setState(PuzzleCleanState::create(file, shapeColor_));
            }
            // The piece's own blocks are kept apart so that the score can rise from where the
            // player dropped it.
            if (contains(blocks_, block) && !contains(clearedOwn_, block)) {
                clearedOwn_.push_back(block);
            }
        }
    }
    return full;
}

// Searches upwards from the parent and returns null when no ancestor is a host, so callers have to
// test the result.
PuzzlePlayHost* PuzzleLayer::findPlayHost() const {
    for (engine::Node* node = getParent(); node != nullptr; node = node->getParent()) {
        if (auto* host = dynamic_cast<PuzzlePlayHost*>(node)) {
            return host;
        }
    }
    return nullptr;
}

void PuzzleLayer::addGameScore(int points, float delay) {
    // Stored even when there is nothing to add. After a drop that clears lines it holds the line
    // points, as they are added after those for the placement.
    lastScore_ = points;
    if (points <= 0) {
        return;
    }
    if (PuzzlePlayHost* host = findPlayHost()) {
        host->addGameScore(points, delay);
    }
}

// ---- Effects -------------------------------------------------------------------------------

void PuzzleLayer::initAddScoreLabel(int points, int lines) {
    engine::Node* parent = getParent();
    if (parent == nullptr) {
        return;
    }
    engine::Node* label = makeScoreLabel(format(kScoreStyleFid, shapeColor_), format("%i", points));
    if (label == nullptr) {
        return;
    }
    // The board's position is the fallback when none of the piece's own blocks is being cleared;
    // otherwise one of them is chosen at random, and the extra effect is played there too.
    if (TiledMap* map = MapHandle::getInstance()->getTiledMap()) {
        label->setPosition(map->getPosition());
    }
    if (!clearedOwn_.empty()) {
        PuzzleSprite* block = clearedOwn_[static_cast<size_t>(
            ZTUtils::randomInt(static_cast<int>(clearedOwn_.size())))];
        const engine::Vec2 world = worldPositionOf(block);
        label->setPosition(parent->convertToNodeSpace(world));
        playExtraEffectIfClean(lines, world);
    }
    parent->addChild(label, kScoreLabelZOrder);
    // The label rises 100 in 0.8 s at full opacity, then another 100 while it fades.
    label->runAction(engine::Sequence::create(
        engine::MoveBy::create(kScoreRiseTime, engine::Vec2(0, kScoreRise)),
        engine::Spawn::create(engine::MoveBy::create(kScoreRiseTime, engine::Vec2(0, kScoreRise)),
                              engine::FadeOut::create(kScoreRiseTime)),
        // Faded out, it would otherwise stay in the layout for the rest of the app's life.
        engine::RemoveSelf::create()));
}

void PuzzleLayer::playExtraEffectIfClean(int lines, const engine::Vec2& worldPos) {
    engine::Node* parent = getParent();
    if (lines < 2 || parent == nullptr) {
        return;
    }
    // Clears of more than five lines share the picture for five.
    const int picture = std::min(lines, kMostLinesPicture);
    PuzzleSprite* effect = PuzzleSprite::create(format(kExtraEffectFile, picture), true);
    if (effect == nullptr) {
        return;
    }
    effect->setScale(0.01f);
    parent->addChild(effect, kExtraEffectZOrder);

    engine::Director* director = engine::Director::getInstance();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const float windowWidth = director->getWinSize().width;
    // Half the width at the 0.7 scale the picture settles at below. With a width of 600, a parent
    // scale of 1 and a window of 720 starting at 0, half is 210 and x stays within 210 to 510, so
    // a block at 650 gives 510. If the two limits cross, the left one wins.
    const float half =
        kExtraEffectWidthShare * effect->getContentSize().width * parent->getScale() / 2;
    // Kept on screen; a picture wider than the screen is centred on the finger's side.
    const float x = std::max(origin.x + half, std::min(worldPos.x, windowWidth - origin.x - half));
    effect->setPosition(parent->convertToNodeSpace(engine::Vec2(x, worldPos.y + kExtraEffectLift)));
    ZTUtils::playParticle(
        PUtils::getParticleFilePathFromName(format(kExtraParticleFile, picture).c_str()), effect,
        kExtraParticleZOrder, true, false, engine::Vec2::ZERO);
    // Growing, waiting and fading take 0.5 + 0.8 + 0.3 = 1.6 s, the same as the rise that runs
    // beside them, so the picture moves until it is removed.
    effect->runAction(engine::Sequence::create(
        engine::EaseBackOut::create(engine::ScaleTo::create(0.5f, 0.7f)),
        engine::DelayTime::create(0.8f),
        engine::Spawn::create(engine::ScaleTo::create(0.3f, 1.0f), engine::FadeOut::create(0.3f)),
        engine::Hide::create(), engine::RemoveSelf::create()));
    effect->runAction(
        engine::MoveBy::create(kExtraEffectRiseTime, engine::Vec2(0, kExtraEffectRise)));
}

void PuzzleLayer::addTipsChildIntoMapBackground(engine::Node* target, const CellCoord& cell) {
    if (target == nullptr) {
        return;
    }
    MapHandle* board = MapHandle::getInstance();
    for (PuzzleSprite* block : blocks_) {
        PuzzleSprite* hint = PuzzleSprite::create(format(kHintFile, shapeColor_), true);
        if (hint == nullptr) {
            continue;
        }
        // The hint covers the cells the piece would take with its reference cell on `cell`, so a
        // result of getIsPutIntoScenePosition can be passed in once it is known not to be
        // noCell(). The hints stay in the target, and a second call adds another set on top.
        const CellCoord at = cell + block->getTileCoordinate();
        hint->setPosition(
            target->convertToNodeSpace(board->getCenterWorldPosFromTileCoordinate(at)));
        hint->setScale(board->getMapScale());
        target->addChild(hint);
    }
}
