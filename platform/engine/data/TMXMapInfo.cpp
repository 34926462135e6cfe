/*
 * Turns Tiled XML text into layers, tilesets, object groups and properties. Both create functions
 * end in initWithXML, which parses the text and hands the root to readMap; that checks the header
 * and lets readChildren walk the elements, recursing into groups. One error string travels down
 * through the readers: the first reader to fill it stops the walk, and initWithXML then logs it
 * and drops the lists. Object groups and external tilesets are read leniently and do not set that
 * string. Tilesets are sorted last, because the lookups by global id depend on that order.
 */
#include "engine/data/TMXMapInfo.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/data/Base64.h"
#include "engine/data/FileUtils.h"
#include "engine/data/Zlib.h"

namespace engine {

namespace {

const char* const kTag = "TMX";

using tinyxml2::XMLElement;

bool named(const XMLElement* e, const char* name) {
    return std::strcmp(e->Name(), name) == 0;
}

// The fallback stands in for a missing attribute only; one that is present but empty comes back as
// an empty string.
std::string attr(const XMLElement* e, const char* name, const char* fallback = "") {
    const char* v = e->Attribute(name);
    return v ? v : fallback;
}

// Lenient, unlike intAttr: tinyxml2 returns the fallback for a value it cannot parse as well as
// for a missing one, so a bad float does not fail the map.
float floatAttr(const XMLElement* e, const char* name, float fallback) {
    return e->FloatAttribute(name, fallback);
}

// A whole decimal number in [low, high]; false when present but not one.
bool intAttr(const XMLElement* e, const char* name, long long low, long long high, long long& out,
             std::string& error) {
    const char* v = e->Attribute(name);
    if (v == nullptr) {
        return true;  // keeps the caller's default
    }
    // strtoll sets errno on overflow but does not clear it on success, so a stale value would make
    // a good number look bad.
    errno = 0;
    char* end = nullptr;
    long long n = std::strtoll(v, &end, 10);
    // The whole text must be consumed: "32" passes, while "32.5" stops at the dot and "" yields no
    // digits, so both are refused.
    if (end == v || *end != '\0' || errno != 0 || n < low || n > high) {
        error = std::string("bad ") + e->Name() + " " + name + " \"" + v + "\"";
        return false;
    }
    out = n;
    return true;
}

// Keeps the trailing slash so that resolve() can simply append: "maps/a.tmx" gives "maps/", and a
// bare "a.tmx" gives an empty folder.
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// An empty name stays empty, so a tileset image without a source does not end up pointing at the
// folder itself.
std::string resolve(const std::string& folder, const std::string& name) {
    return name.empty() || FileUtils::isAbsolutePath(name) ? name : folder + name;
}

// Typed as the editor marks them; anything else (color, file, object) stays text.
Value propertyValue(const XMLElement* p) {
    const char* raw = p->Attribute("value");
    // The value may sit in the attribute or, when that is absent, in the element's text; GetText()
    // is null for an element without text, hence the second check.
    std::string text = raw ? raw : (p->GetText() ? p->GetText() : "");
    std::string type = attr(p, "type", "string");
    char* end = nullptr;
    if (type == "int") {
        errno = 0;
        long v = std::strtol(text.c_str(), &end, 10);
        // The explicit range matters where long has 64 bits: "3000000000" parses there without an
        // errno but does not fit an int, so it falls through and stays text.
        if (!text.empty() && *end == '\0' && errno == 0 && v >= INT32_MIN && v <= INT32_MAX) {
            return Value(static_cast<int>(v));
        }
    } else if (type == "float") {
        double v = std::strtod(text.c_str(), &end);
        if (!text.empty() && *end == '\0') {
            return Value(v);
        }
    } else if (type == "bool") {
        if (text == "true" || text == "false") {
            return Value(text == "true");
        }
    }
    // Also reached by an int, float or bool whose text does not parse, so a malformed value is
    // kept as written instead of being lost.
    return Value(std::move(text));
}

// Reads a <properties> child of `e` (if any) into `out`.
void readProperties(const XMLElement* e, ValueMap& out) {
    for (const XMLElement* list = e->FirstChildElement("properties"); list != nullptr;
         list = list->NextSiblingElement("properties")) {
        for (const XMLElement* p = list->FirstChildElement("property"); p != nullptr;
             p = p->NextSiblingElement("property")) {
            const char* name = p->Attribute("name");
            if (name != nullptr) {
                // Assignment through the key means that the last of several properties with the
                // same name wins, and that a name already in `out` is overwritten.
                out[name] = propertyValue(p);
            }
        }
    }
}

// Shared by inline tilesets and .tsx roots. It leaves firstGid alone, since that number belongs to
// the map and has been set by readTileset.
bool readTilesetBody(const XMLElement* e, const std::string& folder, TMXTilesetInfo& set,
                     std::string& error) {
    set.name = attr(e, "name");
    long long tw = 0, th = 0, spacing = 0, margin = 0, count = 0, columns = 0;
    // The chain stops at the first bad attribute, so `error` describes that one. The numbers go
    // through wide locals first, and the limits make the later casts to int lossless.
    if (!intAttr(e, "tilewidth", 0, 1 << 16, tw, error) ||
        !intAttr(e, "tileheight", 0, 1 << 16, th, error) ||
        !intAttr(e, "spacing", 0, 1 << 16, spacing, error) ||
        !intAttr(e, "margin", 0, 1 << 16, margin, error) ||
        !intAttr(e, "tilecount", 0, INT32_MAX, count, error) ||
        !intAttr(e, "columns", 0, INT32_MAX, columns, error)) {
        return false;
    }
    set.tileSize = Size(static_cast<float>(tw), static_cast<float>(th));
    set.spacing = static_cast<int>(spacing);
    set.margin = static_cast<int>(margin);
    set.tileCount = static_cast<int>(count);
    set.columns = static_cast<int>(columns);
    if (const XMLElement* offset = e->FirstChildElement("tileoffset")) {
        set.tileOffset = Vec2(floatAttr(offset, "x", 0), floatAttr(offset, "y", 0));
    }
    if (const XMLElement* image = e->FirstChildElement("image")) {
        // `folder` is the map's folder for an inline set but the .tsx file's own folder for an
        // external one, so the image name is taken relative to the file that mentions it.
        set.sourceImage = resolve(folder, attr(image, "source"));
        set.imageSize = Size(floatAttr(image, "width", 0), floatAttr(image, "height", 0));
    }
    for (const XMLElement* tile = e->FirstChildElement("tile"); tile != nullptr;
         tile = tile->NextSiblingElement("tile")) {
        // -1 marks a missing id: intAttr leaves it untouched when the attribute is absent, and the
        // accepted range starts at 0, so the two cannot be confused.
        long long id = -1;
        if (!intAttr(tile, "id", 0, kTMXFlippedMask, id, error)) {
            return false;
        }
        if (id < 0) {
            continue;
        }
        ValueMap props;
        readProperties(tile, props);
        // Tiles without properties get no entry, which is what lets getPropertiesForGID answer
        // null for them.
        if (!props.empty()) {
            set.tileProperties[static_cast<uint32_t>(id)] = std::move(props);
        }
    }
    return true;
}

// An external .tsx that cannot be read leaves a set that still owns its ids, so the layers keep
// their meaning; only its pictures are missing.
void readExternalTileset(const std::string& path, TMXTilesetInfo& set) {
    std::string text = FileUtils::getInstance()->getStringFromFile(path);
    tinyxml2::XMLDocument doc;
    // Local on purpose: a failure here ends in a warning, and the caller's error string stays
    // empty so that the map goes on loading.
    std::string error;
    if (text.empty()) {
        error = "missing or empty";
    } else if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        error = doc.ErrorStr() ? doc.ErrorStr() : "XML error";
    } else if (doc.RootElement() == nullptr || !named(doc.RootElement(), "tileset")) {
        error = "root is not <tileset>";
    } else {
        // The result can be ignored because a failure also fills `error`, which is tested just
        // below.
        readTilesetBody(doc.RootElement(), folderOf(path), set, error);
    }
    if (!error.empty()) {
        ENGINE_LOGW(kTag, "%s: tileset not read, its tiles have no pictures (%s)", path.c_str(),
                    error.c_str());
    }
}

bool readTileset(const XMLElement* e, const std::string& folder, TMXTilesetInfo& set,
                 std::string& error) {
    long long firstGid = 1;
    // Ids start at 1 because 0 means an empty cell; a missing firstgid keeps the default of 1.
    if (!intAttr(e, "firstgid", 1, kTMXFlippedMask, firstGid, error)) {
        return false;
    }
    set.firstGid = static_cast<uint32_t>(firstGid);
    std::string source = attr(e, "source");
    // With a source, just firstgid is taken from the map's element; the remaining fields come from
    // the .tsx. The call returns true even if that file was unreadable.
    if (!source.empty()) {
        readExternalTileset(resolve(folder, source), set);
        return true;
    }
    return readTilesetBody(e, folder, set, error);
}

// Accepts decimal numbers separated by single commas, with blanks and line breaks around them. A
// trailing comma is tolerated, but "1,,2" and "1 2" are errors. Too many tiles fail here; too few
// are left for readLayer to notice.
bool parseCsv(const char* text, std::vector<uint32_t>& raw, size_t expected, std::string& error) {
    const char* p = text ? text : "";
    raw.reserve(expected);
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') {
            ++p;
        }
        if (*p == '\0') {
            break;
        }
        if (*p < '0' || *p > '9') {
            error = "bad CSV tile data";
            return false;
        }
        uint64_t v = 0;
        while (*p >= '0' && *p <= '9') {
            v = v * 10 + static_cast<uint64_t>(*p - '0');
            // Checked after each digit, so the 64-bit accumulator cannot overflow however long the
            // number is. The full 32-bit range has to be allowed, because the flip flags share the
            // value with the id.
            if (v > UINT32_MAX) {
                error = "tile id out of range in CSV data";
                return false;
            }
            ++p;
        }
        // Tested before the push, so a long list cannot grow the vector past the size the layer
        // declared.
        if (raw.size() == expected) {
            error = "more tiles than the layer holds";
            return false;
        }
        raw.push_back(static_cast<uint32_t>(v));
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') {
            ++p;
        }
        if (*p == ',') {
            ++p;
        } else if (*p != '\0') {
            error = "bad CSV tile data";
            return false;
        }
    }
    return true;
}

// Decodes the text, unpacks it if a compression is named, then joins each four bytes into one raw
// tile value.
bool parseBase64(const XMLElement* data, std::vector<uint32_t>& raw, size_t expected,
                 std::string& error) {
    std::vector<uint8_t> bytes;
    if (!Base64::decode(data->GetText() ? data->GetText() : "", bytes)) {
        error = "bad base64 tile data";
        return false;
    }
    std::string compression = attr(data, "compression");
    if (!compression.empty()) {
        if (compression != "zlib" && compression != "gzip") {
            error = "unsupported compression \"" + compression + "\"";
            return false;
        }
        std::vector<uint8_t> inflated;
        // A layer needs four bytes for each tile, so expected * 4 is the full unpacked size.
        if (!Zlib::inflate(bytes.data(), bytes.size(), expected * 4, inflated)) {
            error = "damaged " + compression + " tile data";
            return false;
        }
        bytes.swap(inflated);
    }
    // For a 10 by 10 layer 400 bytes fit: 401 fails the remainder test and 404 the size test,
    // while 396 passes here and is refused by the count check in readLayer.
    if (bytes.size() % 4 != 0 || bytes.size() / 4 > expected) {
        error = "tile data length " + std::to_string(bytes.size()) + " does not fit the layer";
        return false;
    }
    raw.resize(bytes.size() / 4);
    // The lowest byte comes first: 2C 01 00 00 becomes 0x0000012C, which is 300.
    for (size_t i = 0; i < raw.size(); ++i) {
        // Little-endian, whatever the machine.
        raw[i] = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 |
                 uint32_t(bytes[4 * i + 2]) << 16 | uint32_t(bytes[4 * i + 3]) << 24;
    }
    return true;
}

bool parseXmlTiles(const XMLElement* data, std::vector<uint32_t>& raw, size_t expected,
                   std::string& error) {
    raw.reserve(expected);
    for (const XMLElement* tile = data->FirstChildElement(); tile != nullptr;
         tile = tile->NextSiblingElement()) {
        if (named(tile, "chunk")) {
            error = "chunked (infinite) layer data is not supported";
            return false;
        }
        // Elements other than tiles are skipped and do not count towards the expected number.
        if (!named(tile, "tile")) {
            continue;
        }
        // A <tile> without a gid still takes up a cell, as the empty id 0; dropping it would shift
        // the tiles after it.
        long long gid = 0;
        if (!intAttr(tile, "gid", 0, UINT32_MAX, gid, error)) {
            return false;
        }
        if (raw.size() == expected) {
            error = "more tiles than the layer holds";
            return false;
        }
        raw.push_back(static_cast<uint32_t>(gid));
    }
    return true;
}

// What a layer inherits from the groups around it: offsets summed, opacities multiplied, and
// visibility true while no enclosing group is hidden.
struct GroupState {
    Vec2 offset;
    float opacity = 1.0f;
    bool visible = true;
};

bool readLayer(const XMLElement* e, const GroupState& group, TMXLayerInfo& layer,
               std::string& error) {
    layer.name = attr(e, "name");
    long long w = 0, h = 0;
    if (!intAttr(e, "width", 0, TMXMapInfo::kMaxTilesPerLayer, w, error) ||
        !intAttr(e, "height", 0, TMXMapInfo::kMaxTilesPerLayer, h, error)) {
        return false;
    }
    // Each side is at most 2^20, so the product is at most 2^40 and cannot overflow a long long.
    // The check has to come before the parsers reserve memory for that many tiles.
    if (w * h > TMXMapInfo::kMaxTilesPerLayer) {
        error = "layer \"" + layer.name + "\" is too large";
        return false;
    }
    layer.layerSize = Size(static_cast<float>(w), static_cast<float>(h));
    // Just the text "0" hides a layer; a missing attribute counts as visible.
    layer.visible = group.visible && attr(e, "visible", "1") != "0";
    float opacity = std::clamp(floatAttr(e, "opacity", 1.0f), 0.0f, 1.0f) * group.opacity;
    // Adding 0.5 rounds to the nearest step: a layer at 0.5 inside a group at 0.5 gives 0.25 * 255
    // + 0.5 = 64.25, stored as 64. Both factors lie in 0 to 1, so the result fits the byte.
    layer.opacity = static_cast<uint8_t>(opacity * 255.0f + 0.5f);
    layer.offset = group.offset + Vec2(floatAttr(e, "offsetx", 0), floatAttr(e, "offsety", 0));
    readProperties(e, layer.properties);

    const size_t expected = static_cast<size_t>(w * h);
    const XMLElement* data = e->FirstChildElement("data");
    if (data == nullptr) {
        error = "layer \"" + layer.name + "\" has no data";
        return false;
    }
    std::vector<uint32_t> raw;
    std::string encoding = attr(data, "encoding");
    bool ok = false;
    // No encoding attribute means the tiles are written as child elements.
    if (encoding.empty()) {
        ok = parseXmlTiles(data, raw, expected, error);
    } else if (encoding == "csv") {
        ok = parseCsv(data->GetText(), raw, expected, error);
    } else if (encoding == "base64") {
        ok = parseBase64(data, raw, expected, error);
    } else {
        error = "unknown encoding \"" + encoding + "\"";
    }
    if (!ok) {
        // The parsers do not know which layer they work on, so its name is put in front of their
        // message here.
        error = "layer \"" + layer.name + "\": " + error;
        return false;
    }
    // The parsers refuse surplus tiles but accept a shortage, so a truncated layer is caught at
    // this point.
    if (raw.size() != expected) {
        error = "layer \"" + layer.name + "\" holds " + std::to_string(raw.size()) +
                " tiles instead of " + std::to_string(expected);
        return false;
    }
    // gids and flags run in parallel: entry i of both describes the same cell, and both hold
    // exactly width times height entries. The id is therefore stored without flip bits.
    layer.gids.resize(expected);
    layer.flags.resize(expected);
    for (size_t i = 0; i < expected; ++i) {
        layer.gids[i] = raw[i] & kTMXFlippedMask;
        layer.flags[i] = raw[i] & kTMXFlippedAllFlags;
    }
    return true;
}

// Has no error path: missing or unparsable numbers take their defaults, so a damaged object does
// not fail the map.
void readObjectGroup(const XMLElement* e, const GroupState& group, TMXObjectGroupInfo& out) {
    out.name = attr(e, "name");
    out.visible = group.visible && attr(e, "visible", "1") != "0";
    out.opacity = static_cast<uint8_t>(
        std::clamp(floatAttr(e, "opacity", 1.0f), 0.0f, 1.0f) * group.opacity * 255.0f + 0.5f);
    out.offset = group.offset + Vec2(floatAttr(e, "offsetx", 0), floatAttr(e, "offsety", 0));
    readProperties(e, out.properties);
    for (const XMLElement* o = e->FirstChildElement("object"); o != nullptr;
         o = o->NextSiblingElement("object")) {
        ValueMap object;
        object["id"] = Value(o->IntAttribute("id", 0));
        object["name"] = Value(attr(o, "name"));
        // The object's kind is looked up under "type" first and under "class" when that attribute
        // is absent.
        object["type"] = Value(attr(o, o->Attribute("type") ? "type" : "class"));
        object["x"] = Value(floatAttr(o, "x", 0));
        object["y"] = Value(floatAttr(o, "y", 0));
        object["width"] = Value(floatAttr(o, "width", 0));
        object["height"] = Value(floatAttr(o, "height", 0));
        object["rotation"] = Value(floatAttr(o, "rotation", 0));
        object["visible"] = Value(attr(o, "visible", "1") != "0");
        // The key exists for tile objects alone, so its presence tells them from plain shapes. The
        // flip bits are masked off.
        if (o->Attribute("gid")) {
            object["gid"] =
                Value(static_cast<int>(o->UnsignedAttribute("gid", 0) & kTMXFlippedMask));
        }
        if (o->FirstChildElement("ellipse")) {
            object["ellipse"] = Value(true);
        }
        if (o->FirstChildElement("point")) {
            object["point"] = Value(true);
        }
        const XMLElement* shape = o->FirstChildElement("polygon");
        if (shape == nullptr) {
            shape = o->FirstChildElement("polyline");
        }
        if (shape != nullptr) {
            ValueVector points;
            std::string list = attr(shape, "points");
            const char* p = list.c_str();
            // Reads pairs such as "0,0 32,16". The first malformed pair ends the loop and the
            // points before it are kept, so "0,0 32,16 bad" still yields two points.
            while (*p != '\0') {
                char* end = nullptr;
                float x = std::strtof(p, &end);
                if (end == p || *end != ',') {
                    break;
                }
                p = end + 1;
                float y = std::strtof(p, &end);
                if (end == p) {
                    break;
                }
                p = end;
                points.push_back(Value(ValueMap{{"x", Value(x)}, {"y", Value(y)}}));
                while (*p == ' ') {
                    ++p;
                }
            }
            // The same list goes under a key naming the shape and under "points". This line has to
            // copy, since the next one moves the vector away.
            object[named(shape, "polygon") ? "polygonPoints" : "polylinePoints"] = Value(points);
            object["points"] = Value(std::move(points));
        }
        // Comes after the built-in keys, so a custom property called "x" or "name" replaces the
        // built-in value.
        readProperties(o, object);
        out.objects.push_back(Value(std::move(object)));
    }
}

}  // namespace

std::unique_ptr<TMXMapInfo> TMXMapInfo::create(const std::string& tmxFile) {
    auto info = std::make_unique<TMXMapInfo>();
    return info->initWithFile(tmxFile) ? std::move(info) : nullptr;
}

std::unique_ptr<TMXMapInfo> TMXMapInfo::createWithXML(const std::string& xml,
                                                      const std::string& resourcePath) {
    auto info = std::make_unique<TMXMapInfo>();
    return info->initWithXML(xml, resourcePath) ? std::move(info) : nullptr;
}

bool TMXMapInfo::initWithFile(const std::string& tmxFile) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(tmxFile);
    if (full.empty()) {
        ENGINE_LOGW(kTag, "%s: no such map", tmxFile.c_str());
        return false;
    }
    std::string xml = FileUtils::getInstance()->getStringFromFile(full);
    // Set before parsing because initWithXML uses it in its log line. It keeps the name as asked
    // for, while the resource folder comes from the full path.
    fileName_ = tmxFile;
    return initWithXML(xml, folderOf(full));
}

bool TMXMapInfo::initWithXML(const std::string& xml, const std::string& resourcePath) {
    resourcePath_ = resourcePath;
    // resolve() joins folder and name without adding a separator, so the slash has to be there
    // already.
    if (!resourcePath_.empty() && resourcePath_.back() != '/') {
        resourcePath_ += '/';
    }
    const std::string source = fileName_.empty() ? "map" : fileName_;
    // An object may be initialised again; without this the new map's contents would be added to
    // the old ones. Pointers from earlier lookups become invalid.
    layers_.clear();
    tilesets_.clear();
    objectGroups_.clear();
    properties_.clear();

    std::string error;
    // The document owns the elements, so `map` and its children are valid only inside this call;
    // the readers copy what they keep.
    tinyxml2::XMLDocument doc;
    const XMLElement* map = nullptr;
    if (xml.empty()) {
        error = "empty";
    } else if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        error = doc.ErrorStr() ? doc.ErrorStr() : "XML error";
    } else if ((map = doc.RootElement()) == nullptr || !named(map, "map")) {
        error = "root is not <map>";
    }
    if (error.empty()) {
        readMap(map, error);
    }
    if (!error.empty()) {
        ENGINE_LOGW(kTag, "%s: map not read (%s)", source.c_str(), error.c_str());
        // The error may come after some elements were stored, so the partly filled lists are
        // emptied again.
        layers_.clear();
        tilesets_.clear();
        objectGroups_.clear();
        return false;
    }
    return true;
}

void TMXMapInfo::readMap(const tinyxml2::XMLElement* map, std::string& error) {
    const std::string orientation = attr(map, "orientation", "orthogonal");
    if (orientation == "orthogonal") {
        orientation_ = TMXOrientation::ORTHO;
    } else if (orientation == "isometric") {
        orientation_ = TMXOrientation::ISO;
    } else if (orientation == "staggered") {
        orientation_ = TMXOrientation::STAGGERED;
    } else if (orientation == "hexagonal") {
        orientation_ = TMXOrientation::HEX;
    } else {
        error = "unknown orientation \"" + orientation + "\"";
        return;
    }
    if (attr(map, "infinite", "0") != "0") {
        error = "infinite maps are not supported";
        return;
    }
    long long w = 0, h = 0, tw = 0, th = 0, side = 0;
    if (!intAttr(map, "width", 0, kMaxTilesPerLayer, w, error) ||
        !intAttr(map, "height", 0, kMaxTilesPerLayer, h, error) ||
        !intAttr(map, "tilewidth", 1, 1 << 16, tw, error) ||
        !intAttr(map, "tileheight", 1, 1 << 16, th, error) ||
        !intAttr(map, "hexsidelength", 0, 1 << 16, side, error)) {
        return;
    }
    if (w * h > kMaxTilesPerLayer) {
        error = "map is too large";
        return;
    }
    // intAttr refuses a written 0, but a missing attribute passes and leaves the local at 0, which
    // this catches.
    if (tw == 0 || th == 0) {
        error = "map has no tile size";
        return;
    }
    mapSize_ = Size(static_cast<float>(w), static_cast<float>(h));
    tileSize_ = Size(static_cast<float>(tw), static_cast<float>(th));
    hexSideLength_ = static_cast<int>(side);
    renderOrder_ = attr(map, "renderorder", "right-down");
    staggerAxis_ = attr(map, "staggeraxis");
    staggerIndex_ = attr(map, "staggerindex");
    // The properties and the header fields are stored once the header has passed its checks,
    // before the children are read.
    readProperties(map, properties_);
    readChildren(map, Vec2(), 1.0f, true, error);
    if (error.empty()) {
        // findForGID stops at the first set whose firstGid is above the id, so it needs rising
        // order. Sets with equal firstGid keep their file order.
        std::stable_sort(tilesets_.begin(), tilesets_.end(),
                         [](const TMXTilesetInfo& a, const TMXTilesetInfo& b) {
                             return a.firstGid < b.firstGid;
                         });
    }
}

// Group layers nest; the XML reader's own depth limit bounds the recursion.
void TMXMapInfo::readChildren(const tinyxml2::XMLElement* parent, Vec2 offset, float opacity,
                              bool visible, std::string& error) {
    GroupState group{offset, opacity, visible};
    // The error test also ends the outer loops when a nested group fails, so the first message is
    // the one reported.
    for (const XMLElement* e = parent->FirstChildElement(); e != nullptr && error.empty();
         e = e->NextSiblingElement()) {
        if (named(e, "tileset")) {
            TMXTilesetInfo set;
            if (readTileset(e, resourcePath_, set, error)) {
                tilesets_.push_back(std::move(set));
            }
        } else if (named(e, "layer")) {
            TMXLayerInfo layer;
            if (readLayer(e, group, layer, error)) {
                layers_.push_back(std::move(layer));
            }
        } else if (named(e, "objectgroup")) {
            TMXObjectGroupInfo objects;
            readObjectGroup(e, group, objects);
            objectGroups_.push_back(std::move(objects));
        } else if (named(e, "group")) {
            // Offsets add up and opacities multiply on the way down: a group at (5, 5) inside one
            // at (10, 0) passes (15, 5) to its layers. The layers go into the same flat list as
            // the others.
            readChildren(e, offset + Vec2(floatAttr(e, "offsetx", 0), floatAttr(e, "offsety", 0)),
                         opacity * std::clamp(floatAttr(e, "opacity", 1.0f), 0.0f, 1.0f),
                         visible && attr(e, "visible", "1") != "0", error);
        }
    }
}

// Names need not be unique; the first match in file order wins. The pointer leads into layers_, so
// it lasts until the map is initialised again or destroyed.
const TMXLayerInfo* TMXMapInfo::getLayer(const std::string& name) const {
    for (const TMXLayerInfo& layer : layers_) {
        if (layer.name == name) {
            return &layer;
        }
    }
    return nullptr;
}

const TMXTilesetInfo* TMXMapInfo::getTilesetForGID(uint32_t gid) const {
    return TMXTilesetInfo::findForGID(tilesets_, gid);
}

const ValueMap* TMXMapInfo::getPropertiesForGID(uint32_t gid) const {
    const TMXTilesetInfo* set = getTilesetForGID(gid);
    if (set == nullptr) {
        return nullptr;
    }
    // Properties are keyed by the id within the set: global id 105 in a set starting at 101 is
    // looked up as 4. The owner's firstGid is not above the masked id, so the subtraction cannot
    // wrap.
    auto it = set->tileProperties.find((gid & kTMXFlippedMask) - set->firstGid);
    return it == set->tileProperties.end() ? nullptr : &it->second;
}

const TMXObjectGroupInfo* TMXMapInfo::getObjectGroup(const std::string& name) const {
    for (const TMXObjectGroupInfo& group : objectGroups_) {
        if (group.name == name) {
            return &group;
        }
    }
    return nullptr;
}

}  // namespace engine
