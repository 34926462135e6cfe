#pragma once

#include <stdlib.h>

#include <memory>
#include <string>

#include "../bridge/RecordingHost.h"
#include "../nodes/NodeTestSupport.h"
#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"
#include "host/Host.h"
#include "qn/QNToolbar.h"
#include "zt/ZTUtils.h"

// A running scene (simulated clock behind ZTUtils::millisecond), a settings store of its own,
// a recording host and the toolbars' shared key times as on a fresh launch.
class QNTestWorld : public nodetest::ZTNodeTest {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/crumbvale-qn-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = std::string(pattern) + "/";
        engine::FileUtils* files = engine::FileUtils::getInstance();
        savedWritable_ = files->getWritablePath();
        engine::UserDefault::destroyInstance();
        files->setWritablePath(folder_);
        ZTUtils::resetSoundForTesting();
        ZTUtils::resetBridgeForTesting();
        QNToolbar::resetKeysForTesting();
        hostLog = RecordingHost::install();
        nodetest::ZTNodeTest::SetUp();
    }

    void TearDown() override {
        nodetest::ZTNodeTest::TearDown();
        host::setHost(nullptr);
        QNToolbar::resetKeysForTesting();
        ZTUtils::resetSoundForTesting();
        engine::UserDefault::destroyInstance();
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->removeDirectory(folder_);
        files->setWritablePath(savedWritable_);
    }

    // Back key down and up, then a frame.
    void pressBack() {
        harness.pressKey(engine::KeyCode::BACK);
        harness.step();
    }

    std::shared_ptr<RecordingHost::Log> hostLog;

private:
    std::string folder_;
    std::string savedWritable_;
};
