#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

// C library calls, the standard library's engines and distributions (with or without std::),
// shuffles and samples that would need one, the system's sources, and the header of <random>.
const std::regex& otherGenerator() {
    static const std::regex pattern(
        R"(\b(lrand48|srand48|drand48|erand48|nrand48|mrand48|jrand48|lcong48|seed48|rand|srand|)"
        R"(random|srandom|rand_r|random_r|arc4random\w*|getrandom|random_shuffle|shuffle|sample)\s*\(|)"
        R"(\b(random_device|mt19937\w*|minstd_rand\w*|default_random_engine|ranlux\w*|knuth_b|)"
        R"(\w+_distribution)\b|/dev/u?random\b|#\s*include\s*<random>)");
    return pattern;
}

TEST(OneRandomSource, TheScanKnowsEveryOtherGenerator) {
    const struct {
        const char* line;
        bool other;
    } cases[] = {
        {"int r = rand() % 6;", true},
        {"long r = lrand48();", true},
        {"double d = drand48();", true},
        {"uint32_t r = arc4random_uniform(6);", true},
        {"std::random_device device;", true},
        {"std::mt19937 engine(seed);", true},
        {"std::mt19937_64 engine;", true},
        {"mt19937 engine;  // after a using-directive", true},
        {"std::uniform_int_distribution<int> die(1, 6);", true},
        {"std::shuffle(v.begin(), v.end(), engine);", true},
        {"std::sample(a.begin(), a.end(), out, 2, engine);", true},
        {"#include <random>", true},
        {"std::ifstream in(\"/dev/urandom\");", true},
        {"int r = ZTUtils::randomInt(6);", false},
        {"long r = engine::Random::next();", false},
        {"Random::Stream stream(seed);", false},
        {"shapeColor_ = initRandomShapeColor();", false},
        {"int brand(int operand);", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::regex_search(c.line, otherGenerator()), c.other) << c.line;
    }
}

// A replay needs every draw from the one seeded source (engine::Random behind ZTUtils::randomInt):
// a C library or standard-library generator anywhere in the game's code would draw apart from it.
TEST(OneRandomSource, NoOtherGeneratorIsUsedInTheEngineFrameworkOrGame) {
    const std::regex& other = otherGenerator();
    const std::filesystem::path root(CRUMBVALE_SOURCE_DIR);
    int files = 0;
    for (const char* folder : {"Classes", "framework", "platform", "apps"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) {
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
