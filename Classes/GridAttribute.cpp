/*
 * Makes an empty cell record whose block pointer starts null.
 */
#include "GridAttribute.h"

GridAttribute* GridAttribute::create() {
    return engine::create<GridAttribute>();
}
