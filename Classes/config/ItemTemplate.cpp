#include "config/ItemTemplate.h"

#include <cstdio>

namespace {

// Library of each shape number: 1 a single block, 2 two blocks, 3 three, 4 four, 5 five in a
// line or corner, 6 the 3 x 3 square.
int libraryOfShape(int number) {
    if (number == 1) {
        return 1;
    }
    if (number <= 3) {
        return 2;
    }
    if (number <= 9) {
        return 3;
    }
    if (number <= 16) {
        return 4;
    }
    if (number <= 22) {
        return 5;
    }
    return 6;
}

constexpr int kShapeCount = 23;

}  // namespace

void ItemTemplate::InitData() {
    using Table = ConfigDataTemplate<ItemTemplate>;
    if (!Table::beginFill()) {
        return;
    }
    for (int number = 1; number <= kShapeCount; ++number) {
        char key[16];
        char file[20];
        std::snprintf(key, sizeof key, "Shape%03d", number);
        std::snprintf(file, sizeof file, "shape%03d.tmx", number);
        Table::insert(
            std::make_unique<ItemTemplate>(ItemTemplate{key, libraryOfShape(number), file}));
    }
}
