/*
 * Replaces every global operator new and delete with versions that take memory from malloc. Each
 * block keeps the malloc address and the requested size in a 16-byte header just below the
 * returned pointer. Atomic totals of live bytes and of their peak are kept and read through the
 * allocationCounter functions. Throwing forms go through allocateOrThrow and nothrow forms return
 * null from allocate. Every delete form ends in release, which finds everything in the header and
 * so ignores any size or alignment argument.
 */
#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
// GCC signals AddressSanitizer with __SANITIZE_ADDRESS__, and Clang signals it through
// __has_feature.
#define TE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TE_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef TE_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Under AddressSanitizer the bytes malloc gives beyond the block handed out
// (the header, the alignment slack before it and the tail) are marked
// unaddressable, so that a read just past a block faults as it would with
// the ordinary operator new; otherwise the slack would hide it.
void markSlack(unsigned char* raw, unsigned char* block, std::size_t size, std::size_t total) {
#ifdef TE_ADDRESS_SANITIZER
  ASAN_POISON_MEMORY_REGION(raw, static_cast<std::size_t>(block - raw));
  ASAN_POISON_MEMORY_REGION(block + size, total - static_cast<std::size_t>(block - raw) - size);
#else
  (void)raw, (void)block, (void)size, (void)total;
#endif
}

void unmarkHeader(void* block, std::size_t bytes) {
#ifdef TE_ADDRESS_SANITIZER
  // The header was poisoned along with the slack, so it must be unpoisoned before release reads
  // it.
  ASAN_UNPOISON_MEMORY_REGION(static_cast<unsigned char*>(block) - bytes, bytes);
#else
  (void)block, (void)bytes;
#endif
}

std::atomic<std::int64_t> live{0};
std::atomic<std::int64_t> peak{0};

// Every block carries, just below the address handed out, the address that
// malloc gave and the size asked for, so that every form of delete finds them.
constexpr std::size_t HEADER = 16;

void* allocate(std::size_t size, std::size_t alignment) {
  // Plain new passes alignment 0, which becomes 16 here. The mask below needs a power of two,
  // which align_val_t values are.
  if (alignment < HEADER) alignment = HEADER;
  auto* raw = static_cast<unsigned char*>(std::malloc(size + alignment + HEADER));
  if (!raw) return nullptr;
  // Rounds raw + 16 up to the alignment, leaving at least 16 bytes for the header. Example: raw
  // 0x1008 with alignment 16 gives (0x1008 + 31) & ~15 = 0x1020, 24 bytes above raw. The block
  // then ends inside the size + 32 bytes asked of malloc.
  std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(raw) + HEADER + alignment - 1) & ~(alignment - 1);
  auto* block = reinterpret_cast<unsigned char*>(at);
  reinterpret_cast<void**>(block)[-2] = raw;
  reinterpret_cast<std::size_t*>(block)[-1] = size;
  markSlack(raw, block, size, size + alignment + HEADER);
  // fetch_add returns the old total, so size is added again to get the new one.
  std::int64_t now = live.fetch_add(static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size);
  std::int64_t highest = peak.load();
  // Raises peak to now unless another thread has already set it higher. A failed
  // compare_exchange_weak reloads highest, and the loop ends once peak ≥ now.
  while (now > highest && !peak.compare_exchange_weak(highest, now)) {
  }
  return block;
}

void release(void* pointer) {
  // Deleting null does nothing.
  if (!pointer) return;
  unmarkHeader(pointer, HEADER);
  live.fetch_sub(static_cast<std::int64_t>(static_cast<std::size_t*>(pointer)[-1]));
  std::free(static_cast<void**>(pointer)[-2]);
}

void* allocateOrThrow(std::size_t size, std::size_t alignment) {
  void* block = allocate(size, alignment);
  if (!block) throw std::bad_alloc();
  return block;
}

}  // namespace

namespace allocationCounter {
std::int64_t liveBytes() { return live.load(); }
std::int64_t peakBytes() { return peak.load(); }
// Later peaks are measured from what is live now, so a test can call this before an operation and
// read peakBytes() after it.
void resetPeak() { peak.store(live.load()); }
}  // namespace allocationCounter

// Alignment 0 means the default of 16 chosen in allocate.
void* operator new(std::size_t size) { return allocateOrThrow(size, 0); }
void* operator new[](std::size_t size) { return allocateOrThrow(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept { release(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { release(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { release(pointer); }
