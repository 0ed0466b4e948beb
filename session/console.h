// Running commands on a terminal: messages as lines on a stream, a progress
// bar on standard error, a failure as one line naming the command.
#pragma once

#include <functional>
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/progress.h"
#include "session/commands.h"

namespace mz {

// Each message as one line of `out`.
class StreamMessages : public MessageSink {
public:
    explicit StreamMessages(std::ostream& out) : out_(out) {}
    void showMessage(const std::string& text) override;

private:
    std::ostream& out_;
};

// A reader that goes away (`| head -1`) must not end a run before it has
// written its files: after this, writes to a closed pipe fail instead of
// killing the process (SIGPIPE is ignored).
void KeepRunningWhenOutputCloses();

// A write beyond the limit of `ulimit -f` must fail as an error the command
// reports ("File too large") instead of killing the process: SIGXFSZ is
// ignored. The writers then leave no temporary file behind.
void FailWritesBeyondFileSizeLimit();

// When writing to `out` has failed (a closed standard output), says so on
// `err` as "PROGRAM: standard output was closed; ...", once per stream
// however often it is called. The work and the exit status are not affected.
void ReportLostOutput(std::ostream& out, std::ostream& err, std::string_view program);

// How a step of RunSteps failed: which, with the exception's text, or that
// memory ran out; and how long it ran.
struct StepFailure {
    std::size_t index = 0;
    std::string what;
    bool outOfMemory = false;
    double seconds = 0.0;
};

// The loop of every list of steps, on the console and in a batch: runs
// `steps` in order with `runner`, calling `before` (if any) before each step
// and `after` (if any) after each that ran, with its seconds. The first step
// that throws a std::exception stops the loop; it is returned.
std::optional<StepFailure> RunSteps(CommandRunner& runner, const std::vector<CommandStep>& steps,
                                    const std::function<void(const CommandStep&)>& before,
                                    const std::function<void(const CommandStep&, double seconds)>& after);

// Runs `steps` in order on a new session. The messages go to `out`, a
// progress bar to standard error when `showProgress`; the first failure stops
// the run with the line "PROGRAM: COMMAND: what went wrong" on `err`. Files
// written by earlier steps stay. A step that would write over a file opened
// before it (WhyOverwritesInput), or a file two steps would write
// (WhyWritesTwice), stops the run before anything runs. A closed
// `out` does not stop the commands (KeepRunningWhenOutputCloses); it is
// reported at the end (ReportLostOutput). Returns 0 when every step ran, 1
// otherwise.
int RunOnConsole(const std::vector<CommandStep>& steps, ImageSupport& images, const RunOptions& options,
                 bool showProgress, std::string_view program, std::ostream& out, std::ostream& err);

class TerminalProgress;

// What RunOnConsole shows besides errors, and who hears of each command.
struct ConsoleOptions {
    // The progress bar to draw on; none when null.
    TerminalProgress* progress = nullptr;
    // The commands' messages ("Hotovo", "Počet chyb N") on `out`.
    bool showMessages = true;
    // After each command, "PROGRAM: COMMAND: 0.123 s" on `err`.
    bool showTimes = false;
    // After each command that ran: the session as it left it, its seconds.
    std::function<void(const CommandStep&, const Session&, double seconds)> ran;
    // A command that failed, with its message (as printed after "PROGRAM: ").
    std::function<void(const CommandStep&, const std::string& message)> failed;
};

// RunOnConsole with these options. The bar is cleared before any line is
// printed.
int RunOnConsole(const std::vector<CommandStep>& steps, ImageSupport& images, const RunOptions& options,
                 const ConsoleOptions& console, std::string_view program, std::ostream& out, std::ostream& err);

}  // namespace mz
