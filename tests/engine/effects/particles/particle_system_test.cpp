// Particle systems: emission and motion stepped frame by frame from a seeded generator, the
// property-list loader with its bounds, and what the quad system writes for each particle.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/ccRandom.h"
#include "engine/effects/particles/CCParticleExamples.h"
#include "engine/effects/particles/CCParticleSystemQuad.h"
#include "tests/engine/nodes/render_fixture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace render_test;
using q2d::CCParticleSystem;
using q2d::CCParticleSystemQuad;
using q2d::CCPoint;

// Fixture over RenderTest that builds particle systems with fixed settings and writes
// property-list files into its own temporary directory.
class ParticleSystemTest : public RenderTest {
protected:
    // A gravity-mode system without variance: every particle's path is known exactly.
    static CCParticleSystemQuad* plainSystem(unsigned total, float rate, float speed, CCPoint gravity) {
        CCParticleSystemQuad* system = CCParticleSystemQuad::createWithTotalParticles(total);
        system->setEmissionRate(rate);
        // An endless duration keeps emission going however many frames a test steps.
        system->setDuration(q2d::kCCParticleDurationInfinity);
        // Life 10 outlasts the stepped time of every test that uses this helper, so counts fall
        // only where a test shortens the life or resets the system.
        system->setLife(10);
        system->setSpeed(speed);
        // Angle 0 with no variance sends each particle along +x at the given speed, which is the
        // direction the gravity test integrates.
        system->setAngle(0);
        system->setGravity(gravity);
        system->setStartSize(4);
        // An end size equal to the start keeps every quad 4 wide, so each corner sits 2 from the
        // particle's position, as the corner checks assume.
        system->setEndSize(q2d::kCCParticleStartSizeEqualToEndSize);
        return system;
    }

    std::string writeList(const std::string& name, const std::string& entries) {
        const std::string path = dir.file(name);
        // The entries go between the opening and closing dict tags verbatim, so a case can also
        // pass text that breaks the structure, as NotAList does.
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" << entries
                            << "</dict></plist>\n";
        return path;
    }

    // std::to_string prints six decimals, so 0.5 is written as 0.500000 inside the real element.
    static std::string real(const char* key, float value) {
        return std::string("<key>") + key + "</key><real>" + std::to_string(value) + "</real>";
    }

    quorvex_test::TempDir dir;
};

TEST_F(ParticleSystemTest, EmitsAtItsRateAndKeepsTheRemainderWithoutBurstingWhenFull) {
    CCParticleSystemQuad* system = plainSystem(100, 10, 0, CCPoint(0, 0));
    // Rate 10 means one birth per 0.1 s, so 0.35 s gives three.
    system->update(0.35f);
    EXPECT_EQ(system->getParticleCount(), 3u);
    system->update(0.06f);  // 0.05 kept + 0.06 passes one more interval
    EXPECT_EQ(system->getParticleCount(), 4u);

    // Room for only two, with a 1 s life so both die within the second step.
    CCParticleSystemQuad* full = plainSystem(2, 10, 0, CCPoint(0, 0));
    full->setLife(1);
    // 0.21 s is enough to fill both slots; emission time that passes while full must not pile up.
    full->update(0.21f);
    EXPECT_EQ(full->getParticleCount(), 2u);
    full->update(1.0f);  // both die; the counter did not grow while full
    EXPECT_EQ(full->getParticleCount(), 0u);
    full->update(0.05f);  // so no burst follows
    EXPECT_EQ(full->getParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, GravityModeMovesEachParticleByItsVelocityEveryStep) {
    CCParticleSystemQuad* system = plainSystem(10, 1000, 10, CCPoint(0, -20));
    // One slot only: the first step spans ten 0.001 s intervals at rate 1000 but can hold a single
    // particle.
    system->setTotalParticles(1);
    system->update(0.01f);  // born and stepped once
    ASSERT_EQ(system->getParticleCount(), 1u);
    float vy = 0, x = 0, y = 0;
    // Mirrors the step order the check expects: velocity first gains gravity times dt, then
    // position moves by the new velocity, so y already bends in the birth step.
    vy += -20 * 0.01f;
    x += 10 * 0.01f;
    y += vy * 0.01f;
    // Nine frames of 0.1 s bring the total to 0.91 s; the reference sums in the same order so
    // float rounding stays within 1e-4.
    for (int frame = 0; frame < 9; ++frame) {
        system->update(0.1f);
        vy += -20 * 0.1f;
        x += 10 * 0.1f;
        y += vy * 0.1f;
    }
    const q2d::sCCParticle& p = system->getParticles()[0];
    EXPECT_NEAR(p.pos.x, x, 1e-4f);
    EXPECT_NEAR(p.pos.y, y, 1e-4f);
    // The quad is centred on the drawing position, half the size each way.
    const q2d::ccV3F_C4B_T2F_Quad& quad = system->getQuads()[0];
    EXPECT_NEAR(quad.bl.vertices.x, x - 2, 1e-4f);
    EXPECT_NEAR(quad.tr.vertices.y, y + 2, 1e-4f);
}

TEST_F(ParticleSystemTest, ASeededRunRepeatsItsCountAndPositions) {
    auto run = [] {
        // Seeding inside the lambda, before the system is created, gives both runs the same random
        // sequence from their start.
        q2d::ccRandomSeed(1234);
        q2d::CCParticleGalaxy* system = q2d::CCParticleGalaxy::create();
        std::vector<float> out;
        // Thirty frames of 1/30 s add up to about one second of emission.
        for (int frame = 0; frame < 30; ++frame) system->update(1.0f / 30);
        // The count leads the vector, followed by x and y of each live particle in array order.
        out.push_back(float(system->getParticleCount()));
        for (unsigned i = 0; i < system->getParticleCount(); ++i) {
            out.push_back(system->getParticles()[i].pos.x);
            out.push_back(system->getParticles()[i].pos.y);
        }
        return out;
    };
    const std::vector<float> first = run();
    // 200 particles over 4 s of life: 50 a second, so 49 after one second (the last interval
    // lands on the boundary and waits for the next frame).
    EXPECT_NEAR(first[0], 49, 1);
    // Exact equality of the float vectors: the second run must reproduce every position bit for
    // bit.
    EXPECT_EQ(first, run());
}

TEST_F(ParticleSystemTest, RadiusModeCirclesTheCentreAndMinusOneKeepsTheRadius) {
    CCParticleSystemQuad* system = CCParticleSystemQuad::createWithTotalParticles(1);
    // In radius mode the position comes from a radius and an angle rather than from velocity and
    // gravity.
    system->setEmitterMode(q2d::kCCParticleModeRadius);
    system->setDuration(q2d::kCCParticleDurationInfinity);
    system->setEmissionRate(1000);
    system->setLife(10);
    system->setStartRadius(20);
    // The start-equals-end constant keeps the radius fixed at 20 for the particle's whole life.
    system->setEndRadius(q2d::kCCParticleStartRadiusEqualToEndRadius);
    system->setRotatePerSecond(90);
    system->setAngle(0);
    // 0.001 s is exactly one interval at rate 1000, so the single slot fills here; the ten 0.1 s
    // steps then add one second, 90 degrees of turn.
    system->update(0.001f);
    for (int i = 0; i < 10; ++i) system->update(0.1f);
    ASSERT_EQ(system->getParticleCount(), 1u);
    const q2d::sCCParticle& p = system->getParticles()[0];
    EXPECT_NEAR(std::hypot(p.pos.x, p.pos.y), 20, 1e-3f);
    // A quarter turn per second from angle 0 (drawn at -cos, -sin): (0, -20) after one second.
    EXPECT_NEAR(p.pos.x, 0, 0.05f);
    EXPECT_NEAR(p.pos.y, -20, 0.05f);
}

TEST_F(ParticleSystemTest, DurationStopsEmissionAndResetKillsTheLiveParticles) {
    q2d::CCParticleExplosion* explosion = q2d::CCParticleExplosion::create();
    // The explosion preset's rate; its duration ends emission between the 0.05 s and 0.11 s checks
    // below.
    EXPECT_FLOAT_EQ(explosion->getEmissionRate(), 7000);
    explosion->update(0.05f);
    EXPECT_TRUE(explosion->isActive());
    explosion->update(0.06f);
    EXPECT_FALSE(explosion->isActive());
    // Once inactive no more are born, so the count can only fall as particles die.
    const unsigned born = explosion->getParticleCount();
    explosion->update(0.1f);
    EXPECT_LE(explosion->getParticleCount(), born);

    // Rate 100 emits every 0.01 s; 0.05 s gives four, the fifth interval ending on the boundary.
    CCParticleSystemQuad* system = plainSystem(10, 100, 0, CCPoint(0, 0));
    system->update(0.05f);
    ASSERT_EQ(system->getParticleCount(), 4u);
    system->resetSystem();
    // Lowered to 50 a second, 0.02 s apart, longer than the 0.015 s step that follows.
    system->setEmissionRate(50);
    system->update(0.015f);  // the old four die, the one born in this update lives
    EXPECT_EQ(system->getParticleCount(), 1u);
}

TEST_F(ParticleSystemTest, RotationTurnsTheQuadClockwise) {
    CCParticleSystemQuad* system = plainSystem(1, 1000, 0, CCPoint(0, 0));
    system->setStartSpin(90);
    system->setEndSpin(90);
    // 0.002 s spans two intervals at rate 1000, but the one slot takes a single particle, which
    // stays at the origin with speed 0.
    system->update(0.002f);
    const q2d::ccV3F_C4B_T2F_Quad& quad = system->getQuads()[0];
    // Size 4 at the origin: the top-left corner moves to where the top-right one was.
    EXPECT_NEAR(quad.tl.vertices.x, 2, 1e-5f);
    EXPECT_NEAR(quad.tl.vertices.y, 2, 1e-5f);
    EXPECT_NEAR(quad.tr.vertices.x, 2, 1e-5f);
    EXPECT_NEAR(quad.tr.vertices.y, -2, 1e-5f);
}

TEST_F(ParticleSystemTest, TotalsAreBoundedByWhatSixteenBitIndicesAddress) {
    // The cap 16384 times four vertices is 65536, the count a 16-bit index can reach.
    EXPECT_NE(CCParticleSystemQuad::createWithTotalParticles(q2d::kCCParticleMaxTotal), nullptr);
    const std::string log = captured([] {
        // One past the cap and zero both make the factory return null, each with one log line.
        EXPECT_EQ(CCParticleSystemQuad::createWithTotalParticles(q2d::kCCParticleMaxTotal + 1), nullptr);
        EXPECT_EQ(CCParticleSystemQuad::createWithTotalParticles(0), nullptr);
    });
    EXPECT_EQ(occurrences(log, "is outside 1 to 16384"), 2);
    CCParticleSystemQuad* system = plainSystem(10, 100, 0, CCPoint(0, 0));
    // An out-of-range total leaves the system at its old size rather than failing.
    system->setTotalParticles(q2d::kCCParticleMaxTotal + 1);
    EXPECT_EQ(system->getTotalParticles(), 10u);
    system->setTotalParticles(40);  // grows the arrays
    EXPECT_EQ(system->getTotalParticles(), 40u);
    // Rate 100 for 0.5 s would emit about fifty; the forty slots cap the count.
    system->update(0.5f);
    EXPECT_EQ(system->getParticleCount(), 40u);
}

TEST_F(ParticleSystemTest, ReadsAPropertyList) {
    const std::string entries =
        "<key>maxParticles</key><integer>20</integer>" + real("angle", 45) + real("duration", -1) +
        "<key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</key><integer>1</integer>" +
        real("startColorRed", 1) + real("startColorAlpha", 0.5f) + real("startParticleSize", 8) +
        real("finishParticleSize", -1) + real("sourcePositionx", 12) + real("sourcePositiony", 7) +
        real("gravityx", 3) + "<key>emitterType</key><integer>1</integer>" + real("maxRadius", 30) +
        real("minRadius", 5) + real("rotatePerSecond", 180) + real("particleLifespan", 4) +
        "<key>textureFileName</key><string>missing/none.png</string>";
    // The list sets emitter type 1, radius mode, so its gravity keys are skipped while the radius
    // and rotation keys apply.
    CCParticleSystemQuad* system = CCParticleSystemQuad::create(writeList("radius.plist", entries).c_str());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTotalParticles(), 20u);
    EXPECT_FLOAT_EQ(system->getAngle(), 45);
    // The 770 source with destination 1 is the pair that makes the system report additive
    // blending.
    EXPECT_TRUE(system->isBlendAdditive());
    EXPECT_FLOAT_EQ(system->getStartColor().a, 0.5f);
    // The sourcePosition keys set the node's position; the emitter's own source position stays
    // zero.
    EXPECT_FLOAT_EQ(system->getPosition().x, 12);
    EXPECT_FLOAT_EQ(system->getSourcePosition().x, 0);
    EXPECT_EQ(system->getEmitterMode(), q2d::kCCParticleModeRadius);
    EXPECT_FLOAT_EQ(system->getGravity().x, 0);  // the gravity keys are read in gravity mode only
    // maxRadius feeds the start radius and minRadius the end radius.
    EXPECT_FLOAT_EQ(system->getStartRadius(), 30);
    EXPECT_FLOAT_EQ(system->getEndRadius(), 5);
    // No emission-rate key is given, and the rate comes out as maxParticles over particleLifespan:
    // 20 / 4 = 5 a second.
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 5);
    EXPECT_EQ(system->getTexture(), nullptr);  // a name that does not load and no embedded data
}

// The documented most is loadable from a list (one more is refused below).
std::string kLifeSpan() { return "<key>particleLifespan</key><real>1</real>"; }

TEST_F(ParticleSystemTest, APropertyListMayAskForExactlyTheMostParticles) {
    // 16384 is the cap itself, accepted from a file just as from the factory.
    const std::string entries = "<key>maxParticles</key><integer>16384</integer>" + kLifeSpan();
    CCParticleSystemQuad* system = CCParticleSystemQuad::create(writeList("most.plist", entries).c_str());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTotalParticles(), q2d::kCCParticleMaxTotal);
}

// One refused list: name becomes the case's suffix, entries fill the dict, and logged must appear
// somewhere in the captured log.
struct BadList {
    const char* name;
    std::string entries;
    const char* logged;
};

class BadPropertyListTest : public ParticleSystemTest, public ::testing::WithParamInterface<BadList> {};

TEST_P(BadPropertyListTest, IsRefusedWithALogLine) {
    const std::string path = writeList("bad.plist", GetParam().entries);
    // The factory must return null; its log is captured for the two checks below.
    const std::string log = captured([&] { EXPECT_EQ(CCParticleSystemQuad::create(path.c_str()), nullptr); });
    EXPECT_NE(log.find(GetParam().logged), std::string::npos) << log;
    // The refused system was held by nothing else when its factory deleted it.
    EXPECT_EQ(occurrences(log, "Object being deleted with ref count"), 0) << log;
}

// The lifespan alone, with no maxParticles key, which the loader reports as maxParticles 0.
const std::string kLife = "<key>particleLifespan</key><real>1</real>";

// Cases: a missing, negative or over-cap maxParticles, emitter type 2, embedded texture data that
// is not Base64 or does not inflate, and NotAList, which closes the dict at once and so fails the
// same way as a missing maxParticles.
INSTANTIATE_TEST_SUITE_P(
    Lists, BadPropertyListTest,
    ::testing::Values(BadList{"NoMaxParticles", kLife, "maxParticles 0"},
                      BadList{"NegativeMaxParticles", "<key>maxParticles</key><integer>-5</integer>", "maxParticles -5"},
                      BadList{"OnePastTheCap", "<key>maxParticles</key><integer>16385</integer>", "maxParticles 16385"},
                      BadList{"UnknownEmitter",
                              "<key>maxParticles</key><integer>5</integer><key>emitterType</key><integer>2</integer>",
                              "emitter type 2"},
                      BadList{"EmbeddedDataNotBase64",
                              "<key>maxParticles</key><integer>5</integer><key>textureImageData</key><string>A</string>",
                              "not Base64"},
                      BadList{"EmbeddedDataNotCompressed",
                              "<key>maxParticles</key><integer>5</integer><key>textureImageData</key>"
                              "<string>aGVsbG8gd29ybGQ=</string>",
                              "does not inflate"},
                      BadList{"NotAList", "</dict><dict>", "maxParticles 0"}),
    [](const ::testing::TestParamInfo<BadList>& info) { return std::string(info.param.name); });

}  // namespace
