/*
 * Pins down who owns an object made with create<T>() and how RefPtr changes its reference count.
 * Counted is the created type and tallies its live instances in a static. RefTest empties the
 * shared AutoreleasePool around each test and expects that tally to end at zero. The tests read
 * two numbers side by side: alive shows whether an object was deleted, and getReferenceCount()
 * shows how many owners it has, the pool being one of them until it is cleared.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"

namespace engine {
namespace {

// Counts what is alive, so a leak or a double free of a half-built object shows as a number.
class Counted : public Ref {
public:
    static int alive;
    ~Counted() override { --alive; }

    bool init() { return true; }
    // Stores both fields before judging the value, so 3 is accepted and -1 is refused with the
    // object already filled in.
    bool init(int value, const std::string& name) {
        value_ = value;
        name_ = name;
        return value >= 0;
    }
    bool initFailing() { return false; }
    // Fails after handing itself to a holder, as an init that had started an action would.
    bool initHandingOver(RefPtr<Counted>* holder) {
        *holder = this;
        return false;
    }
    // Refuses an empty name, which gives the lambda row of the create test its failure.
    bool initNamed(const std::string& name) {
        name_ = name;
        return !name.empty();
    }

    int value_ = 0;
    std::string name_;

private:
    // The constructor is private, so the tests get their objects through create(), and this
    // friendship lets it construct one.
    friend class engine::Creator;
    Counted() { ++alive; }
};
int Counted::alive = 0;

class RefTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pool goes first: a Counted still in it would lower alive in its destructor, and
        // after the reset that would leave -1.
        AutoreleasePool::getInstance().clear();
        Counted::alive = 0;
    }
    // Runs once the test body's RefPtr locals are gone, so clearing the pool should drop the last
    // references.
    void TearDown() override {
        AutoreleasePool::getInstance().clear();
        EXPECT_EQ(Counted::alive, 0) << "a created object outlived the pool";
    }
};

TEST_F(RefTest, CreateAutoreleasesWhatInitAcceptsAndDeletesWhatItRefuses) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing, and it lets each
        // row call a different form of create().
        Counted* (*make)();
        bool made;
    };
    const Case cases[] = {
        {"init()", [] { return create<Counted>(); }, true},
        {"init(args) accepting", [] { return create<Counted>(3, std::string("three")); }, true},
        {"init(args) refusing", [] { return create<Counted>(-1, std::string("none")); }, false},
        {"named initializer refusing", [] { return create<Counted>(&Counted::initFailing); },
         false},
        {"named initializer with args",
         [] { return create<Counted>(&Counted::initNamed, std::string("frame")); }, true},
        {"lambda initializer refusing",
         [] { return create<Counted>([](Counted& c) { return c.initNamed(""); }); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t pooled = AutoreleasePool::getInstance().size();
        Counted* object = c.make();
        EXPECT_EQ(object != nullptr, c.made);
        if (c.made) {
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(Counted::alive, 1);
            // One reference, the pool's: the caller keeps it by retaining before the frame ends.
            EXPECT_EQ(object->getReferenceCount(), 1u);
            EXPECT_TRUE(AutoreleasePool::getInstance().contains(object));
        } else {
            EXPECT_EQ(Counted::alive, 0) << "a refused object was not deleted";
            EXPECT_EQ(AutoreleasePool::getInstance().size(), pooled)
                << "a refused object was pooled";
        }
        // Frees this row's object, so the next row can again expect exactly one live object, or
        // none.
        AutoreleasePool::getInstance().clear();
        EXPECT_EQ(Counted::alive, 0);
    }
}

TEST_F(RefTest, CreatePassesItsArgumentsToInit) {
    Counted* object = create<Counted>(7, std::string("seven"));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->value_, 7);
    EXPECT_EQ(object->name_, "seven");
    Counted* named = create<Counted>(&Counted::initNamed, std::string("frame"));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->name_, "frame");
}

TEST_F(RefTest, AFailedInitLeavesAHolderItsObject) {
    RefPtr<Counted> holder;
    // The holder's retain makes the count 2 during init. When init fails, create() gives up only
    // its own reference, which leaves 1.
    EXPECT_EQ(create<Counted>(&Counted::initHandingOver, &holder), nullptr);
    ASSERT_TRUE(holder);
    EXPECT_EQ(Counted::alive, 1) << "freed under its holder";
    EXPECT_EQ(holder->getReferenceCount(), 1u);
    // If the pool also listed the object, its next clear would release the reference that belongs
    // to the holder.
    EXPECT_FALSE(AutoreleasePool::getInstance().contains(holder.get()));
    holder.reset();
    EXPECT_EQ(Counted::alive, 0);
}

TEST_F(RefTest, RefPtrHoldsOneReferenceAcrossCopyMoveResetAndSelfAssignment) {
    Counted* object = create<Counted>();
    ASSERT_NE(object, nullptr);
    {
        // The pool keeps its reference throughout, so each count below is the number of non-empty
        // holders plus one.
        RefPtr<Counted> a(object);
        EXPECT_EQ(object->getReferenceCount(), 2u);

        RefPtr<Counted> b(a);  // copy retains
        EXPECT_EQ(object->getReferenceCount(), 3u);
        RefPtr<Counted> c;
        c = b;  // copy-assign retains
        EXPECT_EQ(object->getReferenceCount(), 4u);

        RefPtr<Counted> d(std::move(c));  // moves take the reference over
        EXPECT_EQ(object->getReferenceCount(), 4u);
        EXPECT_FALSE(c);
        RefPtr<Counted> e;
        e = std::move(d);
        EXPECT_EQ(object->getReferenceCount(), 4u);
        EXPECT_FALSE(d);
        EXPECT_EQ(e.get(), object);

        auto& same = e;  // through a reference, so the compiler does not flag the self-assignment
        e = same;
        EXPECT_EQ(object->getReferenceCount(), 4u);
        // A self-move must neither empty the holder nor drop its reference: a, b, e and the pool
        // still make 4.
        e = std::move(same);
        EXPECT_EQ(object->getReferenceCount(), 4u);
        e = object;  // the raw pointer it already holds
        EXPECT_EQ(object->getReferenceCount(), 4u);
        EXPECT_EQ(e.get(), object);

        b.reset();
        EXPECT_EQ(object->getReferenceCount(), 3u);
        EXPECT_FALSE(b);
        b.reset();  // resetting an empty holder is harmless
        EXPECT_EQ(object->getReferenceCount(), 3u);

        e = nullptr;
        EXPECT_EQ(object->getReferenceCount(), 2u);
    }
    EXPECT_EQ(object->getReferenceCount(), 1u);  // only the pool's is left
    EXPECT_EQ(Counted::alive, 1);
}

TEST_F(RefTest, RefPtrKeepsAnObjectPastThePoolAndFreesItWithTheLastHolder) {
    RefPtr<Counted> held(create<Counted>());
    RefPtr<Counted> other = create<Counted>();
    AutoreleasePool::getInstance().clear();
    EXPECT_EQ(Counted::alive, 2);
    EXPECT_EQ(held->getReferenceCount(), 1u);

    // Handing one object's holder to another frees the object it held before.
    other = held;
    // The object other held had no second owner, so it dies here, while the one in held goes from
    // 1 reference to 2.
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(held->getReferenceCount(), 2u);
    held.reset();
    EXPECT_EQ(Counted::alive, 1);
    other.reset();
    EXPECT_EQ(Counted::alive, 0);
}

}  // namespace
}  // namespace engine
