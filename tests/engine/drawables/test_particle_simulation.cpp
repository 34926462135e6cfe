/*
 * Checks particle effects below the node level: first how a plist's key-value map and its embedded
 * picture become a ParticleSystemConfig, then how a ParticleSystemSimulation built from that
 * config and a seed moves particles forward. Two map builders supply a gravity emitter and a
 * radius emitter, and small encoders build picture text for the decoder. Simulation tests adjust
 * config fields before constructing the simulation, then step it by hand with fixed time steps, so
 * no clock or renderer takes part. Expected positions, sizes and counts are worked out from the
 * map's numbers.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include "engine/drawables/ParticleSystemConfig.h"
#include "engine/drawables/ParticleSystemSimulation.h"
#include "engine/image/Image.h"

using namespace engine;

namespace {

ValueMap gravityPlist() {
    ValueMap m;
    m["maxParticles"] = Value(50);
    m["duration"] = Value(0.5f);
    m["emitterType"] = Value(0);
    m["angle"] = Value(90.0f);
    m["angleVariance"] = Value(30.0f);
    m["speed"] = Value(100.0f);
    m["speedVariance"] = Value(20.0f);
    m["gravityx"] = Value(0.0f);
    m["gravityy"] = Value(-200.0f);
    m["radialAcceleration"] = Value(5.0f);
    m["tangentialAcceleration"] = Value(-7.0f);
    m["tangentialAccelVariance"] = Value(1.5f);
    m["particleLifespan"] = Value(0.8f);
    m["particleLifespanVariance"] = Value(0.2f);
    m["startColorRed"] = Value(1.0f);
    m["startColorGreen"] = Value(0.5f);
    m["startColorBlue"] = Value(0.25f);
    m["startColorAlpha"] = Value(1.0f);
    m["startColorVarianceGreen"] = Value(0.1f);
    m["finishColorAlpha"] = Value(0.0f);
    m["startParticleSize"] = Value(32.0f);
    m["startParticleSizeVariance"] = Value(4.0f);
    // -1 stands for "keep the start size": the replay test expects sizes to stay within 32 ± 4
    // while particles age.
    m["finishParticleSize"] = Value(-1.0f);
    m["rotationStart"] = Value(10.0f);
    m["rotationEnd"] = Value(190.0f);
    m["sourcePositionx"] = Value(160.0f);
    m["sourcePositiony"] = Value(240.0f);
    m["sourcePositionVariancex"] = Value(8.0f);
    m["blendFuncSource"] = Value(770);
    m["blendFuncDestination"] = Value(1);
    m["emissionRate"] = Value(40.0f);
    m["textureFileName"] = Value("spark.png");
    return m;
}

// Leaves out duration, emissionRate and the blend keys so that their fallbacks show, for example a
// rate of 20 / 2 = 10 per second.
ValueMap radiusPlist() {
    ValueMap m;
    m["maxParticles"] = Value(20);
    m["emitterType"] = Value(1);
    m["particleLifespan"] = Value(2.0f);
    m["maxRadius"] = Value(100.0f);
    m["maxRadiusVariance"] = Value(10.0f);
    m["minRadius"] = Value(0.0f);
    m["rotatePerSecond"] = Value(180.0f);
    m["rotatePerSecondVariance"] = Value(0.0f);
    m["startParticleSize"] = Value(8.0f);
    m["finishParticleSize"] = Value(2.0f);
    m["yCoordFlipped"] = Value(-1);
    return m;
}

// Packs three bytes into 24 bits and writes them as four 6-bit digits. A short last group is
// filled with zero bits and marked with '=': the single byte 0xFF gives digits 63 and 48, so
// "/w==".
std::string base64(const std::vector<uint8_t>& bytes) {
    static const char* alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = static_cast<uint32_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            n |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            n |= bytes[i + 2];
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
        // Output grows by four characters a group, so a break lands after 76 characters and,
        // counting each newline, again at 153 (153 % 77 = 76). PNG framing alone takes 57 bytes,
        // which is 76 characters, so the test picture's text has a break the decoder must skip.
        if (out.size() % 77 == 76)
            out += '\n';  // plist editors wrap the text
    }
    return out;
}

// Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
// format.
std::vector<uint8_t> gzip(const std::vector<uint8_t>& in) {
    z_stream s{};
    deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream. With room for the worst case, one deflate call
    // with Z_FINISH completes the stream, so no output loop is needed.
    std::vector<uint8_t> out(deflateBound(&s, static_cast<uLong>(in.size())) + 32);
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    // total_out has to be read before deflateEnd releases the stream's state.
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

std::vector<uint8_t> smallPng() {
    Image image(4, 3, Color4B(255, 0, 0, 255));
    image.setPixel(1, 2, Color4B(0, 0, 255, 128));
    return image.encodePNG();
}

}  // namespace

// One config object takes both maps in turn, so the second load must not keep values of the first:
// duration goes from 0.5 back to -1, the rate from 40 to 10, and the blend from additive to the
// default.
TEST(ParticleSystemConfig, ReadsGravityAndRadiusModeKeys) {
    ParticleSystemConfig c;
    ASSERT_TRUE(c.initWithValueMap(gravityPlist()));
    EXPECT_EQ(c.maxParticles, 50);
    EXPECT_EQ(c.emitterMode, ParticleSystemConfig::EmitterMode::GRAVITY);
    EXPECT_FLOAT_EQ(c.duration, 0.5f);
    EXPECT_EQ(c.gravity, Vec2(0, -200));
    EXPECT_FLOAT_EQ(c.angleVariance, 30);
    EXPECT_FLOAT_EQ(c.radialAccel, 5);
    EXPECT_FLOAT_EQ(c.tangentialAccel, -7);
    EXPECT_FLOAT_EQ(c.tangentialAccelVariance, 1.5f);
    EXPECT_EQ(c.startColor, Color4F(1, 0.5f, 0.25f, 1));
    EXPECT_FLOAT_EQ(c.startColorVariance.g, 0.1f);
    EXPECT_EQ(c.endColor, Color4F(1, 1, 1, 0));  // missing channels stay white
    EXPECT_FLOAT_EQ(c.endSize, -1);
    EXPECT_FLOAT_EQ(c.endSpin, 190);
    EXPECT_EQ(c.sourcePosition, Vec2(160, 240));
    EXPECT_EQ(c.sourcePositionVariance, Vec2(8, 0));
    EXPECT_EQ(c.blend, BlendFunc::ADDITIVE);
    EXPECT_FLOAT_EQ(c.emissionRate, 40);
    EXPECT_EQ(c.textureFileName, "spark.png");

    ASSERT_TRUE(c.initWithValueMap(radiusPlist()));
    EXPECT_EQ(c.emitterMode, ParticleSystemConfig::EmitterMode::RADIUS);
    EXPECT_FLOAT_EQ(c.startRadius, 100);
    EXPECT_FLOAT_EQ(c.startRadiusVariance, 10);
    EXPECT_FLOAT_EQ(c.endRadius, 0);
    EXPECT_FLOAT_EQ(c.rotatePerSecond, 180);
    EXPECT_FLOAT_EQ(c.yCoordFlipped, -1);
    EXPECT_FLOAT_EQ(c.emissionRate, 10);  // maxParticles / lifespan when not given
    EXPECT_FLOAT_EQ(c.duration, -1);      // forever when not given
    EXPECT_EQ(c.blend, BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

// With no lifespan given, life is 1, so the fallback rate is 12 / 1 = 12. A count of zero fails
// just as a missing one does.
TEST(ParticleSystemConfig, MissingKeysTakeDefaultsAndNoParticlesIsRejected) {
    ValueMap minimal;
    minimal["maxParticles"] = Value("12");  // strings count, as plists written by hand have them
    ParticleSystemConfig c;
    ASSERT_TRUE(c.initWithValueMap(minimal));
    EXPECT_EQ(c.maxParticles, 12);
    EXPECT_FLOAT_EQ(c.life, 1);
    EXPECT_FLOAT_EQ(c.emissionRate, 12);
    EXPECT_EQ(c.startColor, Color4F(1, 1, 1, 1));
    EXPECT_EQ(c.gravity, Vec2::ZERO);
    EXPECT_FLOAT_EQ(c.yCoordFlipped, 1);
    EXPECT_TRUE(c.textureFileName.empty());

    EXPECT_FALSE(c.initWithValueMap(ValueMap()));
    ValueMap none;
    none["maxParticles"] = Value(0);
    EXPECT_FALSE(c.initWithValueMap(none));
}

// The caller never says whether the bytes are compressed; decodeImageData has to find out by
// itself.
TEST(ParticleSystemConfig, DecodesEmbeddedPngPlainOrGzipped) {
    const std::vector<uint8_t> png = smallPng();
    ASSERT_FALSE(png.empty());
    for (const std::string& text : {base64(png), base64(gzip(png))}) {
        Image image;
        ASSERT_TRUE(ParticleSystemConfig::decodeImageData(text, image));
        EXPECT_EQ(image.getWidth(), 4);
        EXPECT_EQ(image.getHeight(), 3);
        EXPECT_EQ(image.getPixel(0, 0).r, 255);
    }
    Image bad;
    EXPECT_FALSE(ParticleSystemConfig::decodeImageData("", bad));
    // Starts with the two gzip marker bytes but has no usable stream behind them.
    EXPECT_FALSE(ParticleSystemConfig::decodeImageData(base64({0x1F, 0x8B, 1, 2, 3}), bad));
    std::vector<uint8_t> cut = gzip(png);
    // A stream that ends halfway must be refused, not turned into a partial picture.
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(ParticleSystemConfig::decodeImageData(base64(cut), bad));
    EXPECT_FALSE(ParticleSystemConfig::decodeImageData("bm90IGFuIGltYWdl", bad));
}

// Twenty steps of 1/60 s at 40 per second emit about 13 particles, and the shortest life is 0.8 -
// 0.2 = 0.6 s, so none has died when the runs are compared.
TEST(ParticleSystemSimulation, SameSeedReplaysIdentically) {
    ParticleSystemConfig c;
    ASSERT_TRUE(c.initWithValueMap(gravityPlist()));
    auto run = [&c](uint32_t seed) {
        ParticleSystemSimulation sim(c, seed);
        for (int i = 0; i < 20; ++i)
            sim.update(1.0f / 60, Vec2(3, 4));
        return sim;
    };
    const ParticleSystemSimulation a = run(7), b = run(7), other = run(8);
    ASSERT_GT(a.getParticleCount(), 5u);
    ASSERT_EQ(a.getParticleCount(), b.getParticleCount());
    bool differs = false;
    for (size_t i = 0; i < a.getParticleCount(); ++i) {
        const auto& p = a.getParticles()[i];
        const auto& q = b.getParticles()[i];
        EXPECT_EQ(p.pos, q.pos);
        EXPECT_EQ(p.color, q.color);
        EXPECT_EQ(p.size, q.size);
        EXPECT_EQ(p.startPos, Vec2(3, 4));
        // Start positions vary by 8, and 60 is a generous allowance for drift: at most 120 *
        // cos(60°) = 60 per second sideways, over a third of a second. The bound also shows that
        // pos leaves out the plist's source position of 160.
        EXPECT_LE(std::abs(p.pos.x), 8 + 60);
        EXPECT_GE(p.size, 28);
        EXPECT_LE(p.size, 36);
        // The other seed may yield a different number of particles, hence the index check; a
        // single differing position is enough.
        if (i < other.getParticleCount() && other.getParticles()[i].pos != p.pos)
            differs = true;
    }
    EXPECT_TRUE(differs);
}

TEST(ParticleSystemSimulation, EmitsAtItsRateAndFinishesAfterDurationAndLives) {
    ParticleSystemConfig c;
    ASSERT_TRUE(c.initWithValueMap(gravityPlist()));
    c.lifeVariance = 0;
    c.life = 1;
    c.emissionRate = 8;  // one every 0.125 s; steps of 1/16 s keep the sums exact
    ParticleSystemSimulation sim(c, 1);
    const float step = 0.0625f;
    for (int i = 0; i < 4; ++i)
        sim.update(step, Vec2::ZERO);
    // 0.25 s holds two intervals of 0.125 s, yet one particle is expected: an interval must be
    // passed, not just reached. Emission then falls at 0.1875, 0.3125, 0.4375 and 0.5625 s, which
    // gives the four counted below.
    EXPECT_EQ(sim.getParticleCount(), 1u);
    EXPECT_TRUE(sim.isActive());
    for (int i = 0; i < 5; ++i)
        sim.update(step, Vec2::ZERO);  // past the 0.5 s duration
    // Inactive means emission has ended; finished also requires that no particle is left alive.
    EXPECT_FALSE(sim.isActive());
    EXPECT_FALSE(sim.isFinished());
    EXPECT_EQ(sim.getParticleCount(), 4u);
    for (int i = 0; i < 20; ++i)
        sim.update(step, Vec2::ZERO);  // every life has run out
    EXPECT_TRUE(sim.isFinished());

    sim.reset();
    EXPECT_TRUE(sim.isActive());
    // A single step just over the 0.125 s interval emits one particle, so the reset must have
    // cleared both the elapsed time and the old particles.
    sim.update(0.15f, Vec2::ZERO);
    EXPECT_EQ(sim.getParticleCount(), 1u);
}

TEST(ParticleSystemSimulation, RadiusModeCirclesInwardAndSizesToFinish) {
    ParticleSystemConfig c;
    ASSERT_TRUE(c.initWithValueMap(radiusPlist()));
    c.startRadiusVariance = 0;
    ParticleSystemSimulation sim(c, 3);
    // At 10 particles per second the interval is 0.1 s, so this step emits exactly one. The new
    // particle is aged by the whole 0.11 s of the step it is born in.
    sim.update(0.11f, Vec2::ZERO);
    ASSERT_EQ(sim.getParticleCount(), 1u);
    // A copy, not a reference, because the updates below change the particle in place.
    const auto first = sim.getParticles()[0];
    // after 0.11 s of a 2 s life: radius 100 -> 0 shrinks by 5.5
    EXPECT_NEAR(first.pos.length(), 94.5f, 0.01f);
    EXPECT_NEAR(first.size, 8 - 6 * 0.11f / 2, 1e-3f);
    for (int i = 0; i < 8; ++i)
        sim.update(0.125f, Vec2::ZERO);
    // Index 0 is still the same particle: at 1.11 s of a 2 s life nothing has died and moved the
    // order. Its radius is now 100 - 50 * 1.11 = 44.5.
    const auto& later = sim.getParticles()[0];
    EXPECT_NEAR(later.pos.length(), 100 - 50 * 1.11f, 0.05f);
    // half a turn per second: one second later the angle moved by pi
    EXPECT_NEAR(later.angle - first.angle, 3.14159f, 1e-3f);
}
