#pragma once

#include <functional>
#include <string>
#include <vector>

#include "PuzzleTypes.h"
#include "zt/ZTLayer.h"

class PuzzlePlayHost;
class PuzzleSprite;
class TiledMap;

// One piece: a shape of blocks read from a shape map, laid out in a tray slot at 45 % of board
// size, dragged with a live preview, dropped onto free cells or sent back, and the rules of the
// drop: clearing full rows and columns and scoring.
class PuzzleLayer : public ZTLayer {
public:
    using CallBack = std::function<void()>;

    static constexpr int kDraggedZOrder = 9000;
    static constexpr int kLandedBlockZOrder = 2000;
    static constexpr float kTrayScale = 0.45f;
    static constexpr float kLandTime = 0.03f;
    static constexpr float kReturnTime = 0.3f;
    static constexpr float kLineScoreDelay = 0.5f;
    static constexpr int kScoreLabelZOrder = 999999;
    static constexpr int kExtraEffectZOrder = 99999;
    // The shape maps: 5 x 5 tiles with the reference cell at column 2, row 2.
    static constexpr int kReferenceCell = 2;

    // A random piece for a running piece counter and a difficulty.
    static PuzzleLayer* create(int level, GameDiffic difficulty);
    // Exactly this piece (a restored or a tutorial piece).
    static PuzzleLayer* create(const std::string& shapeKey, int blockLevel,
                               const std::string& levelKey, int libId, int layerIndex,
                               ItemColor color);

    // Points of n lines cleared by one drop: 5 n (n + 1).
    static int lineScore(int lines);

    virtual int getLibId() const { return libId_; }
    virtual void setLibId(int id) { libId_ = id; }
    virtual int getLayerIndex() const { return layerIndex_; }
    virtual void setLayerIndex(int index) { layerIndex_ = index; }
    virtual const engine::Size& getShapeSize() const { return shapeSize_; }
    virtual void setShapeSize(const engine::Size& size) { shapeSize_ = size; }
    virtual const std::string& getShapeKey() const { return shapeKey_; }
    virtual void setShapeKey(const std::string& key) { shapeKey_ = key; }
    virtual int getBlockLevel() const { return blockLevel_; }
    virtual void setBlockLevel(int level) { blockLevel_ = level; }
    virtual const std::string& getLevelKey() const { return levelKey_; }
    virtual void setLevelKey(const std::string& key) { levelKey_ = key; }
    virtual bool getIsUsedNovice() const { return isUsedNovice_; }
    virtual void setIsUsedNovice(bool on) { isUsedNovice_ = on; }
    virtual ItemColor getShapeColor() const { return shapeColor_; }
    virtual void setShapeColor(ItemColor color) { shapeColor_ = color; }
    virtual bool getIsCleaned() const { return isCleaned_; }
    virtual void setIsCleaned(bool on) { isCleaned_ = on; }
    virtual bool initTiledMapNode(int level, GameDiffic difficulty);
    virtual bool initChildFromTiledMap();
    virtual bool isPushIntoScene();
    virtual bool initTiledMap();
    bool doEventTouchAble(engine::Node* node, ZTTouchEvent* event) override;
    bool doEventWillMoveTo(engine::Node* node, ZTTouchEvent* event) override;
    void doEventTouchEnded(engine::Node* node, ZTTouchEvent* event) override;
    virtual void putBlockNodeIntoScene();
    virtual ItemColor initRandomShapeColor();
    virtual bool isExistLevelTemplate(const char* key);
    virtual int getLibIdFromTemplate();
    virtual std::string getShaperKeyFromLibId(int libId);
    virtual ItemColor getColorFromLevel();
    virtual void initAddScoreLabel(int points, int lines);
    virtual void setPuzzleLayerPutIntoTiledNodeVisible();
    virtual void setPuzzleLayerPutIntoTiledNodeTouchEnd();
    virtual void initLayerSelf();
    virtual int cleanRowAndColumnSprite(bool rows);
    virtual void resetFromBlockType();
    virtual void removeBlockChild();
    virtual void addGameScore(int points, float delay);
    virtual bool isCanPutIntoScene();
    virtual std::string getPuzzleKeyFromLevel(int level, GameDiffic difficulty);
    virtual void getWillCleanPuzzleSprite(std::vector<PuzzleSprite*>& list, bool rows);
    virtual void showMapTiledTipsPuzzleSprite();
    virtual void changeWillCleanPuzzleSpriteState(bool resetOthers);
    virtual void resetChangeColorStateIntoNormale(const std::vector<PuzzleSprite*>& list);
    virtual bool isPuzzleLayerChildChangeTileCoord();
    virtual void initPuzzleSpriteMovingPreCoordinate();
    virtual void playExtraEffectIfClean(int lines, const engine::Vec2& worldPos);
    virtual void setPutIntoCallBack(const CallBack& fn) { putIntoCallBack_ = fn; }
    virtual void setTouchAbleCallBack(const CallBack& fn) { touchAbleCallBack_ = fn; }
    virtual void setMoveBackCallBack(const CallBack& fn) { moveBackCallBack_ = fn; }
    virtual void setBlockType(BlockType type);
    virtual void autoBlockGrayType();
    virtual BlockType getBlockType() const { return blockType_; }
    virtual int getIsPutIntoScenePositionNum();
    virtual CellCoord getIsPutIntoScenePosition();
    virtual void addTipsChildIntoMapBackground(engine::Node* target, const CellCoord& cell);
    virtual bool init(int level, GameDiffic difficulty);
    virtual bool init(const std::string& shapeKey, int blockLevel, const std::string& levelKey,
                      int libId, int layerIndex, ItemColor color);
    using ZTLayer::init;

    std::vector<PuzzleSprite*> getBlocks() const { return {blocks_.begin(), blocks_.end()}; }
    const std::vector<PuzzleSprite*>& getWillCleanList() const { return willClean_; }
    const std::vector<PuzzleSprite*>& getClearedOwnBlocks() const { return clearedOwn_; }
    int getLastScore() const { return lastScore_; }
    // The board cell under a block's centre.
    CellCoord cellUnder(PuzzleSprite* block) const;
    // Whether the piece fits with its reference cell on `anchor`.
    bool fitsAt(const CellCoord& anchor) const;

protected:
    friend class engine::Creator;
    PuzzleLayer() = default;
    ~PuzzleLayer() override;

private:
    // The fit test over every board cell in grid order; stops at the first fit when asked.
    int countFits(bool stopAtFirst, CellCoord* first) const;
    void onBlockLanded(size_t index);
    void releaseBlocks();
    PuzzlePlayHost* findPlayHost() const;

    int libId_ = 1;
    int layerIndex_ = 0;
    engine::Size shapeSize_;
    std::string shapeKey_ = "Shape001";
    int blockLevel_ = 1;
    std::string levelKey_;
    bool isUsedNovice_ = false;
    ItemColor shapeColor_ = 3;
    bool isCleaned_ = false;
    std::vector<engine::RefPtr<PuzzleSprite>> blocks_;
    CallBack putIntoCallBack_;
    CallBack touchAbleCallBack_;
    CallBack moveBackCallBack_;
    std::vector<PuzzleSprite*> willClean_;
    std::vector<PuzzleSprite*> clearedOwn_;
    int lastScore_ = 0;
    TiledMap* shapeMap_ = nullptr;
    BlockType blockType_ = BlockType::Normal;
};
