#pragma once

#include <map>

#include "PuzzleTypes.h"
#include "zt/ZTLayer.h"

namespace engine {
class TMXLayer;
}
class PuzzleSprite;

// Draws only the tiles the game asks for: each board cell's shadow sprite, made on first use.
// The map's own layer stays in the map, hidden.
class FastTmxLayer : public ZTLayer {
public:
    static FastTmxLayer* create(engine::TMXLayer* layer);
    virtual bool init(engine::TMXLayer* layer);
    using ZTLayer::init;

    // Cell corner -> layer space, by the map's orientation.
    const engine::Mat4& tileToNodeTransform();
    // Where the cell's bottom-left corner lies in the layer.
    engine::Vec2 getPositionAt(const CellCoord& cell) const;
    // The cell's shadow sprite (plain cell picture, opacity 150); made and cached on first use.
    PuzzleSprite* getTileAt(const CellCoord& cell);

    const engine::Size& getLayerSize() const { return layerSize_; }
    const engine::Size& getMapTileSize() const { return mapTileSize_; }
    const engine::Size& getTilesetTileSize() const { return tilesetTileSize_; }
    int getLayerOrientation() const { return orientation_; }
    std::map<int, PuzzleSprite*> getSpriteCache() const {
        return {spriteCache_.begin(), spriteCache_.end()};
    }

protected:
    friend class engine::Creator;
    FastTmxLayer() = default;
    ~FastTmxLayer() override;

private:
    engine::Mat4 computeTransform() const;

    engine::Mat4 tileToNode_;
    engine::Size layerSize_;
    engine::Size mapTileSize_;
    engine::Size tilesetTileSize_;
    std::map<int, engine::RefPtr<PuzzleSprite>> spriteCache_;  // children of the layer too
    int orientation_ = 0;
};
