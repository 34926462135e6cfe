/*
 * Covers Value's conversions and deep copies, then the life of an autoreleased Ref. The Value
 * tests compare results by content; the Ref test counts destructor calls through a pointer to a
 * local.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

namespace engine {
namespace {

TEST(Value, ScalarsConvertLikeADesignerExpects) {
    struct Case {
        Value value;
        int asInt;
        double asDouble;
        bool asBool;
        std::string asString;
    };
    // Strings convert by what they say: "0" is false although it is not empty, and 2.5 becomes the
    // int 2.
    const Case cases[] = {
        {Value(12), 12, 12.0, true, "12"},   {Value(2.5f), 2, 2.5, true, "2.5"},
        {Value(true), 1, 1.0, true, "true"}, {Value("42"), 42, 42.0, true, "42"},
        {Value("0"), 0, 0.0, false, "0"},    {Value(""), 0, 0.0, false, ""},
        {Value(), 0, 0.0, false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.asInt(), c.asInt) << c.asString;
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble) << c.asString;
        EXPECT_EQ(c.value.asBool(), c.asBool) << c.asString;
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

TEST(Value, ContainersCopyDeeplyAndCompareByContent) {
    ValueMap inner{{"n", Value(1)}};
    Value original(
        ValueMap{{"list", Value(ValueVector{Value(1), Value("two")})}, {"map", Value(inner)}});
    Value copy = original;
    // Writes through references into the copy; if the nested maps were shared, the original's n
    // would read 2 as well.
    copy.asValueMap()["map"].asValueMap()["n"] = Value(2);

    EXPECT_EQ(original.asValueMap().at("map").asValueMap().at("n").asInt(), 1);
    EXPECT_NE(original, copy);
    EXPECT_EQ(Value(original), original);
    EXPECT_TRUE(Value(3).asValueVector().empty());
}

class Counted : public Ref {
public:
    explicit Counted(int* deaths) : deaths_(deaths) {}
    ~Counted() override { ++*deaths_; }

private:
    int* deaths_;
};

TEST(Ref, AutoreleasedObjectLivesUntilThePoolDrainsUnlessRetained) {
    int deaths = 0;
    auto* kept = new Counted(&deaths);
    kept->autorelease();
    // The count goes to 2 here, to 1 when the pool drains, to 2 with the holder and back to 1 at
    // release(), so the holder's destructor frees it.
    kept->retain();
    (new Counted(&deaths))->autorelease();

    AutoreleasePool::getInstance().clear();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    {
        RefPtr<Counted> holder(kept);
        kept->release();
    }
    EXPECT_EQ(deaths, 2);
}

}  // namespace
}  // namespace engine
