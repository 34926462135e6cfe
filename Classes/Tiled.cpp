/*
 * Creates board cells, each holding an attribute that can be dropped before the cell itself.
 */
#include "Tiled.h"

#include "GridAttribute.h"

Tiled* Tiled::create(const CellCoord& cell) {
    auto* tiled = engine::create<Tiled>();
    tiled->attribute_ = GridAttribute::create();
    tiled->position_ = cell;
    return tiled;
}

// Defined here, where GridAttribute is a complete type for the RefPtr member.
Tiled::Tiled() = default;
Tiled::~Tiled() = default;

void Tiled::releaseGridAttribute() {
    attribute_.reset();
}
