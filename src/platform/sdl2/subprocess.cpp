/*
 * Starts programs with posix_spawnp, never through a shell, and either waits for them (runProgram)
 * or keeps one per ChildProcess and feeds it bytes through a pipe to its standard input. spawn
 * sets up the child's standard streams; waitFor reaps a pid and turns its status into an exit code
 * or -1. start must succeed before write sends anything; finish, also run by start and the
 * destructor, closes the pipe so the child sees end of input, then waits for it.
 */
#include "platform/subprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

// The current environment, handed unchanged to every spawned program.
extern char** environ;

namespace platform {
namespace {

std::vector<char*> argumentPointers(const std::vector<std::string>& arguments) {
  std::vector<char*> pointers;
  // The pointers borrow the strings' storage, so arguments must outlive the spawn call; the
  // trailing null ends the argv list.
  for (const std::string& argument : arguments) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Spawns with stdin from inputFd (or /dev/null when -1), stdout to /dev/null,
// stderr to errorLogPath (inherited when empty). Returns the pid or -1.
int spawn(const std::vector<std::string>& arguments, int inputFd, int closeInChild, const std::string& errorLogPath,
          std::string& error) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (inputFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  if (closeInChild >= 0) posix_spawn_file_actions_addclose(&actions, closeInChild);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (!errorLogPath.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorLogPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  pid_t pid = -1;
  auto pointers = argumentPointers(arguments);
  // posix_spawnp returns an error number instead of setting errno, hence strerror(result) below.
  int result = posix_spawnp(&pid, arguments[0].c_str(), &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) {
    error = "cannot start " + arguments[0] + ": " + std::strerror(result);
    return -1;
  }
  return pid;
}

int waitFor(int pid) {
  int status = 0;
  // Retries when a signal interrupts the wait; any other failure gives -1.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child killed by a signal also gives -1, the same as a failed wait.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool programAvailable(const std::string& name) {
  const char* path = std::getenv("PATH");
  // Names holding a slash are never searched for, and nothing is found when PATH is unset.
  if (!path || name.empty() || name.find('/') != std::string::npos) return false;
  std::stringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty PATH entry stands for the current folder: PATH=/usr/bin::/bin tries /usr/bin/name,
    // ./name, then /bin/name.
    std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
  }
  return false;
}

struct ChildProcess::Child {
  int pid = -1;
  int input = -1;  // write end of the pipe to the child's standard input; -1 once closed
};

ChildProcess::ChildProcess() = default;

ChildProcess::~ChildProcess() { finish(); }

bool ChildProcess::start(const std::vector<std::string>& arguments, const std::string& errorLogPath,
                         std::string& error) {
  if (arguments.empty()) {
    error = "no program given";
    return false;
  }
  finish();  // a child started before is let go first
  // A child that goes away must not kill us with SIGPIPE: write() reports it.
  signal(SIGPIPE, SIG_IGN);
  int fds[2];
  // O_CLOEXEC keeps both ends out of any program started later; the child still gets the read end
  // as its stdin through dup2.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  int pid = spawn(arguments, fds[0], fds[1], errorLogPath, error);
  // The read end now belongs to the child alone; if this process kept it open, writes would not
  // fail once the child exits.
  close(fds[0]);
  if (pid < 0) {
    close(fds[1]);
    return false;
  }
  child = std::make_unique<Child>(Child{pid, fds[1]});
  // Room for a whole video frame or more, so the writer rarely waits on the reader.
  fcntl(child->input, F_SETPIPE_SZ, 1 << 20);
  return true;
}

bool ChildProcess::write(const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    // Without a started child, or with its pipe closed, nothing is written and false comes back.
    if (!child || child->input < 0) return false;
    ssize_t written = ::write(child->input, bytes, size);
    if (written < 0) {
      // A partial write advances bytes and size and the loop sends the rest: 1000 bytes with 600
      // written leaves 400 for the next round.
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

int ChildProcess::finish() {
  if (!child) return -1;
  // Closing before waiting lets the child read to end of input and exit; waiting first would leave
  // both sides stuck.
  if (child->input >= 0) close(child->input);
  int code = waitFor(child->pid);
  // After the reset running() is false, and a second finish returns -1.
  child.reset();
  return code;
}

int runProgram(const std::vector<std::string>& arguments, const std::string& errorLogPath) {
  if (arguments.empty()) return -1;
  std::string error;
  // Standard input is /dev/null and there is no pipe end to close in the child.
  int pid = spawn(arguments, -1, -1, errorLogPath, error);
  return pid < 0 ? -1 : waitFor(pid);
}

}  // namespace platform
