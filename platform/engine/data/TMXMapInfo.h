#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Value.h"
#include "engine/data/TMXLayerInfo.h"
#include "engine/data/TMXObjectGroupInfo.h"
#include "engine/data/TMXTilesetInfo.h"

namespace tinyxml2 {
class XMLElement;
}

namespace engine {

// Values as the board code stores them: 0 orthogonal, 1 hexagonal, 2 isometric, 3 staggered.
enum class TMXOrientation { ORTHO = 0, HEX = 1, ISO = 2, STAGGERED = 3 };

// A map of the Tiled editor (.tmx) read into plain data; drawing it is someone else's job.
// Layer data may be CSV, XML <tile> elements or base64 (plain, zlib or gzip). Tile layers inside
// group layers are flattened in file order, with the group's offset, opacity and visibility
// applied. A damaged file gives null (or false) and one log line.
class TMXMapInfo {
public:
    // Bigger layers are refused: a map of the game has 64 tiles, and the cap keeps a hostile
    // file from asking for gigabytes.
    static constexpr int kMaxTilesPerLayer = 1 << 20;

    // The file is found through FileUtils' search paths.
    static std::unique_ptr<TMXMapInfo> create(const std::string& tmxFile);
    // `resourcePath` is the folder relative image and .tsx names are taken from.
    static std::unique_ptr<TMXMapInfo> createWithXML(const std::string& xml,
                                                     const std::string& resourcePath);

    bool initWithFile(const std::string& tmxFile);
    bool initWithXML(const std::string& xml, const std::string& resourcePath);

    TMXOrientation getOrientation() const { return orientation_; }
    const Size& getMapSize() const { return mapSize_; }    // in tiles
    const Size& getTileSize() const { return tileSize_; }  // in pixels
    const std::string& getRenderOrder() const { return renderOrder_; }
    int getHexSideLength() const { return hexSideLength_; }
    const std::string& getStaggerAxis() const { return staggerAxis_; }
    const std::string& getStaggerIndex() const { return staggerIndex_; }
    const ValueMap& getProperties() const { return properties_; }
    const std::string& getTMXFileName() const { return fileName_; }
    const std::string& getResourcePath() const { return resourcePath_; }

    const std::vector<TMXLayerInfo>& getLayers() const { return layers_; }
    const TMXLayerInfo* getLayer(const std::string& name) const;
    const std::vector<TMXTilesetInfo>& getTilesets() const { return tilesets_; }
    // The tileset owning the id (flags ignored), or null.
    const TMXTilesetInfo* getTilesetForGID(uint32_t gid) const;
    // The properties of a tile by global id (flags ignored), or null when it has none.
    const ValueMap* getPropertiesForGID(uint32_t gid) const;
    const std::vector<TMXObjectGroupInfo>& getObjectGroups() const { return objectGroups_; }
    const TMXObjectGroupInfo* getObjectGroup(const std::string& name) const;

private:
    void readMap(const tinyxml2::XMLElement* map, std::string& error);
    void readChildren(const tinyxml2::XMLElement* parent, Vec2 offset, float opacity, bool visible,
                      std::string& error);

    TMXOrientation orientation_ = TMXOrientation::ORTHO;
    Size mapSize_;
    Size tileSize_;
    std::string renderOrder_ = "right-down";
    int hexSideLength_ = 0;
    std::string staggerAxis_;
    std::string staggerIndex_;
    ValueMap properties_;
    std::string fileName_;
    std::string resourcePath_;
    std::vector<TMXLayerInfo> layers_;
    std::vector<TMXTilesetInfo> tilesets_;  // by rising firstGid
    std::vector<TMXObjectGroupInfo> objectGroups_;
};

}  // namespace engine
