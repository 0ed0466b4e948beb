#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"

int main(int argc, char** argv) {
    // A reader that goes away (`| head -1`) must not kill a run before it has
    // saved: writes to the closed output fail instead, and the run says so
    // once at the end.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    return mz::RunCommandLine(args, std::cout, std::cerr);
}
