/*
 * Reads texture-packer text line by line and builds pages and regions with finished texture
 * coordinates. parse keeps track of the open page and the open region: a blank line closes both, a
 * name opens the next one, and "key: values" lines fill whichever they belong to. Coordinates are
 * worked out in a second step, since they are fractions of a page size that the loaded texture may
 * still change. createFromFile reads the text, derives the folder and hands both to parse. All
 * atlases share one texture loader, so a custom one has to be set before parsing.
 */
#include "engine/skeleton/Atlas.h"

#include <cstdlib>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine::skeleton {

namespace {

const char* const kLogTag = "Skeleton";

Atlas::TextureLoader& textureLoader() {
    // Built on first use, so it can be set even during static initialisation.
    static Atlas::TextureLoader loader;
    return loader;
}

std::string trim(const std::string& s) {
    // The \r is there for files with Windows line ends. A line of nothing but blanks trims to
    // empty and so ends a page in parse.
    size_t begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos) {
        return "";
    }
    size_t end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

// "key: a, b" -> key and its comma-separated values; false for a line without a colon.
bool splitEntry(const std::string& line, std::string* key, std::vector<std::string>* values) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    *key = trim(line.substr(0, colon));
    values->clear();
    std::stringstream rest(line.substr(colon + 1));
    std::string item;
    // "xy: 2, 4" gives the key xy and the values 2 and 4. With nothing after the colon the list
    // stays empty, which is why callers test for that.
    while (std::getline(rest, item, ',')) {
        values->push_back(trim(item));
    }
    return true;
}

// Numbers of an entry; false when there are fewer than `count` or one does not parse.
bool numbers(const std::vector<std::string>& values, size_t count, float* out) {
    if (values.size() < count) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        const char* text = values[i].c_str();
        char* end = nullptr;
        double value = std::strtod(text, &end);
        // The range test is negated so that NaN, which fails every comparison, is refused too. The
        // bounds also keep the later casts to int within range.
        if (end == text || !(value > -1e9 && value < 1e9)) {
            return false;
        }
        out[i] = float(value);
    }
    return true;
}

bool isIndented(const std::string& line) {
    // Needs the raw line: trim removes the very blanks that tell a region's entries from a page's.
    return !line.empty() && (line[0] == ' ' || line[0] == '\t');
}

void finishRegion(AtlasRegion* region) {
    AtlasPage* page = region->page;
    // A page of unknown size divides by 1 instead of 0.
    float pw = page->width > 0 ? float(page->width) : 1;
    float ph = page->height > 0 ? float(page->height) : 1;
    // A rotated region of 30 by 10 covers 10 by 30 on the page; at x 0 on a page 100 wide, u2
    // comes out as 0.1.
    float packedW = float(region->rotate ? region->height : region->width);
    float packedH = float(region->rotate ? region->width : region->height);
    region->u = float(region->x) / pw;
    region->v = float(region->y) / ph;
    region->u2 = (float(region->x) + packedW) / pw;
    region->v2 = (float(region->y) + packedH) / ph;
}

}  // namespace

void Atlas::setTextureLoader(TextureLoader loader) {
    textureLoader() = std::move(loader);
}

Texture2D* Atlas::loadTexture(const std::string& path) {
    // Setting an empty loader brings back the texture cache.
    if (textureLoader()) {
        return textureLoader()(path);
    }
    return TextureCache::getInstance().addImage(path);
}

std::unique_ptr<Atlas> Atlas::parse(const std::string& text, const std::string& directory,
                                    std::string* error) {
    auto fail = [error](const std::string& why, int line) -> std::unique_ptr<Atlas> {
        if (error != nullptr) {
            *error = why + " (line " + std::to_string(line) + ")";
        }
        return nullptr;
    };
    // make_unique cannot reach the private constructor.
    std::unique_ptr<Atlas> atlas(new Atlas());
    std::stringstream in(text);
    std::string raw;
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    int lineNumber = 0;
    std::string key;
    std::vector<std::string> values;
    float n[4];
    auto closeRegion = [&]() {
        if (region != nullptr) {
            // Without an "orig" line the picture counts as untrimmed, so its original size is the
            // packed one.
            if (region->originalWidth == 0 && region->originalHeight == 0) {
                region->originalWidth = float(region->width);
                region->originalHeight = float(region->height);
            }
            region = nullptr;
        }
    };
    while (std::getline(in, raw)) {
        ++lineNumber;
        std::string line = trim(raw);
        if (line.empty()) {
            closeRegion();
            page = nullptr;  // a blank line ends the page
            continue;
        }
        if (page == nullptr) {
            auto newPage = std::make_unique<AtlasPage>();
            // The first line after a blank is the image name, taken before any split at a colon.
            newPage->name = line;
            newPage->imagePath = directory.empty() ? line : directory + "/" + line;
            // page and region point at heap objects, so they stay good while the owning vectors
            // grow.
            page = newPage.get();
            atlas->pages_.push_back(std::move(newPage));
            continue;
        }
        bool entry = splitEntry(line, &key, &values);
        if (!entry) {
            closeRegion();
            auto newRegion = std::make_unique<AtlasRegion>();
            newRegion->name = line;
            newRegion->page = page;
            region = newRegion.get();
            atlas->regions_.push_back(std::move(newRegion));
            continue;
        }
        if (region == nullptr || !isIndented(raw)) {
            // page entries
            if (region != nullptr) {
                closeRegion();
            }
            // A bad page size is passed over, while a bad region size fails the parse; a loaded
            // texture replaces the page size anyway.
            if (key == "size" && numbers(values, 2, n)) {
                page->width = int(n[0]);
                page->height = int(n[1]);
            } else if (key == "format" && !values.empty()) {
                page->format = values[0];
            } else if (key == "filter" && !values.empty()) {
                page->linearFilter = values[0] != "Nearest";
            } else if (key == "repeat" && !values.empty()) {
                // "xy" turns on both directions; "none" contains neither letter and turns on
                // neither.
                page->repeatX = values[0].find('x') != std::string::npos;
                page->repeatY = values[0].find('y') != std::string::npos;
            }
            continue;
        }
        if (key == "rotate") {
            region->rotate = !values.empty() && values[0] == "true";
        } else if (key == "xy") {
            if (!numbers(values, 2, n)) {
                return fail("bad xy of " + region->name, lineNumber);
            }
            region->x = int(n[0]);
            region->y = int(n[1]);
        } else if (key == "size") {
            if (!numbers(values, 2, n) || n[0] < 0 || n[1] < 0) {
                return fail("bad size of " + region->name, lineNumber);
            }
            region->width = int(n[0]);
            region->height = int(n[1]);
        } else if (key == "orig") {
            if (!numbers(values, 2, n)) {
                return fail("bad orig of " + region->name, lineNumber);
            }
            region->originalWidth = n[0];
            region->originalHeight = n[1];
        } else if (key == "offset") {
            if (!numbers(values, 2, n)) {
                return fail("bad offset of " + region->name, lineNumber);
            }
            region->offsetX = n[0];
            region->offsetY = n[1];
        } else if (key == "index") {
            region->index = numbers(values, 1, n) ? int(n[0]) : -1;
        }
    }
    // The text may end without a blank line, and the last region still needs its original size
    // settled.
    closeRegion();
    if (atlas->pages_.empty()) {
        return fail("no page", lineNumber);
    }
    for (auto& p : atlas->pages_) {
        Texture2D* texture = loadTexture(p->imagePath);
        if (texture == nullptr) {
            // A missing picture does not fail the atlas; the page keeps the size from its "size"
            // line.
            ENGINE_LOGW(kLogTag, "atlas page %s has no picture", p->imagePath.c_str());
        } else {
            p->texture = texture;
            // The texture's real size wins over the text and must be in place before finishRegion
            // divides by it.
            p->width = texture->getPixelsWide();
            p->height = texture->getPixelsHigh();
            if (p->linearFilter) {
                texture->setAntiAliasTexParameters();
            } else {
                texture->setAliasTexParameters();
            }
        }
    }
    for (auto& r : atlas->regions_) {
        finishRegion(r.get());
    }
    return atlas;
}

std::unique_ptr<Atlas> Atlas::createFromFile(const std::string& file, std::string* error) {
    std::string text = FileUtils::getInstance()->getStringFromFile(file);
    // An empty file cannot be told from an unreadable one here, so both fail.
    if (text.empty()) {
        if (error != nullptr) {
            *error = "cannot read " + file;
        }
        return nullptr;
    }
    size_t slash = file.find_last_of('/');
    // For "ui/hero.atlas" this is "ui", and a page named hero.png is then loaded from
    // "ui/hero.png".
    std::string directory = slash == std::string::npos ? "" : file.substr(0, slash);
    return parse(text, directory, error);
}

const AtlasRegion* Atlas::findRegion(const std::string& name) const {
    for (const auto& region : regions_) {
        // When names repeat, the first in file order wins; the index is not looked at. The atlas
        // owns the result, so the pointer must not outlive it.
        if (region->name == name) {
            return region.get();
        }
    }
    return nullptr;
}

}  // namespace engine::skeleton
