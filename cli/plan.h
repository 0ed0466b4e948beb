// The command line's plan: its command words turned into checked steps (and,
// for a batch, one job per file) before anything runs.
#pragma once

#include <vector>

#include "cli/arguments.h"
#include "cli/batch.h"
#include "session/commands.h"

namespace mz::cli {

// The checked commands, and for a batch one job per file.
struct Plan {
    std::vector<CommandStep> steps;
    std::vector<BatchJob> jobs;
};

// Checks the words of `request` (IN [OUT] becomes the whole job's commands)
// against the command table, the enabling rules, the outputs and standard
// output. Throws UsageError.
Plan CheckRequest(Request& request);

}  // namespace mz::cli
