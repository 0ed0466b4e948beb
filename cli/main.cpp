#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "session/console.h"

int main(int argc, char** argv) {
    // A reader that goes away (`| head -1`) must not kill a run before it has
    // saved; the run says so once at the end.
    mz::KeepRunningWhenOutputCloses();
    mz::FailWritesBeyondFileSizeLimit();
    std::vector<std::string> args(argv + 1, argv + argc);
    return mz::RunCommandLine(args, std::cout, std::cerr);
}
