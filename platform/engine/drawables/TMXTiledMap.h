#pragma once

#include <memory>
#include <string>

#include "engine/data/TMXMapInfo.h"
#include "engine/scene/Node.h"

namespace engine {

class TMXLayer;

// A map of the Tiled editor as a node: one TMXLayer child per tile layer, in file order.
// The content size is the map size times the tile size.
class TMXTiledMap : public Node {
public:
    // Null (with the reader's log line) when the file cannot be read.
    static TMXTiledMap* create(const std::string& tmxFile);
    static TMXTiledMap* createWithXML(const std::string& xml, const std::string& resourcePath);
    virtual bool initWithTMXFile(const std::string& tmxFile);
    virtual bool initWithXML(const std::string& xml, const std::string& resourcePath);

    // The first layer of that name, or null.
    TMXLayer* getLayer(const std::string& name) const;
    const Size& getMapSize() const { return info_->getMapSize(); }
    const Size& getTileSize() const { return info_->getTileSize(); }
    TMXOrientation getMapOrientation() const { return info_->getOrientation(); }
    const ValueMap& getProperties() const { return info_->getProperties(); }
    const TMXMapInfo& getMapInfo() const { return *info_; }

protected:
    friend class engine::Creator;
    TMXTiledMap();
    ~TMXTiledMap() override;

private:
    bool buildWithInfo(std::unique_ptr<TMXMapInfo> info);

    std::unique_ptr<TMXMapInfo> info_;
};

}  // namespace engine
