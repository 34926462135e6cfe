/*
 * Turns one parsed tile layer into a node whose children are tile sprites. initWithInfo copies the
 * layer, tile size, orientation and tilesets out of the map, so later calls work from the layer's
 * own members. buildTileSprites does the costly part once, from either visit or getTileAt, and
 * gets each place from getPositionAt. The number y * width + x ties the halves together: it is the
 * tag a sprite is stored under and the tag getTileAt looks up.
 */
#include "engine/drawables/TMXLayer.h"

#include "engine/data/FileUtils.h"
#include "engine/drawables/Sprite.h"

namespace engine {

TMXLayer* TMXLayer::create(const TMXMapInfo& map, const TMXLayerInfo& layer) {
    return engine::create<TMXLayer>(&TMXLayer::initWithInfo, map, layer);
}

bool TMXLayer::initWithInfo(const TMXMapInfo& map, const TMXLayerInfo& layer) {
    if (!Node::init()) {
        return false;
    }
    info_ = layer;
    mapTileSize_ = map.getTileSize();
    orientation_ = map.getOrientation();
    setName(layer.name);
    setVisible(layer.visible);
    setOpacity(layer.opacity);
    setCascadeOpacityEnabled(true);
    // The file's offset points down; the node's y points up.
    setPosition(Vec2(layer.offset.x, -layer.offset.y));
    setContentSize(Size(layer.layerSize.width * mapTileSize_.width,
                        layer.layerSize.height * mapTileSize_.height));

    const TMXTilesetInfo* set = nullptr;
    for (uint32_t gid : layer.gids) {
        // Empty cells and ids without a tileset are passed over, so set ends as the first usable
        // match or null.
        if (gid != 0 && (set = map.getTilesetForGID(gid)) != nullptr) {
            break;
        }
    }
    if (set == nullptr && !map.getTilesets().empty()) {
        set = &map.getTilesets().front();
    }
    if (set != nullptr) {
        tileset_ = *set;
        hasTileset_ = true;
    }
    tilesets_ = map.getTilesets();
    return true;
}

const TMXTilesetInfo* TMXLayer::tilesetForGID(uint32_t gid) const {
    return TMXTilesetInfo::findForGID(tilesets_, gid);
}

void TMXLayer::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (isVisible()) {
        // Runs before Node::visit so that sprites made now are drawn in this same pass.
        buildTileSprites();
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

void TMXLayer::buildTileSprites() {
    if (tilesBuilt_) {
        return;
    }
    // Set before the loop, so the build runs once even if pictures are missing; a picture that
    // appears later is not picked up.
    tilesBuilt_ = true;
    const int w = info_.width();
    const int h = info_.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t gid = info_.getGidAt(x, y);
            const TMXTilesetInfo* set = tilesetForGID(gid);
            if (set == nullptr || set->sourceImage.empty() ||
                !FileUtils::getInstance()->isFileExist(set->sourceImage)) {
                continue;
            }
            Sprite* tile = Sprite::create(set->sourceImage, set->getRectForGID(gid));
            if (tile == nullptr) {
                continue;
            }
            uint32_t flags = info_.getFlagsAt(x, y);
            bool flipX = (flags & kTMXTileHorizontalFlag) != 0;
            bool flipY = (flags & kTMXTileVerticalFlag) != 0;
            if ((flags & kTMXTileDiagonalFlag) != 0) {
                // Swapping the axes is a quarter turn followed by a mirror.
                tile->setRotation(90);
                // With only the diagonal flag, (false, false) becomes (true, false) and the swap
                // gives a vertical flip on top of the turn. With diagonal and horizontal set, both
                // flips end false and the plain quarter turn remains.
                flipX = !flipX;
                std::swap(flipX, flipY);
            }
            tile->setFlippedX(flipX);
            tile->setFlippedY(flipY);
            tile->setAnchorPoint(Vec2(0.5f, 0.5f));
            Vec2 corner = getPositionAt(Vec2(static_cast<float>(x), static_cast<float>(y)));
            // The anchor is the centre, so half the tileset's own tile size is added to the cell's
            // corner. A 32x48 picture at corner (64, 0) is centred at (80, 24) and sticks out
            // upwards from a 32-high cell.
            tile->setPosition(corner + Vec2(set->tileOffset.x, -set->tileOffset.y) +
                              Vec2(set->tileSize.width / 2, set->tileSize.height / 2));
            // Draw order and tag are the same number: in a layer 10 wide, tile (3, 2) gets 23, so
            // later rows draw over earlier ones.
            addChild(tile, y * w + x, y * w + x);
        }
    }
}

uint32_t TMXLayer::getTileGIDAt(const Vec2& tile) const {
    // The casts drop the fraction, so (2.9, 1.2) reads tile (2, 1).
    return info_.getGidAt(static_cast<int>(tile.x), static_cast<int>(tile.y));
}

uint32_t TMXLayer::getTileFlagsAt(const Vec2& tile) const {
    return info_.getFlagsAt(static_cast<int>(tile.x), static_cast<int>(tile.y));
}

Vec2 TMXLayer::getPositionAt(const Vec2& tile) const {
    const float tw = mapTileSize_.width;
    const float th = mapTileSize_.height;
    const float w = info_.layerSize.width;
    const float h = info_.layerSize.height;
    switch (orientation_) {
        case TMXOrientation::ORTHO:
            // Rows count down while y counts up: with 10 rows of height 32, row 0 lies at 288 and
            // row 9 at 0.
            return Vec2(tile.x * tw, (h - 1 - tile.y) * th);
        case TMXOrientation::ISO:
            // In a 2x2 layer of 64x32 tiles, (0, 0) lands at (32, 32) and (1, 1) right below it at
            // (32, 0).
            return Vec2(tw / 2 * (w + tile.x - tile.y - 1), th / 2 * (2 * h - tile.x - tile.y - 2));
        case TMXOrientation::HEX:
            return Vec2(tile.x * th * 0.8660254f, -tile.x * th / 2 - tile.y * th + (h - 1) * th);
        case TMXOrientation::STAGGERED: {
            // Odd rows move right by half a tile, and rows lie half a tile height apart.
            float shift = (static_cast<int>(tile.y) % 2 == 1) ? tw / 2 : 0;
            return Vec2(tile.x * tw + shift, (h - 1 - tile.y) * th / 2);
        }
    }
    return Vec2();
}

Node* TMXLayer::getTileAt(const Vec2& tile) {
    buildTileSprites();
    int x = static_cast<int>(tile.x);
    int y = static_cast<int>(tile.y);
    // Checked first because an x past the row's end would otherwise give the tag of a tile in
    // another row.
    if (!info_.contains(x, y)) {
        return nullptr;
    }
    return getChildByTag(y * info_.width() + x);
}

}  // namespace engine
