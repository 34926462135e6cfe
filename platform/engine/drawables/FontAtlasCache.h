#pragma once

#include <string>
#include <vector>

namespace engine {

class FontAtlas;

// Shares glyph atlases between labels: one per font file, size and outline width, all atlases of
// one file filling the same texture pages. Also knows which files make the system font, so every
// label finds the same ones.
class FontAtlasCache {
public:
    // The atlas of a font file (resolved on the search paths); null (one log line) when the file
    // cannot be loaded. Glyphs the font lacks (ideographs in a Latin font) come from the system
    // fallback fonts. The cache keeps a reference; callers retain what they keep.
    static FontAtlas* getFontAtlasTTF(const std::string& fontFile, float fontSize, int outlineSize);
    // The system font (a font shipped under fonts/ or the platform's sans-serif).
    static FontAtlas* getFontAtlasSystem(float fontSize, int outlineSize);
    // Drops every atlas no label uses any more.
    static void purgeUnused();
    static void purge();

    // The font file used for system-font labels; empty when none exists on this machine.
    static std::string getSystemFontPath();
    // Fonts tried, in order, for glyphs the chosen font lacks.
    static std::vector<std::string> getFallbackFontPaths();
};

}  // namespace engine
