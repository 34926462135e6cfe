#include <gtest/gtest.h>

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

}  // namespace
