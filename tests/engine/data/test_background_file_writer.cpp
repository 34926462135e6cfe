#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DataTestSupport.h"
#include "engine/data/BackgroundFileWriter.h"
#include "engine/data/FileUtils.h"

namespace {

using engine::BackgroundFileWriter;
using engine::FileUtils;

std::string contents(const std::string& path) {
    return FileUtils::getInstance()->getStringFromFile(path);
}

// Writers on several threads, each with a file of its own: whatever was dropped on the way,
// every file ends with its last state.
TEST(BackgroundFileWriter, EachFileEndsWithItsLastWrite) {
    datatest::TempFolder dir;
    BackgroundFileWriter* writer = BackgroundFileWriter::getInstance();
    std::vector<std::thread> producers;
    for (int t = 0; t < 3; ++t) {
        producers.emplace_back([&, t] {
            const std::string path = dir / ("file" + std::to_string(t));
            for (int i = 0; i <= 300; ++i) {
                writer->write(path, std::to_string(t) + ":" + std::to_string(i));
            }
        });
    }
    for (std::thread& p : producers) {
        p.join();
    }
    writer->flush();
    for (int t = 0; t < 3; ++t) {
        const std::string path = dir / ("file" + std::to_string(t));
        EXPECT_FALSE(writer->isPending(path));
        EXPECT_EQ(contents(path), std::to_string(t) + ":300");
        EXPECT_FALSE(FileUtils::getInstance()->isFileExist(path + ".tmp"));
    }
}

// After a discard nothing more reaches the file, so a removed file stays removed.
TEST(BackgroundFileWriter, ADiscardedWriteNeverLandsLater) {
    datatest::TempFolder dir;
    const std::string path = dir / "map_data.plist";
    BackgroundFileWriter* writer = BackgroundFileWriter::getInstance();
    for (int round = 0; round < 50; ++round) {
        writer->write(path, "round " + std::to_string(round));
        writer->discard(path);
        EXPECT_FALSE(writer->isPending(path));
        FileUtils::getInstance()->removeFile(path);
        writer->flush();
        EXPECT_FALSE(FileUtils::getInstance()->isFileExist(path)) << round;
    }
}

// Holds the worker inside a producer until released, so writes queued meanwhile wait. The
// producer shares the promises, so it may still be finishing its wait after the gate is gone.
class WorkerGate {
public:
    explicit WorkerGate(const std::string& path) : state_(std::make_shared<State>()) {
        std::future<void> entered = state_->entered.get_future();
        std::shared_future<void> released = state_->released.get_future().share();
        BackgroundFileWriter::getInstance()->write(
            path, [state = state_, released]() -> std::optional<std::string> {
                state->entered.set_value();
                released.wait();
                return std::string("gate");
            });
        entered.wait();
    }
    ~WorkerGate() { state_->released.set_value(); }

private:
    struct State {
        std::promise<void> entered;
        std::promise<void> released;
    };
    std::shared_ptr<State> state_;
};

// A producer runs on the worker, not on the thread that queued it; replaced before it started,
// it never runs at all, and the file gets the last producer's bytes.
TEST(BackgroundFileWriter, ProducersRunOnTheWorkerAndOnlyTheLastOneOfAPath) {
    datatest::TempFolder dir;
    const std::string path = dir / "share.png";
    BackgroundFileWriter* writer = BackgroundFileWriter::getInstance();
    std::atomic<bool> firstRan{false};
    std::thread::id producedOn;
    {
        WorkerGate gate(dir / "gate");
        writer->write(path, [&]() -> std::optional<std::string> {
            firstRan = true;
            return std::string("first");
        });
        writer->write(path, [&]() -> std::optional<std::string> {
            producedOn = std::this_thread::get_id();
            return std::string("second");
        });
        EXPECT_TRUE(writer->isPending(path));
        EXPECT_FALSE(FileUtils::getInstance()->isFileExist(path)) << "nothing written yet";
    }
    writer->flush();
    EXPECT_FALSE(firstRan);
    EXPECT_EQ(contents(path), "second");
    EXPECT_NE(producedOn, std::thread::id());
    EXPECT_NE(producedOn, std::this_thread::get_id());
    EXPECT_EQ(contents(dir / "gate"), "gate");
}

// A producer that fails leaves the file as it was and the writer ready for the next write.
TEST(BackgroundFileWriter, AFailedProducerKeepsTheOldFile) {
    datatest::TempFolder dir;
    const std::string path = dir / "share.png";
    BackgroundFileWriter* writer = BackgroundFileWriter::getInstance();
    writer->write(path, std::string("old picture"));
    writer->flush();
    {
        datatest::LogRecorder log;
        writer->write(path, []() -> std::optional<std::string> { return std::nullopt; });
        writer->flush();
        ASSERT_EQ(log.lines.size(), 1u) << log.joined();
        EXPECT_NE(log.lines[0].find(path), std::string::npos) << log.lines[0];
    }
    EXPECT_FALSE(writer->isPending(path));
    EXPECT_EQ(contents(path), "old picture");
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(path + ".tmp"));

    writer->write(path, []() -> std::optional<std::string> { return std::string("new"); });
    writer->flush();
    EXPECT_EQ(contents(path), "new");
}

}  // namespace
