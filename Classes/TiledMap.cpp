/*
 * Loads a board map and has its layer drawn by a FastTmxLayer made from it; init fails if the
 * file, the layer or the fast layer is not available.
 */
#include "TiledMap.h"

#include "FastTmxLayer.h"
#include "engine/base/Log.h"
#include "engine/drawables/TMXLayer.h"

TiledMap* TiledMap::create(const std::string& file) {
    return engine::create<TiledMap>(file);
}

bool TiledMap::init(const std::string& file) {
    if (!initWithTMXFile(file)) {
        return false;
    }
    engine::TMXLayer* layer = getLayer(kLayerName);
    if (layer == nullptr) {
        // Every rule of the game reads this layer; a map without it is unusable.
        engine::log(engine::LogPriority::Debug, "ZTUtils", "%s: %s has no layer \"%s\"",
                    "TiledMap::init", file.c_str(), kLayerName);
        return false;
    }
    fastTmxLayer_ = FastTmxLayer::create(layer);
    if (fastTmxLayer_ == nullptr) {
        return false;
    }
    addChild(fastTmxLayer_);
    // Hidden so that the board is not drawn twice; the layer stays as data, from which TiledGrid
    // reads the tile ids.
    layer->setVisible(false);
    return true;
}
