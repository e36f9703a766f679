/*
 * Looks up an embedded resource by exact name with a linear scan, returning an empty span when
 * none matches.
 */
#include "platform/resources.h"

namespace platform {

std::span<const std::uint8_t> findResource(std::string_view name) {
  for (const EmbeddedResource& resource : embeddedResources()) {
    if (name == resource.name) return {resource.data, resource.size};
  }
  return {};
}

}  // namespace platform
