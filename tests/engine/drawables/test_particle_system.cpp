/*
 * Exercises ParticleSystem as a scene node: loading from plist files, stepping, drawing, and
 * leaving its parent when done. Systems come from fixture files, from plists written on the spot
 * or from the game's resources, and are advanced by calling update with a fixed step. Results are
 * read through buildQuads, the particle count, the parent link and the renderer's statistics. The
 * tests touch process-wide state, namely the log sink, the autorelease pool, the default emitter
 * seed and the shared Random sequence, so those that depend on a seed set it themselves first.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/data/FileUtils.h"
#include "engine/drawables/ParticleSystem.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

using namespace engine;

namespace {

const std::string kFixtures =
    std::string(CRUMBVALE_SOURCE_DIR) + "/tests/engine/drawables/fixtures/";

// Collects log texts of warning level and above, so a test can demand either silence or a
// particular message.
class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogSink([this](LogPriority priority, const std::string&, const std::string& text) {
            if (priority >= LogPriority::Warn)
                logged_.push_back(text);
        });
    }
    void TearDown() override {
        // The sink's lambda holds a pointer to this fixture, so it must be removed before the
        // fixture is destroyed.
        setLogSink(nullptr);
        AutoreleasePool::getInstance().clear();
    }
    // Grows over a whole test; loops that check messages per case clear it before each one.
    std::vector<std::string> logged_;
};

// Time passes in equal steps of dt, not by a clock, so 60 frames at the default step are one
// second on any machine.
void run(ParticleSystem* system, int frames, float dt = 1.0f / 60) {
    for (int i = 0; i < frames; ++i)
        system->update(dt);
}

}  // namespace

TEST_F(ParticleSystemTest, LoadsPlistsWithEmbeddedOrNeighbouringTextures) {
    RefPtr<ParticleSystem> burst = ParticleSystem::create(kFixtures + "burst.plist");
    ASSERT_TRUE(burst);
    EXPECT_EQ(burst->getTotalParticles(), 60);
    EXPECT_FLOAT_EQ(burst->getDuration(), 0.3f);
    EXPECT_EQ(burst->getConfig().emitterMode, ParticleSystemConfig::EmitterMode::GRAVITY);
    EXPECT_EQ(burst->getConfig().gravity, Vec2(0, -300));
    // burst_spark.png is not there: the gzip-compressed picture inside the plist is used
    ASSERT_NE(burst->getTexture(), nullptr);
    EXPECT_EQ(burst->getTexture()->getPixelsWide(), 16);
    // premultiplied texture: source alpha becomes one, additive stays additive
    EXPECT_EQ(burst->getBlendFunc(), (BlendFunc{blend::ONE, blend::ONE}));

    RefPtr<ParticleSystem> ring = ParticleSystem::create(kFixtures + "ring.plist");
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->getConfig().emitterMode, ParticleSystemConfig::EmitterMode::RADIUS);
    EXPECT_FLOAT_EQ(ring->getConfig().startRadius, 80);
    EXPECT_FLOAT_EQ(ring->getConfig().endRadius, 10);
    EXPECT_FLOAT_EQ(ring->getDuration(), ParticleSystem::DURATION_INFINITY);
    EXPECT_FLOAT_EQ(ring->getEmissionRate(), 16);
    EXPECT_EQ(ring->getPosition(), Vec2(160, 240));  // the designer's source position
    ASSERT_NE(ring->getTexture(), nullptr);          // spark.png next to the plist
    EXPECT_EQ(ring->getTexture()->getPixelsWide(), 16);
    // burst.plist names a picture that is absent, so this also shows that falling back to the
    // embedded one raises no warning.
    EXPECT_TRUE(logged_.empty());
}

TEST_F(ParticleSystemTest, BrokenOrMissingFilesGiveNullWithALogLine) {
    for (const std::string& file :
         {kFixtures + "broken.plist", kFixtures + "absent.plist", kFixtures + "spark.png"}) {
        // Without this, a message left by the previous file would satisfy the check for the next
        // one.
        logged_.clear();
        EXPECT_EQ(ParticleSystem::create(file), nullptr) << file;
        EXPECT_FALSE(logged_.empty()) << file;
    }
}

// A count that is negative, zero or not a number is damage the player sees (no effect): the
// warning names the file and the value it found.
TEST_F(ParticleSystemTest, ABadParticleCountIsAWarningNamingTheFileAndTheValue) {
    // The value is written as a string, so a word can be tried as well as a number.
    struct Case {
        const char* name;
        const char* value;  // null: no maxParticles at all
        const char* logged;
    };
    const Case cases[] = {
        {"negative", "-5", "maxParticles is \"-5\""},
        {"zero", "0", "maxParticles is \"0\""},
        {"a word", "many", "maxParticles is \"many\""},
        {"missing", nullptr, "maxParticles is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ValueMap map;
        // Keeps the map from being empty in the case where maxParticles is left out.
        map["duration"] = Value(1.0f);
        if (c.value != nullptr) {
            map["maxParticles"] = Value(c.value);
        }
        const std::string file = ::testing::TempDir() + "bad_count_" + c.name + ".plist";
        ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(map, file));
        logged_.clear();
        EXPECT_EQ(ParticleSystem::create(file), nullptr);
        // Exactly one: the same failure must not be reported a second time on its way out of
        // create.
        ASSERT_EQ(logged_.size(), 1u);
        EXPECT_NE(logged_[0].find(file), std::string::npos) << logged_[0];
        EXPECT_NE(logged_[0].find(c.logged), std::string::npos) << logged_[0];
    }
}

TEST_F(ParticleSystemTest, SeededSystemsReplayAndAutoRemoveWhenDone) {
    // Hands back a raw pointer that the callers put into a RefPtr at once. The explicit seed
    // replaces whatever create had chosen.
    auto make = [](uint32_t seed) {
        ParticleSystem* system = ParticleSystem::create(kFixtures + "burst.plist");
        system->setRandomSeed(seed);
        return system;
    };
    // systems given no seed replay too once the process-wide sequence restarts
    ParticleSystem::setDefaultSeed(9);
    // The seed is restarted before each create, not once for both, since a second system made from
    // the running sequence would get a different seed.
    RefPtr<ParticleSystem> first = ParticleSystem::create(kFixtures + "burst.plist");
    ParticleSystem::setDefaultSeed(9);
    RefPtr<ParticleSystem> again = ParticleSystem::create(kFixtures + "burst.plist");
    run(first, 4);
    run(again, 4);
    ASSERT_GT(first->getParticleCount(), 0u);
    EXPECT_EQ(first->buildQuads()[0].tl.x, again->buildQuads()[0].tl.x);

    RefPtr<ParticleSystem> a = make(42), b = make(42);
    run(a, 10);
    run(b, 10);
    ASSERT_GT(a->getParticleCount(), 10u);
    const auto qa = a->buildQuads();
    const auto qb = b->buildQuads();
    ASSERT_EQ(qa.size(), qb.size());
    for (size_t i = 0; i < qa.size(); ++i) {
        EXPECT_EQ(qa[i].tl.x, qb[i].tl.x);
        EXPECT_EQ(qa[i].br.y, qb[i].br.y);
        EXPECT_EQ(qa[i].tl.color, qb[i].tl.color);
    }

    RefPtr<Node> parent = Node::create();
    parent->addChild(a);
    a->setAutoRemoveOnFinish(true);
    // Together with the 10 frames above, this makes 40 frames or 0.67 s, past the 0.3 s duration.
    // Auto-removal has to wait for the last particle, so the node is still attached.
    run(a, 30);  // 0.5 s: emission over, particles still alive
    EXPECT_FALSE(a->isActive());
    EXPECT_EQ(a->getParent(), parent.get());
    run(a, 60);  // every particle has died
    EXPECT_EQ(a->getParticleCount(), 0u);
    // Removal drops the parent's hold on the node; the RefPtr a keeps the object alive for these
    // checks.
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0u);

    // without auto-removal a finished system stays, and a reset starts it again
    parent->addChild(b);
    // Brings b to 100 frames, the same total as a, and with the same seed its particles have died
    // by then too.
    run(b, 90);
    EXPECT_EQ(b->getParent(), parent.get());
    b->resetSystem();
    run(b, 3);
    EXPECT_GT(b->getParticleCount(), 0u);
}

// Offsets are measured in the node's own space. Grouped particles travel with the node, so they do
// not shift there; the others stay where they were, so moving the node by +100 shifts them by
// -100. The parent never moves, so these cases do not tell RELATIVE from FREE.
TEST_F(ParticleSystemTest, PositionTypeDecidesWhetherLivingParticlesFollow) {
    struct Case {
        ParticleSystem::PositionType type;
        float shiftAfterMove;  // how far the drawn particles move (node space) when the node moves
    };
    const Case cases[] = {
        {ParticleSystem::PositionType::GROUPED, 0},
        {ParticleSystem::PositionType::RELATIVE, -100},
        {ParticleSystem::PositionType::FREE, -100},
    };
    for (const Case& c : cases) {
        RefPtr<Node> parent = Node::create();
        ParticleSystem* system = ParticleSystem::create(kFixtures + "ring.plist");
        system->setRandomSeed(5);
        system->setPositionType(c.type);
        system->setPosition(Vec2(50, 50));
        // From here the parent keeps the system alive; the test itself holds just a raw pointer.
        parent->addChild(system);
        run(system, 6, 0.1f);
        const float before = system->buildQuads()[0].tl.x;
        system->setPosition(Vec2(150, 50));
        // No update runs between the two builds, so buildQuads itself must take the node's current
        // position into account, and the particles' own motion cannot blur the difference.
        const float after = system->buildQuads()[0].tl.x;
        EXPECT_NEAR(after - before, c.shiftAfterMove, 1e-3f) << static_cast<int>(c.type);
    }
}

// However many particles are alive, they must go out as a single command with one quad each. The
// statistics are read after endFrame, once the frame is complete.
TEST_F(ParticleSystemTest, DrawsOneBatchThroughTheRenderer) {
    RefPtr<ParticleSystem> system = ParticleSystem::create(kFixtures + "burst.plist");
    run(system, 5);
    Renderer renderer;
    renderer.beginFrame(Mat4::IDENTITY);
    system->draw(&renderer, Mat4::IDENTITY, 0);
    renderer.endFrame();
    EXPECT_EQ(renderer.getStats().commands, 1u);
    EXPECT_EQ(renderer.getStats().quads, system->getParticleCount());
}

// Every effect the game ships loads with its picture and, when it has a duration, runs out.
TEST_F(ParticleSystemTest, ShippedEffectsLoadAndFinish) {
    const std::string root = std::string(CRUMBVALE_RESOURCES_DIR) + "/particles/";
    int checked = 0;
    for (const char* folder : {"particles_food_kitchen/", "particles_food_cookie/"}) {
        for (const char* name : {"newRecord.plist", "broke_s01.plist", "broke_s06.plist",
                                 "broke_effect2.plist", "broke_effect5.plist"}) {
            const std::string file = root + folder + name;
            // A file that is not there is passed over, and checked counts those that were really
            // tried.
            if (!FileUtils::getInstance()->isFileExist(file))
                continue;
            RefPtr<ParticleSystem> system = ParticleSystem::create(file);
            ASSERT_TRUE(system) << file;
            EXPECT_NE(system->getTexture(), nullptr) << file;
            system->setRandomSeed(1);
            run(system, 10);
            EXPECT_GT(system->getParticleCount(), 0u) << file;
            // A negative duration means endless emission, so running out is expected just of timed
            // effects.
            if (system->getDuration() >= 0) {
                // Ten more seconds, which has to cover the effect's duration plus its longest
                // particle life.
                run(system, 60 * 10);
                EXPECT_EQ(system->getParticleCount(), 0u) << file;
            }
            ++checked;
        }
    }
    // If no file was found the test is reported as skipped, not passed. The skip also returns from
    // the test, and front() below is evaluated only when the list is not empty.
    if (checked == 0)
        GTEST_SKIP() << "no particle assets";
    EXPECT_TRUE(logged_.empty()) << logged_.front();
}

// An emitter draws once when made and then from a stream of its own, so however many frames the
// effect runs (a window's clock varies them), the game's next draw is the same.
TEST_F(ParticleSystemTest, AnEmitterTakesOneDrawOfTheSharedSequenceHoweverLongItRuns) {
    // The expected value is the second number after seed 77, the first being the one the emitter
    // takes when it is created.
    Random::seed(77);
    Random::next();
    const long expected = Random::next();
    for (int frames : {0, 1, 90}) {
        SCOPED_TRACE(frames);
        // Reseeding in each round puts the sequence back at the same start. If emission or
        // movement drew from it as well, the 90-frame round would end further along and the
        // numbers would differ.
        Random::seed(77);
        RefPtr<ParticleSystem> system = ParticleSystem::create(kFixtures + "burst.plist");
        ASSERT_TRUE(system);
        run(system, frames);
        EXPECT_EQ(Random::next(), expected);
    }
}
