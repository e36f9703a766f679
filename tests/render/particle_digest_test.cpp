// A fountain's particles bit for bit after many updates. Each coordinate is
// advanced by velocity * dt and pulled back by drift * dt, each step rounded to
// float; an optimiser that fuses the two steps in double drifts by an ulp per
// update. The digest was taken from an unoptimised build and from clang, which
// agree.
#include <gtest/gtest.h>

#include <cstdio>

#include "byte_digest.h"
#include "render/particle_system.h"

namespace {

TEST(ParticleDigest, FountainAfterSixHundredUpdatesIsBitForBitTheRoundedArithmetic) {
  RandomSource random;
  ParticleSystem system;
  system.origin = Vector3(0.0f, -2.0f, 0.5f);
  system.baseVelocity = Vector3(0.0f, 15.0f, 0.0f);
  system.spread = 10.0f;
  system.fadeScale = 0.25f;
  system.drift = Vector3(0.25f, 7.0f, -0.125f);
  system.init(600, 2, random);
  for (int frame = 0; frame < 600; ++frame) system.update(1.0f / 60.0f, random);

  ByteDigest digest;
  digest.add(system.particles);
  const std::uint32_t state = random.currentState();
  digest.add(&state, sizeof state);
  char actual[32];
  std::snprintf(actual, sizeof actual, "0x%016llxull", static_cast<unsigned long long>(digest.value()));
  EXPECT_EQ(digest.value(), 0xb31c4871be5db385ull) << "the particles now hash to " << actual;
}

}  // namespace
