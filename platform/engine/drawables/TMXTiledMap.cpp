/*
 * Builds a node tree from a parsed map. Both init methods differ only in where the TMXMapInfo
 * comes from, then hand it to buildWithInfo, which takes ownership and adds the layers. The
 * getters that read the map dereference info_ directly, so they need an init that succeeded.
 */
#include "engine/drawables/TMXTiledMap.h"

#include "engine/drawables/TMXLayer.h"

namespace engine {

TMXTiledMap::TMXTiledMap() = default;
TMXTiledMap::~TMXTiledMap() = default;

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) {
    return engine::create<TMXTiledMap>(&TMXTiledMap::initWithTMXFile, tmxFile);
}

TMXTiledMap* TMXTiledMap::createWithXML(const std::string& xml, const std::string& resourcePath) {
    return engine::create<TMXTiledMap>(&TMXTiledMap::initWithXML, xml, resourcePath);
}

bool TMXTiledMap::initWithTMXFile(const std::string& tmxFile) {
    // The && keeps the file from being read when Node::init fails; a null result from the reader
    // is turned into false by buildWithInfo.
    return Node::init() && buildWithInfo(TMXMapInfo::create(tmxFile));
}

bool TMXTiledMap::initWithXML(const std::string& xml, const std::string& resourcePath) {
    return Node::init() && buildWithInfo(TMXMapInfo::createWithXML(xml, resourcePath));
}

bool TMXTiledMap::buildWithInfo(std::unique_ptr<TMXMapInfo> info) {
    if (info == nullptr) {
        return false;
    }
    info_ = std::move(info);
    setContentSize(Size(info_->getMapSize().width * info_->getTileSize().width,
                        info_->getMapSize().height * info_->getTileSize().height));
    int z = 0;
    for (const TMXLayerInfo& layerInfo : info_->getLayers()) {
        if (TMXLayer* layer = TMXLayer::create(*info_, layerInfo)) {
            // z advances only when a layer was created, so a layer that fails is left out and the
            // rest stay numbered 0, 1, 2 without a gap.
            addChild(layer, z++);
        }
    }
    return true;
}

TMXLayer* TMXTiledMap::getLayer(const std::string& name) const {
    for (Node* child : children_) {
        // Other nodes may be children too; the cast skips them.
        auto* layer = dynamic_cast<TMXLayer*>(child);
        if (layer != nullptr && layer->getLayerName() == name) {
            return layer;
        }
    }
    return nullptr;
}

}  // namespace engine
