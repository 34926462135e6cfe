#include "engine/drawables/FontAtlasCache.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/drawables/FontAtlas.h"
#include "engine/drawables/FontFreeType.h"

namespace engine {

namespace {

constexpr const char* kTag = "FontAtlasCache";

// First readable one wins. A font shipped with the game comes first so every device looks alike.
const char* const kShippedSystemFonts[] = {"fonts/system.ttf", "fonts/DejaVuSans.ttf"};
const char* const kSystemFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
    "/system/fonts/Roboto-Regular.ttf",
    "/system/fonts/DroidSans.ttf",
};

const char* const kFallbackFonts[] = {
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/system/fonts/NotoSansCJK-Regular.ttc",
    "/system/fonts/DroidSansFallback.ttf",
};

// "" when the file is not there.
std::string resolvePath(const std::string& file) {
    return file.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(file);
}

bool readable(const std::string& path) {
    return !resolvePath(path).empty();
}

// Never destroyed: atlases hold textures whose device may be gone by the time statics die.
std::unordered_map<std::string, RefPtr<FontAtlas>>& atlases() {
    static auto* map = new std::unordered_map<std::string, RefPtr<FontAtlas>>();
    return *map;
}

std::string keyOf(const std::string& path, float size, int outline) {
    return path + "|" + std::to_string(std::lround(size * 100)) + "|" + std::to_string(outline);
}

FontAtlas* atlasFor(const std::string& path, float fontSize, int outlineSize) {
    const std::string key = keyOf(path, fontSize, outlineSize);
    auto it = atlases().find(key);
    if (it != atlases().end()) {
        return it->second.get();
    }
    RefPtr<FontFreeType> font = FontFreeType::create(path, fontSize, outlineSize);
    if (!font) {
        return nullptr;
    }
    // Every size of one font fills the same pages, so its labels batch together.
    FontAtlas* sibling = nullptr;
    const std::string prefix = path + "|";
    for (const auto& entry : atlases()) {
        if (entry.first.compare(0, prefix.size(), prefix) == 0) {
            sibling = entry.second.get();
            break;
        }
    }
    FontAtlas* atlas = FontAtlas::create({font}, sibling);
    atlas->setFallbackFontPaths(FontAtlasCache::getFallbackFontPaths());
    atlases()[key] = atlas;
    return atlas;
}

}  // namespace

std::string FontAtlasCache::getSystemFontPath() {
    for (const char* name : kShippedSystemFonts) {
        const std::string shipped = resolvePath(name);
        if (!shipped.empty()) {
            return shipped;
        }
    }
    for (const char* path : kSystemFonts) {
        if (readable(path)) {
            return path;
        }
    }
    return {};
}

std::vector<std::string> FontAtlasCache::getFallbackFontPaths() {
    std::vector<std::string> paths;
    for (const char* path : kFallbackFonts) {
        if (readable(path)) {
            paths.emplace_back(path);
        }
    }
    return paths;
}

FontAtlas* FontAtlasCache::getFontAtlasTTF(const std::string& fontFile, float fontSize,
                                           int outlineSize) {
    const std::string path = resolvePath(fontFile);
    if (!readable(path)) {
        ENGINE_LOGE(kTag, "font file %s not found", fontFile.c_str());
        return nullptr;
    }
    return atlasFor(path, fontSize, outlineSize);
}

FontAtlas* FontAtlasCache::getFontAtlasSystem(float fontSize, int outlineSize) {
    const std::string path = getSystemFontPath();
    if (path.empty()) {
        ENGINE_LOGE(kTag, "no system font on this machine");
        return nullptr;
    }
    return atlasFor(path, fontSize, outlineSize);
}

void FontAtlasCache::purgeUnused() {
    // Atlases of one font go together: glyphs of a dropped size would stay on pages a used size
    // still holds, and the size made again would render them anew, so the pages would grow with
    // every drop.
    auto& map = atlases();
    auto used = [](const RefPtr<FontAtlas>& atlas) { return atlas->getReferenceCount() > 1; };
    std::vector<const FontAtlas*> kept;
    for (const auto& entry : map) {
        if (used(entry.second)) {
            kept.push_back(entry.second.get());
        }
    }
    for (auto it = map.begin(); it != map.end();) {
        const FontAtlas& atlas = *it->second;
        const bool shared = std::any_of(kept.begin(), kept.end(), [&](const FontAtlas* k) {
            return k->sharesPagesWith(atlas);
        });
        it = shared ? std::next(it) : map.erase(it);
    }
}

void FontAtlasCache::purge() {
    atlases().clear();
}

}  // namespace engine
