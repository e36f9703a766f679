// 64-bit FNV-1a over the bytes of plain arrays: a compact fingerprint for
// tests that pin generated content bit for bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ByteDigest {
 public:
  void add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      hash ^= bytes[i];
      hash *= 0x100000001b3ull;
    }
  }
  template <typename T>
  void add(const std::vector<T>& values) {
    add(values.data(), values.size() * sizeof(T));
  }
  std::uint64_t value() const { return hash; }

 private:
  std::uint64_t hash = 0xcbf29ce484222325ull;
};
