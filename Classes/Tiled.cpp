#include "Tiled.h"

#include "GridAttribute.h"

Tiled* Tiled::create(const CellCoord& cell) {
    auto* tiled = new Tiled();
    tiled->attribute_ = GridAttribute::create();
    tiled->attribute_->retain();
    tiled->position_ = cell;
    tiled->autorelease();
    return tiled;
}

Tiled::~Tiled() {
    releaseGridAttribute();
}

void Tiled::releaseGridAttribute() {
    if (attribute_ != nullptr) {
        attribute_->release();
        attribute_ = nullptr;
    }
}
