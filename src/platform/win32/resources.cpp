#include "platform/resources.h"

#include <windows.h>

#include <string>

namespace platform {

// RT_RCDATA resources of the executable itself, put there by the resource
// compiler; they stay mapped for the life of the process.
std::span<const std::uint8_t> findResource(std::string_view name) {
  std::string resourceName(name);
  HRSRC resource = FindResourceA(nullptr, resourceName.c_str(), RT_RCDATA);
  if (!resource) return {};
  HGLOBAL loaded = LoadResource(nullptr, resource);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return {};
  return {static_cast<const std::uint8_t*>(bytes), static_cast<std::size_t>(SizeofResource(nullptr, resource))};
}

}  // namespace platform
