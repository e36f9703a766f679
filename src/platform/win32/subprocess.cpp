#include "platform/subprocess.h"

#include <windows.h>
#include <io.h>

#include <cstdio>

#include "platform/win32/text.h"

namespace platform {
namespace {

// A handle closed when it goes out of scope.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE owned) : handle(owned == INVALID_HANDLE_VALUE ? nullptr : owned) {}
  OwnedHandle(OwnedHandle&& other) noexcept : handle(other.release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      reset();
      handle = other.release();
    }
    return *this;
  }
  ~OwnedHandle() { reset(); }

  HANDLE get() const { return handle; }
  explicit operator bool() const { return handle != nullptr; }
  HANDLE release() {
    HANDLE released = handle;
    handle = nullptr;
    return released;
  }
  void reset() {
    if (handle) CloseHandle(handle);
    handle = nullptr;
  }

 private:
  HANDLE handle = nullptr;
};

std::string systemError(const char* what) {
  return std::string(what) + " (error " + std::to_string(GetLastError()) + ")";
}

// One argument as the C runtime's command-line parser reads it back: quoted
// when empty or holding white space or a quote, with the backslashes before a
// quote (or before the closing quote) doubled.
std::string quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    out += c;
    backslashes = 0;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

std::string commandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    line += quoted(argument);
  }
  return line;
}

SECURITY_ATTRIBUTES inheritable() { return SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE}; }

OwnedHandle openNul() {
  SECURITY_ATTRIBUTES attributes = inheritable();
  return OwnedHandle(CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                                 OPEN_EXISTING, 0, nullptr));
}

// Where the child's standard error goes: the log file, or a copy of our own
// (the C runtime's: a program for the desktop may have been handed the
// console after start), or nowhere.
OwnedHandle errorOutput(const std::string& errorLogPath, std::string& error) {
  SECURITY_ATTRIBUTES attributes = inheritable();
  if (!errorLogPath.empty()) {
    // Shared for deletion too: the program removes the log once the child is
    // done, and a helper of the system's may still hold an inherited copy.
    OwnedHandle log(CreateFileW(wideText(errorLogPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                &attributes, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!log) error = systemError(("cannot create " + errorLogPath).c_str());
    return log;
  }
  auto own = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr)));
  HANDLE copy = nullptr;
  if (own == INVALID_HANDLE_VALUE || own == nullptr ||
      !DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    return openNul();
  }
  return OwnedHandle(copy);
}

// Starts the program (found the way CreateProcess finds it: beside this
// program, in the system folders, on PATH; ".exe" added) with standard input
// from input (NUL when null), standard output to NUL and standard error as
// errorOutput gives. No console window opens for it.
OwnedHandle spawn(const std::vector<std::string>& arguments, HANDLE input, const std::string& errorLogPath,
                  std::string& error) {
  OwnedHandle nul = openNul();
  OwnedHandle errors = errorOutput(errorLogPath, error);
  if (!nul || !errors) {
    if (error.empty()) error = systemError("cannot open NUL");
    return {};
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input ? input : nul.get();
  startup.hStdOutput = nul.get();
  startup.hStdError = errors.get();
  // The names in it (the output file) are UTF-8: the wide call takes any of them.
  std::wstring line = wideText(commandLine(arguments));
  PROCESS_INFORMATION process{};
  // Only the handles above are inheritable; bInheritHandles passes them on.
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &process)) {
    error = systemError(("cannot start " + arguments[0]).c_str());
    return {};
  }
  CloseHandle(process.hThread);
  return OwnedHandle(process.hProcess);
}

int waitFor(HANDLE process) {
  DWORD code = 0;
  if (WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(process, &code)) return -1;
  return static_cast<int>(code);
}

}  // namespace

struct ChildProcess::Child {
  OwnedHandle process;
  OwnedHandle input;  // write end of the pipe to the child's standard input; empty once closed
};

bool programAvailable(const std::string& name) {
  if (name.empty() || name.find_first_of("/\\:") != std::string::npos) return false;
  char found[MAX_PATH];
  return SearchPathA(nullptr, name.c_str(), ".exe", MAX_PATH, found, nullptr) != 0;
}

ChildProcess::ChildProcess() = default;

ChildProcess::~ChildProcess() { finish(); }

bool ChildProcess::start(const std::vector<std::string>& arguments, const std::string& errorLogPath,
                         std::string& error) {
  if (arguments.empty()) {
    error = "no program given";
    return false;
  }
  finish();  // a child started before is let go first
  SECURITY_ATTRIBUTES attributes = inheritable();
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  // Room for a whole video frame or more, so the writer rarely waits on the reader.
  if (!CreatePipe(&readEnd, &writeEnd, &attributes, 1 << 20)) {
    error = systemError("cannot create a pipe");
    return false;
  }
  OwnedHandle childEnd(readEnd), ourEnd(writeEnd);
  // Our end stays ours: a child holding it would never see the end of its input.
  SetHandleInformation(ourEnd.get(), HANDLE_FLAG_INHERIT, 0);
  OwnedHandle process = spawn(arguments, childEnd.get(), errorLogPath, error);
  if (!process) return false;
  child = std::make_unique<Child>(Child{std::move(process), std::move(ourEnd)});
  return true;
}

bool ChildProcess::write(const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    if (!child || !child->input) return false;
    DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    // Fails once the child has closed its end (a broken pipe), never signals.
    if (!WriteFile(child->input.get(), bytes, chunk, &written, nullptr)) return false;
    bytes += written;
    size -= written;
  }
  return true;
}

int ChildProcess::finish() {
  if (!child) return -1;
  child->input.reset();
  int code = waitFor(child->process.get());
  child.reset();
  return code;
}

int runProgram(const std::vector<std::string>& arguments, const std::string& errorLogPath) {
  if (arguments.empty()) return -1;
  std::string error;
  OwnedHandle process = spawn(arguments, nullptr, errorLogPath, error);
  return process ? waitFor(process.get()) : -1;
}

}  // namespace platform
