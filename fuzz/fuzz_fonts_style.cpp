// Feeds arbitrary bytes to the text style reader as the style file: every style the game names is
// looked up and built into a label (outline, shadow, font file and sizes straight from the input),
// and the label is drawn. Labels must come whatever the file says, and the bounded JSON reader
// must refuse what is too deep or too large.
#include <cstddef>
#include <cstdint>
#include <string>

#include <rapidjson/document.h>

#include "FuzzWorld.h"
#include "config/FontsSingle.h"
#include "engine/data/JsonReader.h"
#include "engine/drawables/Label.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::World& world = fuzz::world();
    const std::string text(reinterpret_cast<const char*>(data), size);

    rapidjson::Document document;
    std::string error;
    engine::parseJson(document, text.data(), text.size(), engine::JsonLimits::styles(), &error);

    FontsSingle fonts(text);
    static const char* const kStyles[] = {
        "defaultCssStyle", "fonts_css1",         "fonts_css2",         "fonts_css3",
        "fonts_css4",      "fonts_css_effect_1", "fonts_css_effect_6", "x",
    };
    for (const char* style : kStyles) {
        _fontsConfig config;
        fonts.getFontsConfig(style, config);
        if (engine::Label* label = fonts.initLabelFromCssStyle(style, "Crumb 12", 0)) {
            world.scene->addChild(label);
        }
    }
    world.step(1);
    world.clear();
    return 0;
}
