// The welded box primitive, normals from positions and texture coordinates from normals.
#include <cassert>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "meshgen/mesh.h"
#include "meshgen/vector_arithmetic.h"

namespace {

using meshgen::difference;
using meshgen::normalizedOrZero;

// One side of the box: four corners and its quad winding.
struct BoxSide {
  int a, b, c, d;
  bool windingA;  // quad (p, p+1, q+1, q); otherwise (p+1, p, q, q+1)
};

// Generation order +z, -y, +x, -z, +y, -x; each winding makes the side face outward.
constexpr BoxSide BOX_SIDES[6] = {
    {0, 3, 1, 2, true},  {0, 4, 1, 5, false}, {1, 2, 5, 6, true},
    {4, 7, 5, 6, false}, {2, 6, 3, 7, false}, {0, 3, 4, 7, false},
};

// Exact coordinates as a hash key; +0 and -0 compare equal, so they share a key.
struct CoordinateKey {
  std::uint32_t x, y, z;
  bool operator==(const CoordinateKey&) const = default;
};

// The bits of a float (std::bit_cast, which not every C++20 library has yet).
std::uint32_t bitsOf(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

CoordinateKey keyOf(const Vector3& p) { return {bitsOf(p.x + 0.0f), bitsOf(p.y + 0.0f), bitsOf(p.z + 0.0f)}; }

struct CoordinateHash {
  std::size_t operator()(const CoordinateKey& k) const {
    std::uint64_t h = k.x;
    h = h * 0x9E3779B97F4A7C15ull ^ k.y;
    h = h * 0x9E3779B97F4A7C15ull ^ k.z;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

}  // namespace

void Mesh::buildBox(float sizeX, float sizeY, float sizeZ, int segmentCount) {
  assert(segmentCount >= 1);
  vertexNormals.clear();
  faceNormals.clear();
  positions.clear();
  faces.clear();
  texCoords.clear();
  segments = segmentCount;

  // The negative half is computed as size * -0.5, not as -(size * 0.5).
  const float px = static_cast<float>(static_cast<double>(sizeX) * 0.5);
  const float py = static_cast<float>(static_cast<double>(sizeY) * 0.5);
  const float pz = static_cast<float>(static_cast<double>(sizeZ) * 0.5);
  const float nx = static_cast<float>(static_cast<double>(sizeX) * -0.5);
  const float ny = static_cast<float>(static_cast<double>(sizeY) * -0.5);
  const float nz = static_cast<float>(static_cast<double>(sizeZ) * -0.5);
  const Vector3 corners[8] = {
      {nx, ny, pz}, {px, ny, pz}, {px, py, pz}, {nx, py, pz}, {nx, ny, nz}, {px, ny, nz}, {px, py, nz}, {nx, py, nz},
  };

  const int n = segmentCount;
  const int side = (n + 1) * (n + 1);
  positions.reserve(8 + 6 * side);
  positions.insert(positions.end(), corners, corners + 8);
  for (const BoxSide& s : BOX_SIDES) {
    for (int i = 0; i <= n; ++i) {
      // Grid parameters are rounded to single precision before use.
      const float t = static_cast<float>(static_cast<double>(i) / n);
      const Vector3 p = lerp(corners[s.a], corners[s.b], t);
      const Vector3 q = lerp(corners[s.c], corners[s.d], t);
      for (int j = 0; j <= n; ++j) {
        const float u = static_cast<float>(static_cast<double>(j) / n);
        positions.push_back(lerp(p, q, u));
      }
    }
  }

  faces.reserve(6 * n * n);
  std::uint32_t base = 8;
  for (const BoxSide& s : BOX_SIDES) {
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        const std::uint32_t p = base + static_cast<std::uint32_t>(i * (n + 1) + j);
        const std::uint32_t q = base + static_cast<std::uint32_t>((i + 1) * (n + 1) + j);
        faces.push_back(s.windingA ? Quad{{p, p + 1, q + 1, q}} : Quad{{p + 1, p, q, q + 1}});
      }
    }
    base += static_cast<std::uint32_t>(side);
  }

  weld();
}

void Mesh::weld() {
  std::unordered_map<CoordinateKey, std::uint32_t, CoordinateHash> firstIndex;
  firstIndex.reserve(positions.size());
  std::vector<std::uint32_t> newIndex(positions.size());
  std::size_t kept = 0;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const auto [entry, inserted] = firstIndex.try_emplace(keyOf(positions[i]), static_cast<std::uint32_t>(kept));
    if (inserted) {
      positions[kept] = positions[i];  // kept <= i: survivors keep their order
      ++kept;
    }
    newIndex[i] = entry->second;
  }
  positions.resize(kept);
  for (Quad& face : faces) {
    for (std::uint32_t& index : face.index) index = newIndex[index];
  }
}

void Mesh::computeNormals() {
  faceNormals.resize(faces.size());
  for (std::size_t f = 0; f < faces.size(); ++f) {
    const Vector3& p0 = positions[faces[f].index[0]];
    const Vector3& p1 = positions[faces[f].index[1]];
    const Vector3& p2 = positions[faces[f].index[2]];
    faceNormals[f] = normalizedOrZero(difference(p1, p0).cross(difference(p2, p1)));
  }
  vertexNormals.resize(positions.size());
  for (std::size_t v = 0; v < positions.size(); ++v) {
    // The direction from the origin: exact for shapes inflated around it.
    vertexNormals[v] = normalizedOrZero(positions[v]);
  }
}

void Mesh::mapTexCoords(float scaleU, float scaleV) {
  texCoords.resize(texCoords.size() + positions.size());
  for (const Quad& face : faces) {
    for (std::uint32_t v : face.index) {
      // normal() gives (0, 0, 0) where computeNormals has not run yet.
      const Vector3 normal = this->normal(static_cast<int>(v));
      texCoords[v] = TexCoord{static_cast<float>(static_cast<double>(scaleU) * normal.x + 1.0),
                              static_cast<float>(static_cast<double>(scaleV) * normal.y + 1.0)};
    }
  }
}
