#include "render/particle_system.h"

#include <climits>

#include "render/overlay.h"

namespace {

// Number of 0.01 steps across the spread. A spread below 0.01 (or not a
// number) would make it zero and the modulo divide by zero: one step then,
// so every component sits at base - spread / 2.
int spreadSteps(float spread) {
  double steps = static_cast<double>(spread) * 100.0;
  if (!(steps >= 1.0)) return 1;
  if (steps >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(steps);
}

float advanced(float value, float rate, float dt) {
  return static_cast<float>(static_cast<double>(value) + static_cast<double>(rate) * dt);
}

float retreated(float value, float rate, float dt) {
  return static_cast<float>(static_cast<double>(value) - static_cast<double>(rate) * dt);
}

}  // namespace

void ParticleSystem::init(int newCount, GLuint newTexture, RandomSource& random) {
  count = static_cast<std::uint16_t>(newCount);
  texture = newTexture;
  particles.assign(count, Particle{});
  for (Particle& particle : particles) respawn(particle, random);
}

void ParticleSystem::respawn(Particle& particle, RandomSource& random) {
  particle.position = origin;
  const int n = spreadSteps(spread);
  // The first draw goes to y, the second to x, the third to z.
  const int r1 = random.rand() % n;
  const int r2 = random.rand() % n;
  const int r3 = random.rand() % n;
  const float h = static_cast<float>(static_cast<double>(spread) * 0.5);
  particle.velocity =
      Vector3(static_cast<float>(r2 * 0.01 + baseVelocity.x - h), static_cast<float>(r1 * 0.01 + baseVelocity.y - h),
              static_cast<float>(r3 * 0.01 + baseVelocity.z - h));
  particle.life = static_cast<float>((random.rand() % 40 + 60) * 0.01);  // 0.60 .. 0.99
  particle.fade = static_cast<float>((random.rand() % 100 * 0.1 + 1.0) * fadeScale);
}

void ParticleSystem::update(float dt, RandomSource& random) {
  for (Particle& particle : particles) {
    Vector3& position = particle.position;
    position.x = advanced(position.x, particle.velocity.x, dt);
    position.y = advanced(position.y, particle.velocity.y, dt);
    position.z = advanced(position.z, particle.velocity.z, dt);
    position.x = retreated(position.x, drift.x, dt);
    position.y = retreated(position.y, drift.y, dt);
    position.z = retreated(position.z, drift.z, dt);
    particle.life = retreated(particle.life, particle.fade, dt);
    // A particle at exactly 0 lives on for one more update.
    if (particle.life < 0.0f) respawn(particle, random);
  }
}

void ParticleSystem::draw(float half) {
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  for (const Particle& particle : particles) {
    const GLfloat rgba[4] = {1.0f, 1.0f, 1.0f, particle.life};
    glColor4fv(rgba);
    drawCrossSprite(particle.position, half);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
}
