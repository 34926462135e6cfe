#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

// A replay needs every draw from the one seeded source (engine::Random behind ZTUtils::randomInt):
// a C library or standard-library generator anywhere in the game's code would draw apart from it.
TEST(OneRandomSource, NoOtherGeneratorIsUsedInTheEngineFrameworkOrGame) {
    const std::regex other(
        R"(\b(lrand48|srand48|drand48|erand48|nrand48|mrand48|jrand48|rand|srand|random|srandom|rand_r)\s*\(|std::(random_device|mt19937|minstd_rand|default_random_engine|ranlux))");
    const std::filesystem::path root(CRUMBVALE_SOURCE_DIR);
    int files = 0;
    for (const char* folder : {"Classes", "framework", "platform", "apps"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) {
                continue;
            }
            // Each particle system runs a stream of its own, seeded from the one source.
            if (entry.path().filename() == "ParticleSystemSimulation.h") {
                continue;
            }
            ++files;
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                const std::string code = line.substr(0, line.find("//"));
                EXPECT_FALSE(std::regex_search(code, other))
                    << entry.path().lexically_relative(root).string() << ":" << number << ": "
                    << line;
            }
        }
    }
    EXPECT_GT(files, 100);
}

}  // namespace
