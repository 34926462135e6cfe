#pragma once

#include <string>

#include "engine/drawables/TMXTiledMap.h"

class FastTmxLayer;

// A board, shape or tutorial map. Its tile layer "layer" is hidden and replaced by a fast layer
// that draws only the shadow sprites the game asks for.
class TiledMap : public engine::TMXTiledMap {
public:
    static constexpr const char* kLayerName = "layer";

    // Null when the map cannot be read or has no layer "layer" (one log line).
    static TiledMap* create(const std::string& file);
    virtual bool init(const std::string& file);
    using engine::TMXTiledMap::init;

    FastTmxLayer* getFastTmxLayer() const { return fastTmxLayer_; }

protected:
    friend class engine::Creator;
    TiledMap() = default;

private:
    FastTmxLayer* fastTmxLayer_ = nullptr;  // a child of the map
};
