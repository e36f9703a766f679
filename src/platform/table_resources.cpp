#include "platform/resources.h"

// Named blocks looked up in the embedder's table (every backend but Windows,
// whose blocks are resources of the executable).

namespace platform {

std::span<const std::uint8_t> findResource(std::string_view name) {
  for (const EmbeddedResource& resource : embeddedResources()) {
    if (name == resource.name) return {resource.data, resource.size};
  }
  return {};
}

}  // namespace platform
