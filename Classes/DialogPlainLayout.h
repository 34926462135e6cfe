#pragma once

#include <string>

#include "config/ZTLayerJsonEx.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

class ZTButton;
class ZTSprite;

// A dialog layout made in code for when a dialog's layout file cannot be loaded: a full-screen
// layer with one panel in the middle and named elements on it, found by name like the elements
// of a loaded file, so the dialog wires it the same way. Each element shows its picture when that
// loads, else a plain coloured shape with a caption: the player can always go on. It has no
// timelines, so playing an animation on it does nothing.
class DialogPlainLayout : public ZTLayerJsonEx {
public:
    static constexpr float kWidth = 768;
    static constexpr float kHeight = 1363;

    // `panelFile` is tried first; without it the panel is a rectangle of `fill`.
    static DialogPlainLayout* create(const char* panelFile, const engine::Size& panelSize,
                                     const engine::Color3B& fill);

    ZTSprite* getPanel() const { return panel_; }
    // Elements at `center` in the panel's space (as in the layout files).
    ZTButton* addButton(const char* name, const char* file, const char* caption,
                        const engine::Vec2& center, const engine::Size& size);
    ZTSprite* addSprite(const char* name, const char* file, const engine::Vec2& center,
                        const engine::Size& size);
    // A label of a text style of the style file (the system font when the style is missing).
    engine::Label* addLabel(const char* name, const char* style, const char* text,
                            const engine::Vec2& center);

protected:
    friend class engine::Creator;
    DialogPlainLayout() = default;
    bool initPanel(const char* panelFile, const engine::Size& panelSize,
                   const engine::Color3B& fill);
    // Fills an element that has no picture.
    static void addFill(engine::Node* node, const engine::Color3B& color);

    ZTSprite* panel_ = nullptr;  // a child
    engine::Color3B fill_;
};
