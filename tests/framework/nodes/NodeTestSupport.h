#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "backend/testing/Harness.h"
#include "engine/base/Ref.h"
#include "engine/data/FileUtils.h"
#include "engine/scene/Scene.h"
#include "zt/ZTBase.h"
#include "zt/ZTSprite.h"
#include "zt/ZTUtils.h"

namespace nodetest {

using engine::Vec2;

// A running scene on a fresh harness, the game's resources on the search path and the
// framework's millisecond clock tied to simulated time (starting far from zero, as a phone's).
class ZTNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedPaths_ = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->addSearchPath(std::string(CRUMBVALE_RESOURCES_DIR) + "/",
                                                        true);
        ZTBase::globalMovingTouchId = -1;
        ZTUtils::setMillisecondClock(
            [this] { return int64_t(1000000) + int64_t(harness.now() * 1000.0 + 0.5); });
        scene = engine::Scene::create();
        harness.runScene(scene);
    }

    void TearDown() override {
        ZTUtils::setMillisecondClock({});
        ZTBase::globalMovingTouchId = -1;
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths_);
    }

    // A 100 x 100 framework sprite without a picture, centred on `center`, in the scene.
    ZTSprite* addBox(const Vec2& center, engine::Node* parent = nullptr) {
        ZTSprite* box = ZTSprite::create();
        box->setContentSize(engine::Size(100, 100));
        box->setPosition(center);
        (parent != nullptr ? parent : scene)->addChild(box);
        return box;
    }

    // Down at `from`, the moves one frame apart, up at the last point.
    void dragThrough(const Vec2& from, const std::vector<Vec2>& moves, int id = 0) {
        harness.touchDown(id, from);
        harness.step();
        for (const Vec2& p : moves) {
            harness.touchMove(id, p);
            harness.step();
        }
        harness.touchUp(id, moves.empty() ? from : moves.back());
        harness.step();
    }

    engine::testing::Harness harness;
    engine::Scene* scene = nullptr;

private:
    std::vector<std::string> savedPaths_;
};

// Counts what a node's callbacks saw.
struct Recorder {
    int touchAble = 0;
    int clicks = 0;
    int doubleClicks = 0;
    int moving = 0;
    int moveEnded = 0;
    int touchEnded = 0;
    int cancelled = 0;
    std::vector<Vec2> movingLocations;

    void attach(ZTBase* node, bool click, bool move) {
        node->setOnTouchAble([this](engine::Node*, ZTTouchEvent*) {
            ++touchAble;
            return true;
        });
        if (click) {
            node->setOnClick([this](engine::Node*, ZTTouchEvent*) { ++clicks; });
        }
        if (move) {
            node->setOnMoving([this](engine::Node*, ZTTouchEvent* e) {
                ++moving;
                movingLocations.push_back(e->location);
            });
            node->setOnMoveEnded([this](engine::Node*, ZTTouchEvent*) { ++moveEnded; });
        }
        node->setOnTouchEnded([this](engine::Node*, ZTTouchEvent*) { ++touchEnded; });
        node->setOnTouchCancelled([this](engine::Node*, ZTTouchEvent*) { ++cancelled; });
    }
};

}  // namespace nodetest
