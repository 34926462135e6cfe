/*
 * Checks the scene-graph helpers of ZTUtils on one small tree: look-ups by tag and by name prefix,
 * visibility through ancestors, scale and rotation gathered up the chain, world bounding boxes and
 * re-anchoring. The fixture builds the tree anew before each test, so a test may hide, scale or
 * turn nodes without upsetting the next. Expected transforms are mostly written as the arithmetic
 * that yields them, so a failure shows which factor went missing.
 */
#include <gtest/gtest.h>

#include <string>

#include "backend/testing/HarnessTest.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "zt/ZTUtils.h"

namespace {

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

// A tree kept alive for the test:
//   root
//   +- a (tag 1, "btn_a")
//   |  +- a1 (tag 3, "item_a1")
//   |     +- a1x (tag 2, "deep")
//   +- b (tag 2, "btn_b")
//      +- b1 (tag 3, "item_b1")
class ZTUtilsTree : public engine::testing::HarnessTest {
protected:
    void SetUp() override {
        root = Node::create();
        a = add(root, 1, "btn_a");
        a1 = add(a, 3, "item_a1");
        a1x = add(a1, 2, "deep");
        b = add(root, 2, "btn_b");
        b1 = add(b, 3, "item_b1");
    }

    // Attaches the node before returning it, so the caller gets a borrowed pointer into the tree.
    // Children are searched in the order they are added here, which decides the winners in the
    // look-up test.
    static Node* add(Node* parent, int tag, const std::string& name) {
        Node* node = Node::create();
        node->setTag(tag);
        node->setName(name);
        parent->addChild(node);
        return node;
    }

    // The one counted reference; the plain pointers below stay good only while it holds the tree.
    engine::RefPtr<Node> root;
    Node *a = nullptr, *a1 = nullptr, *a1x = nullptr, *b = nullptr, *b1 = nullptr;
};

TEST_F(ZTUtilsTree, LookUpsPreferDirectChildrenThenSubtreesInOrder) {
    // Tag 2: the direct child b wins over a1x, deeper in the first subtree.
    EXPECT_EQ(ZTUtils::findChildByTag(root, 2), b);
    // Tag 3: no direct child has it; a's subtree comes before b's.
    EXPECT_EQ(ZTUtils::findChildByTag(root, 3), a1);
    // The only direct child of a has tag 3, so the search goes down one more level.
    EXPECT_EQ(ZTUtils::findChildByTag(a, 2), a1x);
    EXPECT_EQ(ZTUtils::findChildByTag(root, 99), nullptr);
    EXPECT_EQ(ZTUtils::findChildByTag(nullptr, 1), nullptr);
    // The node itself is not a candidate.
    EXPECT_EQ(ZTUtils::findChildByTag(b1, 3), nullptr);

    // Both a and b match the prefix; a was added first.
    EXPECT_EQ(ZTUtils::findChildByNameStartWith(root, "btn_"), a);
    EXPECT_EQ(ZTUtils::findChildByNameStartWith(root, "item_"), a1);
    EXPECT_EQ(ZTUtils::findChildByNameStartWith(b, "item_"), b1);
    // The prefix need not end at an underscore: "de" is enough to find "deep", two levels further
    // down than a direct child.
    EXPECT_EQ(ZTUtils::findChildByNameStartWith(root, "de"), a1x);
    EXPECT_EQ(ZTUtils::findChildByNameStartWith(root, "zzz"), nullptr);
}

TEST_F(ZTUtilsTree, VisibleOnlyWhenEveryAncestorIs) {
    EXPECT_TRUE(ZTUtils::isVisibleInParent(a1x));
    a->setVisible(false);
    EXPECT_FALSE(ZTUtils::isVisibleInParent(a1x));
    // The node's own flag counts too, not just those of its ancestors.
    EXPECT_FALSE(ZTUtils::isVisibleInParent(a));
    EXPECT_TRUE(ZTUtils::isVisibleInParent(b1));
    // Null is answered as not visible.
    EXPECT_FALSE(ZTUtils::isVisibleInParent(nullptr));
}

TEST_F(ZTUtilsTree, WorldScaleAndRotationGatherUpTheChain) {
    root->setScale(2, 3);
    a->setScale(0.5f, 2);
    a1->setScaleX(4);
    root->setRotation(10);
    a->setRotationSkewX(20);
    a->setRotationSkewY(-5);
    a1->setRotationSkewY(30);

    const Vec2 scale = ZTUtils::getNodeToWorldScale(a1x);
    // The axes gather separately: x is 2 * 0.5 * 4 = 4, while y is 3 * 2 = 6 because a1 changes
    // only its x scale.
    EXPECT_FLOAT_EQ(scale.x, 2 * 0.5f * 4);
    EXPECT_FLOAT_EQ(scale.y, 3 * 2);
    // The single angle follows the x axis: 10 from root plus 20 from a. The y axis would give 35.
    EXPECT_FLOAT_EQ(ZTUtils::getNodeToWorldRotation(a1x), 30);
    const Vec2 rotation = ZTUtils::getNodeToWorldRotationXY(a1x);
    EXPECT_FLOAT_EQ(rotation.x, 30);
    EXPECT_FLOAT_EQ(rotation.y, 10 - 5 + 30);
}

TEST_F(ZTUtilsTree, BoundingBoxInWorldUsesTheParentsTransform) {
    root->setPosition(100, 50);
    root->setScale(2);
    a->setContentSize(Size(10, 20));
    a->setAnchorPoint(Vec2(0, 0));
    a->setPosition(5, 5);

    // In root's space the box starts at (5, 5) and measures 10 x 20. Doubling and shifting by root
    // gives 100 + 2 * 5 = 110 and 50 + 2 * 5 = 60, with a size of 20 x 40.
    const Rect world = ZTUtils::calculateAABBInWorld(a);
    EXPECT_FLOAT_EQ(world.origin.x, 110);
    EXPECT_FLOAT_EQ(world.origin.y, 60);
    EXPECT_FLOAT_EQ(world.size.width, 20);
    EXPECT_FLOAT_EQ(world.size.height, 40);
    // Without a parent: the node's own bounding box.
    EXPECT_EQ(ZTUtils::calculateAABBInWorld(root), root->getBoundingBox());

    // A quarter turn of the parent turns the box on its side.
    root->setScale(1);
    root->setRotation(90);
    const Rect turned = ZTUtils::calculateAABBInWorld(a);
    // The 10 x 20 box comes out as 20 x 10; the tolerance absorbs rounding in the rotation.
    EXPECT_NEAR(turned.size.width, 20, 1e-3);
    EXPECT_NEAR(turned.size.height, 10, 1e-3);
}

TEST_F(ZTUtilsTree, NewAnchorPointLeavesTheNodeWhereItWas) {
    root->setPosition(30, 40);
    a->setContentSize(Size(100, 50));
    a->setScale(2, 3);
    a->setAnchorPoint(Vec2(0.5f, 0.5f));
    a->setPosition(10, 10);
    // Two opposite corners are compared, so a change of size would show as well as a shift.
    const Vec2 cornerBefore = a->convertToWorldSpace(Vec2(0, 0));
    const Vec2 farCornerBefore = a->convertToWorldSpace(Vec2(100, 50));

    ZTUtils::setNodeAnchorPoint(a, Vec2(0, 1));

    EXPECT_EQ(a->getAnchorPoint(), Vec2(0, 1));
    // The anchor moves left by half the width, which at scale 2 is 100, so x goes from 10 to -90.
    // Vertically it moves up by half of 50 at scale 3, taking y from 10 to 85.
    EXPECT_FLOAT_EQ(a->getPosition().x, 10 - 0.5f * 100 * 2);
    EXPECT_FLOAT_EQ(a->getPosition().y, 10 + 0.5f * 50 * 3);
    const Vec2 cornerAfter = a->convertToWorldSpace(Vec2(0, 0));
    const Vec2 farCornerAfter = a->convertToWorldSpace(Vec2(100, 50));
    EXPECT_NEAR(cornerAfter.x, cornerBefore.x, 1e-3);
    EXPECT_NEAR(cornerAfter.y, cornerBefore.y, 1e-3);
    EXPECT_NEAR(farCornerAfter.x, farCornerBefore.x, 1e-3);
    EXPECT_NEAR(farCornerAfter.y, farCornerBefore.y, 1e-3);
    // Null must simply be ignored; reaching the end of the test is the check.
    ZTUtils::setNodeAnchorPoint(nullptr, Vec2(0, 0));
}

}  // namespace
