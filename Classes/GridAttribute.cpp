#include "GridAttribute.h"

GridAttribute* GridAttribute::create() {
    auto* attribute = new GridAttribute();
    attribute->autorelease();
    return attribute;
}
