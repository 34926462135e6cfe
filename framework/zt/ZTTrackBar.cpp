/*
 * Lays out a row of equal dots and marks one by hiding it and showing a second picture in its
 * place. setSpriteFile only stores settings; setCount then rebuilds the children from them and
 * selects dot 0, so the pictures have to be set first. Dots are found again by tag, which is their
 * index, and dotStep_ turns an index into an x position for both the dots and the marker.
 */
#include "zt/ZTTrackBar.h"

#include "engine/base/Log.h"
#include "engine/drawables/Sprite.h"

namespace {

const char* const kLogTag = "ZTUtils";

}  // namespace

ZTTrackBar* ZTTrackBar::create() {
    return engine::create<ZTTrackBar>();
}

bool ZTTrackBar::init() {
    if (!ZTLayer::init()) {
        return false;
    }
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    setContentSize(engine::Size(0, 0));
    return true;
}

void ZTTrackBar::setSpriteFile(const std::string& normalFile, const std::string& selectedFile,
                               float scale, float spacing) {
    normalFile_ = normalFile;
    selectedFile_ = selectedFile;
    scale_ = scale;
    spacing_ = spacing;
}

void ZTTrackBar::setCount(int n) {
    if (n <= 0) {
        return;
    }
    count_ = n;
    rebuild();
    setSelectIndex(0);
}

void ZTTrackBar::rebuild() {
    removeAllChildrenWithCleanup(true);
    // An earlier marker went with the removed children, so its pointer is dropped too; index -1
    // keeps the next setSelectIndex from looking for an old dot.
    selectedSprite_ = nullptr;
    selectedIndex_ = -1;
    dotStep_ = 0;
    if (count_ <= 0 || normalFile_.empty()) {
        return;
    }
    engine::Sprite* selected =
        selectedFile_.empty() ? nullptr : engine::Sprite::create(selectedFile_);
    if (selected == nullptr) {
        ENGINE_LOGD(kLogTag, "%s: %s", "ZTTrackBar", "no selected picture; dots only");
    }
    // The selected picture sizes the row; without one, the dot picture does.
    engine::Sprite* sizer = selected != nullptr ? selected : engine::Sprite::create(normalFile_);
    if (sizer == nullptr) {
        ENGINE_LOGD(kLogTag, "%s: %s %s", "ZTTrackBar", "cannot load", normalFile_.c_str());
        return;
    }
    sizer->setScale(scale_);
    sizer->setAnchorPoint(engine::Vec2::ZERO);
    // Read after setScale, so the box carries the scaled size.
    const engine::Size box = sizer->getBoundingBox().size;
    if (selected != nullptr) {
        selected->setVisible(false);
        addChild(selected, 1, kSelectedTag);
        selectedSprite_ = selected;
    }
    // For 3 dots 10 wide with spacing 4 the step is 14 and the row is 3 * 10 + 2 * 4 = 38 wide; no
    // gap follows the last dot.
    dotStep_ = box.width + spacing_;
    setContentSize(engine::Size(
        static_cast<float>(count_) * box.width + static_cast<float>(count_ - 1) * spacing_,
        box.height));
    for (int i = 0; i < count_; ++i) {
        engine::Sprite* dot = engine::Sprite::create(normalFile_);
        if (dot == nullptr) {
            ENGINE_LOGD(kLogTag, "%s: %s %s", "ZTTrackBar", "cannot load", normalFile_.c_str());
            return;
        }
        dot->setScale(scale_);
        dot->setAnchorPoint(engine::Vec2::ZERO);
        dot->setPosition(static_cast<float>(i) * dotStep_, 0);
        addChild(dot, 0, i);
    }
}

void ZTTrackBar::setSelectIndex(int index) {
    if (index < 0 || index >= count_) {
        return;
    }
    if (selectedSprite_ != nullptr) {
        // The old dot is shown before the new one is hidden, so selecting the current index again
        // still ends with its dot hidden.
        if (engine::Node* old = dotAt(selectedIndex_)) {
            old->setVisible(true);
        }
        selectedSprite_->setPosition(static_cast<float>(index) * dotStep_, 0);
        selectedSprite_->setVisible(true);
        // The selected picture stands in for the dot.
        if (engine::Node* dot = dotAt(index)) {
            dot->setVisible(false);
        }
    }
    selectedIndex_ = index;
}

engine::Node* ZTTrackBar::dotAt(int index) const {
    if (index < 0) {
        return nullptr;
    }
    for (engine::Node* child : getChildren()) {
        if (child != selectedSprite_ && child->getTag() == index) {
            return child;
        }
    }
    return nullptr;
}
