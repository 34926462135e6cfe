#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

class ZTBase;

// One cell of a scroll layer's row or column: a framework node and the room it takes along the
// row or column (unscaled). The item keeps its node alive; the layer's scene graph shows it.
class ZTScrollItem : public engine::Ref {
public:
    static ZTScrollItem* create(ZTBase* base, float width, float height);
    // One item per picture: a sprite of the file (premultiplied) with tag = its index, placed at
    // (x, y), scaled by `scale`, as large as the scaled picture. A file that does not load is
    // left out (one log line).
    static std::vector<ZTScrollItem*> create(const std::vector<std::string>& files, float x,
                                             float y, float scale);

    ZTBase* getContentBase() const { return base_; }
    engine::Node* getContentNode() const;
    float getWidth() const { return width_; }
    float getHeight() const { return height_; }
    void setWidth(float width) { width_ = width; }
    void setHeight(float height) { height_ = height; }

private:
    friend class engine::Creator;
    ZTScrollItem() = default;
    ~ZTScrollItem() override;

    ZTBase* base_ = nullptr;
    // Kept alive with the item, so an item never points at a node that is gone.
    engine::RefPtr<engine::Node> node_;
    float width_ = 0;
    float height_ = 0;
};
