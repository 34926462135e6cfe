/*
 * Plays a real effect file from the resources through ZTUtils::playParticle and checks the node
 * that ends up under the parent: its place, order, name, scale, duration and removal flag. Failed
 * requests must return null, and a missing file must leave the parent without children.
 */
#include <gtest/gtest.h>

#include <string>

#include "backend/testing/HarnessTest.h"
#include "engine/base/Ref.h"
#include "engine/drawables/ParticleSystem.h"
#include "engine/scene/Node.h"
#include "zt/ZTUtils.h"

namespace {

using engine::Node;
using engine::ParticleSystem;
using engine::Vec2;

// Serves both as the path to load and as the name the new node is expected to carry.
const std::string kEffect =
    std::string(CRUMBVALE_RESOURCES_DIR) + "/particles/particles_food_cookie/newRecord.plist";

class ZTUtilsParticles : public engine::testing::HarnessTest {
protected:
    void SetUp() override {
        parent = Node::create();
        // The size gives the parent a middle, (100, 50), for the centred case.
        parent->setContentSize(engine::Size(200, 100));
    }
    engine::RefPtr<Node> parent;
};

TEST_F(ZTUtilsParticles, PlaysAtThePositionOrTheMiddleUnderTheFileName) {
    ParticleSystem* placed =
        ZTUtils::playParticle(kEffect, parent, 1000, true, false, Vec2(30, 40), 1.0f, 0.0f);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->getParent(), parent.get());
    EXPECT_EQ(placed->getLocalZOrder(), 1000);
    EXPECT_EQ(placed->getName(), kEffect);
    EXPECT_EQ(placed->getPosition(), Vec2(30, 40));
    EXPECT_TRUE(placed->isAutoRemoveOnFinish());
    EXPECT_EQ(parent->getChildByName(kEffect), placed);

    // Read from an effect played with duration 0, to compare with the default call at the end.
    const float fileDuration = placed->getDuration();
    ParticleSystem* centred =
        ZTUtils::playParticle(kEffect, parent, 5, false, true, Vec2(30, 40), 0.5f, 2.5f);
    ASSERT_NE(centred, nullptr);
    // The centring flag wins over the position passed along with it.
    EXPECT_EQ(centred->getPosition(), Vec2(100, 50));
    EXPECT_FLOAT_EQ(centred->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(centred->getDuration(), 2.5f);
    EXPECT_FALSE(centred->isAutoRemoveOnFinish());
    // A zero duration keeps the file's.
    EXPECT_FLOAT_EQ(ZTUtils::playParticle(kEffect, parent, 0)->getDuration(), fileDuration);
}

TEST_F(ZTUtilsParticles, MissingFileOrParentGivesNothing) {
    EXPECT_EQ(ZTUtils::playParticle("particles/none.plist", parent, 1), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(ZTUtils::playParticle(kEffect, nullptr, 1), nullptr);
}

}  // namespace
