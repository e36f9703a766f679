// A fixed-size fountain of additive cross sprites: particles are born at one
// origin with a random velocity around a base, move straight while a drift is
// subtracted, fade at their own rate and are reborn when their life runs out.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include "render/random_source.h"
#include "render/vector3.h"

struct Particle {
  Vector3 position;   // owner's model space
  Vector3 velocity;   // units per second
  float life = 0.0f;  // remaining life, also the draw opacity; reborn below 0
  float fade = 0.0f;  // life lost per second
};

class ParticleSystem {
 public:
  std::vector<Particle> particles;  // empty until init
  std::uint16_t count = 0;
  GLuint texture = 0;  // raw GL texture name bound for drawing
  Vector3 origin;
  Vector3 baseVelocity;
  float spread = 0.0f;     // width of the random range per velocity component; at least 0.01
  float fadeScale = 0.0f;  // multiplier of every particle's fade rate
  Vector3 drift;           // subtracted from every velocity, units per second

  // Allocates count particles and gives each its first birth, in index order.
  void init(int newCount, GLuint newTexture, RandomSource& random);
  // Five draws in this order: y, x, z velocity offsets, life, fade. A spread
  // below 0.01 gives every particle exactly base - spread / 2 (still five draws).
  void respawn(Particle& particle, RandomSource& random);
  // Moves every particle by (velocity - drift) * dt and ages it by fade * dt;
  // a particle whose life falls below 0 is reborn at once.
  void update(float dt, RandomSource& random);
  // Additive blending, depth writes off, culling off while drawing; leaves
  // blending off, depth writes and culling on, 2D texturing on.
  void draw(float half);
};
