/*
 * Copies a TMX layer's geometry in init and makes shadow sprites from it on request.
 * computeTransform turns layer size, tile size and orientation into a matrix, getPositionAt
 * applies it to a cell, and getTileAt puts the sprite there and caches it. The source layer is
 * read only in init and not kept.
 */
#include "FastTmxLayer.h"

#include "PuzzleSprite.h"
#include "engine/drawables/TMXLayer.h"

namespace {
const char* const kShadowFile = "game/icon_day/s00.png";
constexpr uint8_t kShadowOpacity = 150;
}  // namespace

FastTmxLayer* FastTmxLayer::create(engine::TMXLayer* layer) {
    return engine::create<FastTmxLayer>(layer);
}

FastTmxLayer::~FastTmxLayer() = default;

bool FastTmxLayer::init(engine::TMXLayer* layer) {
    if (layer == nullptr || !ZTLayer::init()) {
        return false;
    }
    // One design point is one pixel here, so the content scale factor is 1.
    setContentSize(layer->getContentSize());
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(layer->getAnchorPoint());
    setPosition(layer->getPosition());
    layerSize_ = layer->getLayerSize();
    mapTileSize_ = layer->getMapTileSize();
    const engine::TMXTilesetInfo* set = layer->getTileSet();
    tilesetTileSize_ = set != nullptr ? set->tileSize : mapTileSize_;
    orientation_ = static_cast<int>(layer->getLayerOrientation());
    tileToNode_ = computeTransform();
    return true;
}

engine::Mat4 FastTmxLayer::computeTransform() const {
    const float tw = mapTileSize_.width;
    const float th = mapTileSize_.height;
    const float w = layerSize_.width;
    const float h = layerSize_.height;
    engine::Mat4 m;
    switch (orientation_) {
        case 0:  // orthogonal: row 0 is the top row
            // With 8 rows of 64-pixel tiles, cell (2, 0) lands at x = 128, y = 7 * 64 = 448, and
            // row 7 lands at y = 0.
            m.m[0] = tw;
            m.m[5] = -th;
            m.m[13] = (h - 1) * th;
            break;
        case 1:  // hexagonal
            // 0.8660254 is half the square root of 3. Each step in x also moves half a tile down.
            m.m[0] = th * 0.8660254f;
            m.m[1] = -th / 2;
            m.m[5] = -th;
            m.m[13] = (h - 1) * th;
            break;
        case 2:  // isometric
            m.m[0] = tw / 2;
            m.m[1] = -th / 2;
            m.m[4] = -tw / 2;
            m.m[5] = -th / 2;
            // Shifts cell (0, 0) right by w - 1 half tiles; x then runs right and down, y left and
            // down.
            m.m[12] = (w - 1) * tw / 2;
            m.m[13] = (h - 1) * th;
            break;
        default:
            break;
    }
    return m;
}

const engine::Mat4& FastTmxLayer::tileToNodeTransform() {
    tileToNode_ = computeTransform();
    return tileToNode_;
}

engine::Vec2 FastTmxLayer::getPositionAt(const CellCoord& cell) const {
    return tileToNode_.transformPoint(cell);
}

PuzzleSprite* FastTmxLayer::getTileAt(const CellCoord& cell) {
    // Counts row by row: at width 8, cell (3, 2) gives 2 * 8 + 3 = 19. x must stay below the
    // width, or (8, 0) would share key 8 with (0, 1). The key is also the z-order, so later rows
    // draw on top.
    const int key = static_cast<int>(cell.y * layerSize_.width + cell.x);
    auto it = spriteCache_.find(key);
    if (it != spriteCache_.end()) {
        return it->second;
    }
    PuzzleSprite* sprite = PuzzleSprite::create(kShadowFile, true);
    if (sprite == nullptr) {
        // Without the picture the shadow is an empty sprite: the cell keeps working.
        sprite = PuzzleSprite::create();
        sprite->setDefaultFileName(kShadowFile);
    }
    sprite->setContentSize(tilesetTileSize_);
    // getPositionAt gives the cell's bottom-left corner, so the sprite is anchored there.
    sprite->setAnchorPoint(engine::Vec2(0, 0));
    sprite->setOpacity(kShadowOpacity);
    sprite->setPosition(getPositionAt(cell));
    addChild(sprite, key);
    spriteCache_.emplace(key, sprite);
    return sprite;
}
