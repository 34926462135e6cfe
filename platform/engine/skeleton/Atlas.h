#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/renderer/Texture2D.h"

namespace engine::skeleton {

struct AtlasRegion;

// One picture of an atlas: the page image and how it is sampled.
struct AtlasPage {
    std::string name;       // image file as the atlas names it
    std::string imagePath;  // resolved against the atlas file's folder
    std::string format = "RGBA8888";
    bool linearFilter = true;
    bool repeatX = false;
    bool repeatY = false;
    int width = 0;  // pixels, from the texture (or the page's "size" line without one)
    int height = 0;
    RefPtr<Texture2D> texture;
};

// A rectangle of a page. Sizes are pixels; u, v are the texture coordinates of the top-left
// corner and u2, v2 of the bottom-right one as packed (a rotated region is stored turned 90
// degrees clockwise on the page).
struct AtlasRegion {
    std::string name;
    AtlasPage* page = nullptr;
    int x = 0;
    int y = 0;
    int width = 0;  // as drawn (before packing rotation)
    int height = 0;
    float originalWidth = 0;  // untrimmed size; a negative height flips the picture vertically
    float originalHeight = 0;
    float offsetX = 0;  // trim offset from the bottom-left of the untrimmed picture
    float offsetY = 0;
    bool rotate = false;
    int index = -1;
    float u = 0;
    float v = 0;
    float u2 = 0;
    float v2 = 0;
};

// The texture-packer text format: pages separated by blank lines, each with its image name,
// "format", "filter" and "repeat" lines, then its regions with indented "rotate", "xy", "size",
// "orig", "offset" and "index" lines.
class Atlas {
public:
    // Turns a page image path into a texture (null when it cannot be loaded). The default asks
    // the texture cache; whoever registers textures under made-up names installs another.
    using TextureLoader = std::function<Texture2D*(const std::string& path)>;
    static void setTextureLoader(TextureLoader loader);
    static Texture2D* loadTexture(const std::string& path);

    // Null, with the reason in `error`, for text that is not an atlas. `directory` is prefixed
    // to page image names ("" for none).
    static std::unique_ptr<Atlas> parse(const std::string& text, const std::string& directory,
                                        std::string* error = nullptr);
    // Reads the file through the file utilities; pages resolve against its folder.
    static std::unique_ptr<Atlas> createFromFile(const std::string& file,
                                                 std::string* error = nullptr);

    const AtlasRegion* findRegion(const std::string& name) const;
    const std::vector<std::unique_ptr<AtlasPage>>& getPages() const { return pages_; }
    const std::vector<std::unique_ptr<AtlasRegion>>& getRegions() const { return regions_; }

private:
    Atlas() = default;

    std::vector<std::unique_ptr<AtlasPage>> pages_;
    std::vector<std::unique_ptr<AtlasRegion>> regions_;
};

}  // namespace engine::skeleton
