// A child program fed through its standard input (the video encoder of the
// capture mode). Arguments go straight to the program, never through a
// shell, so paths from the command line cannot steer a command.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// True when a program of that name is found on PATH.
bool programAvailable(const std::string& name);

class ChildProcess {
 public:
  ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();  // closes the pipe and waits

  // Starts arguments[0] (looked up on PATH) with a pipe to its standard
  // input; its standard output is discarded, its standard error goes to
  // errorLogPath (or is inherited when empty).
  bool start(const std::vector<std::string>& arguments, const std::string& errorLogPath, std::string& error);
  // Writes all bytes; false when the child has gone away.
  bool write(const void* data, std::size_t size);
  // Closes the pipe and waits; the child's exit code, or -1 when it did not exit normally.
  int finish();
  bool running() const { return child != nullptr; }

 private:
  struct Child;  // the backend's process and pipe handles
  std::unique_ptr<Child> child;
};

// Runs a program to completion (arguments as above, no shell); its exit code or -1.
int runProgram(const std::vector<std::string>& arguments, const std::string& errorLogPath);

}  // namespace platform
