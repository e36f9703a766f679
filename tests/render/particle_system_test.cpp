/*
 * Checks how ParticleSystem creates, moves and draws its particles. The init tests copy the
 * RandomSource before the call and replay the copy, which pins both the ranges each random draw
 * maps to and the number and order of the draws. The update tests trace position and life through
 * known steps, including the rule that a particle is reborn only once its life falls below zero.
 * The draw tests check the GL state that draw leaves and the additive brightness of sprites that
 * overlap.
 */
#include "render/particle_system.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gl_feedback.h"
#include "gl_test_context.h"

namespace {

struct Emitter {
  const char* name;
  Vector3 baseVelocity;
  float spread;
  float fadeScale;
  Vector3 drift;
};

// Test names and failure messages show the case by its name.
void PrintTo(const Emitter& c, std::ostream* out) { *out << c.name; }

// The two fountains of the show.
const Emitter FOUNTAIN{"Fountain", {0, 15, 0}, 10, 0.25f, {0, 7, 0}};
const Emitter BURST{"Burst", {0, -0.05f, 0}, 8, 5, {0, 0, 0}};

// Every emitter starts at the origin (1, 2, 3), so the birth tests can check that positions start
// there.
ParticleSystem configured(const Emitter& e) {
  ParticleSystem system;
  system.origin = Vector3(1, 2, 3);
  system.baseVelocity = e.baseVelocity;
  system.spread = e.spread;
  system.fadeScale = e.fadeScale;
  system.drift = e.drift;
  return system;
}

class ParticleBirthTest : public ::testing::TestWithParam<Emitter> {};

TEST_P(ParticleBirthTest, VelocityLifeAndFadeStayInTheirRanges) {
  const Emitter& e = GetParam();
  RandomSource random;
  ParticleSystem system = configured(e);
  system.init(3000, 2, random);
  ASSERT_EQ(system.particles.size(), 3000u);
  EXPECT_EQ(system.count, 3000);
  EXPECT_EQ(system.texture, 2u);
  // Subtracting the base velocity and adding half the spread turns each velocity component back
  // into its raw draw. For the fountain that is rand % 1000 * 0.01, in the range 0 to 9.99.
  const double h = e.spread * 0.5;
  const float base[3] = {e.baseVelocity.x, e.baseVelocity.y, e.baseVelocity.z};
  double lowest[3] = {1e9, 1e9, 1e9};
  double highest[3] = {-1e9, -1e9, -1e9};
  for (const Particle& p : system.particles) {
    EXPECT_EQ(p.position.x, 1.0f);
    EXPECT_EQ(p.position.z, 3.0f);
    const float v[3] = {p.velocity.x, p.velocity.y, p.velocity.z};
    for (int c = 0; c < 3; ++c) {
      double offset = v[c] - base[c] + h;  // 0 .. spread - 0.01 in steps of 0.01
      // The offset times 100 has to sit on a whole number, which shows that the draw moves in
      // steps of 0.01.
      EXPECT_NEAR(offset * 100.0, std::round(offset * 100.0), 1e-3);
      lowest[c] = std::fmin(lowest[c], offset);
      highest[c] = std::fmax(highest[c], offset);
    }
    // Life is expected from (rand % 40 + 60) * 0.01, in the range 0.60 to 0.99.
    EXPECT_GE(p.life, 0.6f - 1e-6f);
    EXPECT_LE(p.life, 0.99f + 1e-6f);
    // Fade is expected from (rand % 100 * 0.1 + 1) * fadeScale, in the range 1 to 10.9 times
    // fadeScale.
    EXPECT_GE(p.fade, 1.0f * e.fadeScale - 1e-5f);
    EXPECT_LE(p.fade, 10.9f * e.fadeScale + 1e-4f);
  }
  // With 3000 particles the test expects both ends of the range to be drawn.
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(lowest[c], 0.0, 1e-4) << "component " << c;
    EXPECT_NEAR(highest[c], e.spread - 0.01, 1e-4) << "component " << c;
  }
}

INSTANTIATE_TEST_SUITE_P(Emitters, ParticleBirthTest, ::testing::Values(FOUNTAIN, BURST),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(ParticleBirth, LifetimesOfTheFountainSpanAQuarterSecondToFourSeconds) {
  RandomSource random;
  ParticleSystem system = configured(FOUNTAIN);
  system.init(3000, 2, random);
  double shortest = 1e9;
  double longest = 0;
  for (const Particle& p : system.particles) {
    // Life falls by fade per second, so life / fade is the lifetime in seconds.
    double lifetime = p.life / p.fade;
    shortest = std::fmin(shortest, lifetime);
    longest = std::fmax(longest, lifetime);
  }
  // The bounds are 0.60 / (10.9 * 0.25) ≈ 0.22 s for the shortest and 0.99 / 0.25 = 3.96 s for the
  // longest.
  EXPECT_GE(shortest, 0.60 / 2.725 - 1e-4);
  EXPECT_LE(longest, 0.99 / 0.25 + 1e-4);
  EXPECT_LT(shortest, 0.3);
  EXPECT_GT(longest, 3.0);
}

TEST(ParticleBirth, DrawsGoToYThenXThenZThenLifeThenFade) {
  RandomSource random;
  random.srand(4242);
  // The copy replays the same sequence, so the test can predict each draw.
  RandomSource reference = random;
  ParticleSystem system = configured(FOUNTAIN);
  // Distinct base components make a swapped axis visible.
  system.baseVelocity = Vector3(100, 200, 300);
  system.init(2, 2, random);
  for (const Particle& p : system.particles) {
    int forY = reference.rand() % 1000;
    int forX = reference.rand() % 1000;
    int forZ = reference.rand() % 1000;
    int forLife = reference.rand() % 40;
    int forFade = reference.rand() % 100;
    // 100 - 5 is the base velocity minus half of the spread, which is 10.
    EXPECT_FLOAT_EQ(p.velocity.x, 100 - 5 + forX * 0.01f);
    EXPECT_FLOAT_EQ(p.velocity.y, 200 - 5 + forY * 0.01f);
    EXPECT_FLOAT_EQ(p.velocity.z, 300 - 5 + forZ * 0.01f);
    EXPECT_FLOAT_EQ(p.life, (forLife + 60) * 0.01f);
    EXPECT_FLOAT_EQ(p.fade, (forFade * 0.1f + 1.0f) * 0.25f);
  }
  EXPECT_EQ(random.currentState(), reference.currentState());  // five draws per particle, no more
}

TEST(ParticleBirth, SpreadTooSmallForOneStepStillDrawsFiveAndSitsAtTheLowEnd) {
  for (float spread : {0.005f, 0.0f, -3.0f}) {
    RandomSource random;
    RandomSource reference = random;
    ParticleSystem system = configured(FOUNTAIN);
    system.spread = spread;
    system.init(4, 2, random);
    // Four particles at five draws each give 20 draws, even when the spread is less than one 0.01
    // step.
    for (int i = 0; i < 20; ++i) reference.rand();
    EXPECT_EQ(random.currentState(), reference.currentState()) << "spread " << spread;
    for (const Particle& p : system.particles) {
      // With no step to add, each component sits at base - spread / 2. For a spread of -3 that is
      // 15 + 1.5.
      EXPECT_FLOAT_EQ(p.velocity.y, 15.0f - spread * 0.5f) << "spread " << spread;
      EXPECT_FLOAT_EQ(p.velocity.x, -spread * 0.5f) << "spread " << spread;
    }
  }
}

TEST(ParticleUpdate, ZeroStepChangesNothingAndRebirthsNothing) {
  RandomSource random;
  ParticleSystem system = configured(FOUNTAIN);
  system.init(300, 2, random);
  system.particles[7].life = 0.0f;  // at exactly zero, not below
  std::vector<Particle> before = system.particles;
  std::uint32_t state = random.currentState();
  system.update(0.0f, random);
  // A byte comparison confirms that a zero step leaves even the particle at life zero untouched,
  // and no random draws are made.
  EXPECT_EQ(std::memcmp(before.data(), system.particles.data(), before.size() * sizeof(Particle)), 0);
  EXPECT_EQ(random.currentState(), state);
}

TEST(ParticleUpdate, MovesByVelocityMinusDriftAndRebirthsOnlyBelowZero) {
  RandomSource random;
  ParticleSystem system = configured(FOUNTAIN);
  system.init(3, 2, random);
  Particle& lasting = system.particles[0];
  lasting.velocity = Vector3(1, 2, 3);
  lasting.life = 0.5f;
  lasting.fade = 4.0f;  // reaches exactly 0 after 0.125 s
  Particle& dying = system.particles[1];
  dying.life = 0.05f;
  dying.fade = 1.0f;
  system.update(0.125f, random);
  // Over 0.125 s: x is 1 + 1 * 0.125, y is 2 + 2 * 0.125 - 7 * 0.125 = 1.375, and z is 3 + 3 *
  // 0.125, because the drift is zero on x and z.
  EXPECT_EQ(lasting.position.x, 1.0f + 0.125f);
  EXPECT_EQ(lasting.position.y, 2.0f + 0.25f - 7 * 0.125f);
  EXPECT_EQ(lasting.position.z, 3.0f + 0.375f);
  EXPECT_EQ(lasting.life, 0.0f);
  system.update(0.0f, random);
  EXPECT_EQ(lasting.position.x, 1.125f) << "a particle at zero lives on";
  // The dying particle's life of 0.05 - 1 * 0.125 is below zero, so by now it must have been
  // reborn at the origin.
  EXPECT_EQ(dying.position.x, 1.0f);  // reborn at the origin
  EXPECT_EQ(dying.position.y, 2.0f);
  EXPECT_GE(dying.life, 0.6f - 1e-6f);
}

TEST(ParticleUpdate, FountainRisesEightUnitsPerSecondOnAverage) {
  RandomSource random;
  ParticleSystem system = configured(FOUNTAIN);
  system.origin = Vector3(0, 0, 0);
  // A tiny fade keeps every particle alive, so no rebirth pulls a position back to the origin.
  system.fadeScale = 0.0001f;  // nobody dies during the step
  system.init(5000, 2, random);
  system.update(0.1f, random);
  double rise = 0;
  for (const Particle& p : system.particles) rise += p.position.y;
  rise /= system.particles.size() * 0.1;
  // The mean y velocity is 15 - 5 + 4.995 = 14.995, and minus a drift of 7 that gives a rise of
  // about 8 units per second.
  EXPECT_NEAR(rise, 8.0, 0.15);
}

TEST(ParticleDraw, AdditiveCrossSpritesWithLifeAsOpacity) {
  REQUIRE_GL();
  testsupport::resetGlState();
  RandomSource random;
  ParticleSystem system = configured(FOUNTAIN);
  system.init(3, 5, random);
  system.particles[0].position = Vector3(0.1f, 0.1f, 0.1f);
  system.particles[1].position = Vector3(-0.2f, 0.0f, 0.0f);
  system.particles[2].position = Vector3(0.0f, -0.3f, 0.2f);
  // Turned so that none of the sprite's squares is seen edge-on.
  glRotatef(30, 0, 1, 0);
  glRotatef(30, 1, 0, 0);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  auto fed = rendertest::recordPrimitives([&] { system.draw(0.1f); });
  ASSERT_EQ(fed.polygons.size(), 3u * 6u);  // three squares, two triangles each, per particle
  for (std::size_t i = 0; i < fed.polygons.size(); ++i) {
    for (const auto& v : fed.polygons[i]) {
      // i / 6 maps a triangle to its particle, which depends on draw emitting each particle's six
      // triangles in particle order.
      EXPECT_FLOAT_EQ(v.a, system.particles[i / 6].life) << "triangle " << i;
      EXPECT_FLOAT_EQ(v.r, 1.0f);
    }
  }
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));  // left as the caller had it
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  GLint value = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
  EXPECT_EQ(value, 5);
  glGetIntegerv(GL_DEPTH_WRITEMASK, &value);
  EXPECT_EQ(value, GL_TRUE);
  // The source factor GL_SRC_ALPHA with destination GL_ONE is the additive function, left selected
  // after blending is turned off.
  glGetIntegerv(GL_BLEND_SRC, &value);
  EXPECT_EQ(value, GL_SRC_ALPHA);
  glGetIntegerv(GL_BLEND_DST, &value);
  EXPECT_EQ(value, GL_ONE);
  // Texture 5 is unbound so that its binding does not carry over.
  glBindTexture(GL_TEXTURE_2D, 0);
}

TEST(ParticleDraw, OverlappingSpritesAddUp) {
  REQUIRE_GL();
  testsupport::resetGlState();
  GLuint white = 0;
  glGenTextures(1, &white);
  glBindTexture(GL_TEXTURE_2D, white);
  const GLubyte texel[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  // The default minification filter expects mipmaps, which this single-level texture lacks, so
  // nearest filtering makes the texture usable.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  RandomSource random;
  ParticleSystem system = configured(FOUNTAIN);
  system.init(2, white, random);
  for (Particle& p : system.particles) {
    p.position = Vector3(0, 0, 0);
    p.life = 0.25f;
  }
  system.draw(0.5f);
  // Only the z-plane square covers the centre; two of them at a quarter each.
  auto centre = testsupport::readPixel(320, 240);
  // Each sprite adds 0.25 * 255 ≈ 64 under the additive function, so the two together come to
  // about 128.
  EXPECT_NEAR(centre[0], 128, 2);
  glDeleteTextures(1, &white);
}

}  // namespace
