// What --json prints: one object per file, on one line of its own.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "session/commands.h"

namespace mz::cli {

// The run of one file: from its open to the next open or the end.
struct FileSummary {
    std::string file;                     // as given to open ("-": standard input)
    std::optional<int> lines;             // after vectorize
    std::optional<int> connections;       // after join: links between line ends
    std::optional<int> unjoinedEnds;      // after join: the ends "Počet chyb N" counts
    std::optional<double> inkCovered;     // after complete: share of the ink's length the lines cover
    std::optional<double> tracedCovered;  // the same for the traced lines alone
    double seconds = 0.0;                 // of the commands that ran
    std::vector<std::string> written;     // the files the commands wrote, in order
    std::optional<std::string> error;     // "COMMAND: what went wrong"
    // After heights or elevate: merged lines by where their height came from
    // (none, known, derived, profile).
    std::optional<std::array<int, 4>> heights;

    // Takes in a command that ran with `options`, leaving `session` as given,
    // in `seconds`.
    void ran(const CommandStep& step, const Session& session, double stepSeconds, const RunOptions& options);

    // {"file": ..., "ok": ..., "lines": ..., "connections": ...,
    //  "unjoined_ends": ..., "ink_covered": ..., "traced_covered": ..., "seconds": ..., "written": [...], "error": ...}
    // on one line; a count is null when its command did not run. After
    // heights or elevate also "heights": {"known", "derived", "profile",
    // "none"}, merged lines counted by where their height came from.
    std::string json() const;
};

}  // namespace mz::cli
