#pragma once

#include <string>

#include "zt/ZTLayer.h"

// The page indicator of a scroll layer: a row of dots, the current one drawn with the selected
// picture. Anchored at its centre, and the anchor counts for its position.
class ZTTrackBar : public ZTLayer {
public:
    // Tag of the selected-dot sprite; the dots carry their index.
    static constexpr int kSelectedTag = -1;

    static ZTTrackBar* create();
    bool init() override;

    // Pictures, scale and the gap between dots; takes effect at the next setCount.
    void setSpriteFile(const std::string& normalFile, const std::string& selectedFile, float scale,
                       float spacing);
    // Rebuilds n dots and selects the first; n <= 0 is ignored.
    void setCount(int n);
    // Ignored outside 0..count - 1.
    void setSelectIndex(int index);
    int getCount() const { return count_; }
    // -1 until a dot is selected.
    int getSelectedIndex() const { return selectedIndex_; }

protected:
    friend class engine::Creator;
    ZTTrackBar() = default;
    void rebuild();
    engine::Node* dotAt(int index) const;

    std::string normalFile_;
    std::string selectedFile_;
    float scale_ = 1;
    float spacing_ = 0;
    int count_ = 0;
    int selectedIndex_ = -1;
    float dotStep_ = 0;                       // dot width plus spacing
    engine::Node* selectedSprite_ = nullptr;  // a child
};
