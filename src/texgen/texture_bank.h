// TextureBank: the ordered list of finished textures. Filled once at start-up
// in generation order (generated texture k is entry k, from 0) and read-only
// afterwards; it owns the records, not the GL objects.
#pragma once

#include <cstddef>
#include <vector>

#include "render/texture.h"

class TextureBank {
 public:
  void append(const Texture& texture) { textures.push_back(texture); }
  // Unchecked index, as scenes use it.
  const Texture& operator[](std::size_t index) const { return textures[index]; }
  // Checked index (throws std::out_of_range).
  const Texture& at(std::size_t index) const { return textures.at(index); }
  std::size_t size() const { return textures.size(); }
  bool empty() const { return textures.empty(); }
  std::vector<Texture>::const_iterator begin() const { return textures.begin(); }
  std::vector<Texture>::const_iterator end() const { return textures.end(); }

 private:
  std::vector<Texture> textures;
};
