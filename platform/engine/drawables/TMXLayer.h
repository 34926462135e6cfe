#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/TMXLayerInfo.h"
#include "engine/data/TMXMapInfo.h"
#include "engine/data/TMXTilesetInfo.h"
#include "engine/scene/Node.h"

namespace engine {

// One tile layer of a map node. Each non-empty tile is a child sprite cut from its tileset's
// picture (flips applied); a tileset whose picture cannot be loaded leaves its tiles undrawn.
// The sprites are made when the layer is first drawn or a tile is asked for, so a map that is
// only read (a piece's shape) or whose layer stays hidden costs no sprites.
// Tile (x, y) counts columns from the left and rows from the top, as in the file.
class TMXLayer : public Node {
public:
    static TMXLayer* create(const TMXMapInfo& map, const TMXLayerInfo& layer);
    bool initWithInfo(const TMXMapInfo& map, const TMXLayerInfo& layer);

    const std::string& getLayerName() const { return info_.name; }
    const Size& getLayerSize() const { return info_.layerSize; }
    const Size& getMapTileSize() const { return mapTileSize_; }
    TMXOrientation getLayerOrientation() const { return orientation_; }
    // The set of the layer's first tile (or the map's first set); null when the map has none.
    const TMXTilesetInfo* getTileSet() const { return hasTileset_ ? &tileset_ : nullptr; }
    const ValueMap& getProperties() const { return info_.properties; }
    const TMXLayerInfo& getInfo() const { return info_; }

    // 0 for an empty tile or a coordinate outside the layer; flags cleared.
    uint32_t getTileGIDAt(const Vec2& tile) const;
    uint32_t getTileFlagsAt(const Vec2& tile) const;
    // Where the tile's bottom-left corner lies in the layer's space.
    Vec2 getPositionAt(const Vec2& tile) const;
    // The tile's sprite, or null when the tile is empty or has no picture.
    Node* getTileAt(const Vec2& tile);

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    friend class engine::Creator;
    TMXLayer() = default;

private:
    void buildTileSprites();
    const TMXTilesetInfo* tilesetForGID(uint32_t gid) const;

    TMXLayerInfo info_;
    std::vector<TMXTilesetInfo> tilesets_;  // the map's, by rising first id
    bool tilesBuilt_ = false;
    TMXTilesetInfo tileset_;
    bool hasTileset_ = false;
    Size mapTileSize_;
    TMXOrientation orientation_ = TMXOrientation::ORTHO;
};

}  // namespace engine
