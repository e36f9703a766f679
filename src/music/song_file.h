// File access for the XM engine: five registrable callbacks (open, close, read,
// seek, tell), the thin SongFile layer the loader reads through, and callbacks
// that serve a named in-memory byte block (an embedded resource) as a file.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

// Callback signatures. The handle is opaque to the engine; `read` takes it last.
using FileOpenCallback = void* (*)(const char* name);  // null on failure
using FileCloseCallback = void (*)(void* handle);
using FileReadCallback = std::uint32_t (*)(void* buffer, std::uint32_t count, void* handle);
// mode: 0 from the start, 1 from the current position, 2 from the end
using FileSeekCallback = void (*)(void* handle, std::int32_t offset, int mode);
using FileTellCallback = std::uint32_t (*)(void* handle);

struct FileCallbacks {
  FileOpenCallback open = nullptr;
  FileCloseCallback close = nullptr;
  FileReadCallback read = nullptr;
  FileSeekCallback seek = nullptr;
  FileTellCallback tell = nullptr;
};

// Engine-wide registration, done once at start-up on the main thread before any
// load. Stores all five when all are non-null; any null pointer clears all five.
void setFileCallbacks(FileOpenCallback open, FileCloseCallback close, FileReadCallback read, FileSeekCallback seek,
                      FileTellCallback tell);
bool fileCallbacksRegistered();

// An open file: the callbacks it was opened with and their handle.
struct SongFile {
  FileCallbacks callbacks;
  void* handle = nullptr;
};

// Opens `name` through the registered callbacks; null when none are registered
// or `open` fails.
std::unique_ptr<SongFile> songFileOpen(const char* name);
// Opens a byte block through the memory callbacks, bypassing the registration
// (tools and tests load from a span). The bytes must outlive the file. Null
// only when memory for the two small records cannot be had.
std::unique_ptr<SongFile> songFileOpenMemory(std::span<const std::uint8_t> bytes);
// Forwarders that tolerate a null file: read and tell give 0, seek does nothing.
std::uint32_t songFileRead(void* buffer, std::uint32_t count, SongFile* file);
void songFileSeek(SongFile* file, std::int32_t offset, int mode);
std::uint32_t songFileTell(SongFile* file);
// Calls `close` and releases the record; a null file is ignored.
void songFileClose(std::unique_ptr<SongFile> file);

// The handle of the memory callbacks.
struct MemoryFile {
  std::uint32_t size = 0;              // bytes
  std::uint32_t position = 0;          // 0..size
  const std::uint8_t* data = nullptr;  // not owned
};

// Where memoryOpen finds named blocks (the program passes its resource table).
// An unknown name must give an empty span.
using MemoryBlockLookup = std::span<const std::uint8_t> (*)(std::string_view name);
void setMemoryBlockLookup(MemoryBlockLookup lookup);

// The memory callbacks. memoryOpen never fails: an unknown name (or no lookup)
// gives an empty file. Reads past the end are shortened; seeks that land past
// the end or wrap below zero leave the position at the end.
void* memoryOpen(const char* name);
void memoryClose(void* handle);
std::uint32_t memoryRead(void* buffer, std::uint32_t count, void* handle);
void memorySeek(void* handle, std::int32_t offset, int mode);
std::uint32_t memoryTell(void* handle);
