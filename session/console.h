// Running commands on a terminal: messages as lines on a stream, a progress
// bar on standard error, a failure as one line naming the command.
#pragma once

#include <iosfwd>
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

// Runs `steps` in order on a new session. The messages go to `out`, a
// progress bar to standard error when `showProgress`; the first failure stops
// the run with the line "PROGRAM: COMMAND: what went wrong" on `err`. Files
// written by earlier steps stay. Returns 0 when every step ran, 1 otherwise.
int RunOnConsole(const std::vector<CommandStep>& steps, ImageSupport& images, const RunOptions& options,
                 bool showProgress, std::string_view program, std::ostream& out, std::ostream& err);

}  // namespace mz
