#include "music/song_file.h"

#include <cstring>
#include <new>

namespace {
// Written once at start-up before any load; read by loads afterwards.
FileCallbacks registeredCallbacks;
MemoryBlockLookup memoryBlockLookup = nullptr;
}  // namespace

void setFileCallbacks(FileOpenCallback open, FileCloseCallback close, FileReadCallback read, FileSeekCallback seek,
                      FileTellCallback tell) {
  if (!open || !close || !read || !seek || !tell) {
    registeredCallbacks = FileCallbacks{};
    return;
  }
  registeredCallbacks = FileCallbacks{open, close, read, seek, tell};
}

bool fileCallbacksRegistered() { return registeredCallbacks.open != nullptr; }

std::unique_ptr<SongFile> songFileOpen(const char* name) {
  if (!fileCallbacksRegistered()) return nullptr;
  std::unique_ptr<SongFile> file(new (std::nothrow) SongFile);
  if (!file) return nullptr;
  file->callbacks = registeredCallbacks;
  file->handle = file->callbacks.open(name);
  if (!file->handle) return nullptr;
  return file;
}

std::unique_ptr<SongFile> songFileOpenMemory(std::span<const std::uint8_t> bytes) {
  std::unique_ptr<MemoryFile> memory(new (std::nothrow) MemoryFile);
  std::unique_ptr<SongFile> file(new (std::nothrow) SongFile);
  if (!memory || !file) return nullptr;
  // Files of 4 GiB and more cannot be addressed by the 32-bit positions.
  memory->size = bytes.size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(bytes.size());
  memory->data = bytes.data();
  file->callbacks = FileCallbacks{memoryOpen, memoryClose, memoryRead, memorySeek, memoryTell};
  file->handle = memory.release();
  return file;
}

std::uint32_t songFileRead(void* buffer, std::uint32_t count, SongFile* file) {
  if (!file) return 0;
  return file->callbacks.read(buffer, count, file->handle);
}

void songFileSeek(SongFile* file, std::int32_t offset, int mode) {
  if (!file) return;
  file->callbacks.seek(file->handle, offset, mode);
}

std::uint32_t songFileTell(SongFile* file) {
  if (!file) return 0;
  return file->callbacks.tell(file->handle);
}

void songFileClose(std::unique_ptr<SongFile> file) {
  if (!file) return;
  file->callbacks.close(file->handle);
}

void setMemoryBlockLookup(MemoryBlockLookup lookup) { memoryBlockLookup = lookup; }

void* memoryOpen(const char* name) {
  // The one way this can fail is an allocation failure: then the open fails.
  std::unique_ptr<MemoryFile> memory(new (std::nothrow) MemoryFile);
  if (!memory) return nullptr;
  if (memoryBlockLookup && name) {
    std::span<const std::uint8_t> block = memoryBlockLookup(name);
    memory->data = block.data();
    memory->size = block.size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(block.size());
  }
  return memory.release();
}

void memoryClose(void* handle) {
  // Takes back ownership of the record handed out by memoryOpen; the block
  // itself belongs to whoever serves it.
  std::unique_ptr<MemoryFile> memory(static_cast<MemoryFile*>(handle));
}

std::uint32_t memoryRead(void* buffer, std::uint32_t count, void* handle) {
  auto* memory = static_cast<MemoryFile*>(handle);
  std::uint32_t n = count;
  // Unsigned sum as the file layer has always done it; a sum that wraps past
  // 2^32 must shorten the read too, so compare against the bytes left.
  if (n >= memory->size - memory->position) n = memory->size - memory->position;
  if (n > 0) std::memcpy(buffer, memory->data + memory->position, n);
  memory->position += n;
  return n;
}

void memorySeek(void* handle, std::int32_t offset, int mode) {
  auto* memory = static_cast<MemoryFile*>(handle);
  std::uint32_t delta = static_cast<std::uint32_t>(offset);  // wraps: negative moves back
  switch (mode & 0xFF) {
    case 0:
      memory->position = delta;
      break;
    case 1:
      memory->position += delta;
      break;
    case 2:
      memory->position = memory->size + delta;
      break;
    default:
      break;
  }
  if (memory->position > memory->size) memory->position = memory->size;
}

std::uint32_t memoryTell(void* handle) { return static_cast<MemoryFile*>(handle)->position; }
