// Batch runs of the command-line program: one command list over many files,
// each on a session of its own, in parallel.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cli/modules.h"
#include "session/commands.h"

namespace mz::cli {

inline constexpr char kProgram[] = "mezorin-cli";
// In the names of the output commands, stands for the input's name without
// its extension.
inline constexpr char kNamePlaceholder[] = "{name}";

// A mistake in the command line, reported with exit status 2.
struct UsageError {
    std::string text;
};

struct BatchJob {
    std::string input;
    std::vector<CommandStep> steps;  // the open of `input`, then the commands with their names filled in
};

// One job per input: its open, then `commands` with {name} filled in and the
// names placed in `outdir`. Throws UsageError for an open among the commands,
// an output name without {name} or with a '/', no inputs, an input given
// twice, and outputs that would overwrite an input or be written by two inputs
// (each file of a map export, as `options` decide).
std::vector<BatchJob> PlanBatch(const std::vector<CommandStep>& commands, const std::vector<std::string>& inputs,
                                const std::string& outdir, const RunOptions& options);

// What a batch prints besides the errors.
struct BatchOutput {
    bool quiet = false;  // no line per file done
    bool json = false;   // one FileSummary per file (done or failed) in its place
};

// Runs the jobs on `threads` workers, largest input first, and prints one line
// per file on `out` (or its error on `err`). Returns 1 when any file failed or
// `outdir` cannot be created, 0 otherwise.
int RunBatch(const std::vector<BatchJob>& jobs, const ImageOptions& images, const RunOptions& options,
             const std::string& outdir, unsigned threads, const BatchOutput& output, std::ostream& out,
             std::ostream& err);

}  // namespace mz::cli
