// Named byte blocks compiled into the executable at build time
// (see resources/CMakeLists.txt and cmake/embed_resources.cmake).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

struct EmbeddedResource {
  const char* name;
  const std::uint8_t* data;
  std::size_t size;
};

// The block of that name; an empty span for an unknown name.
std::span<const std::uint8_t> findResource(std::string_view name);

// Defined by the generated resource table that is linked into the program.
std::span<const EmbeddedResource> embeddedResources();

}  // namespace platform
