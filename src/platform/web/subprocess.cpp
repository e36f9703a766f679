#include "platform/subprocess.h"

namespace platform {

// A page cannot start programs: no program is ever available, and starting
// one fails with a reason.

bool programAvailable(const std::string&) { return false; }

struct ChildProcess::Child {};

ChildProcess::ChildProcess() = default;

ChildProcess::~ChildProcess() = default;

bool ChildProcess::start(const std::vector<std::string>& arguments, const std::string&, std::string& error) {
  error = arguments.empty() ? "no program given"
                            : "cannot start " + arguments[0] + ": a web page cannot run other programs";
  return false;
}

bool ChildProcess::write(const void*, std::size_t) { return false; }

int ChildProcess::finish() { return -1; }

int runProgram(const std::vector<std::string>&, const std::string&) { return -1; }

}  // namespace platform
