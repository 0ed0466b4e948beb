// The command-line program: runs the window's commands headless, in order,
// on one session.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace mz {

// Runs `args` (the words after the program name) and returns the exit code:
// 0 success, 1 a command failed, 2 a usage error. Messages of the commands go
// to `out`, errors to `err`. A progress bar is drawn on standard error when
// `err` is std::cerr and that is a terminal.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace mz
