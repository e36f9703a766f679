// Named byte blocks compiled into the executable at build time
// (see cmake/embed_resources.cmake): the song "MODULE" and the logo "VEXMOR1".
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

// The table the embedder generates and links into the program, where the
// blocks are a table of our own (on Windows they are RT_RCDATA resources of
// the executable instead, found by name).
std::span<const EmbeddedResource> embeddedResources();

}  // namespace platform
