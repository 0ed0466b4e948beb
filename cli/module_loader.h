// Modules that mezorin-cli loads from beside itself the first time a command
// needs them, so that runs which do not need a library never load it.
#pragma once

#include <string>

namespace mz::cli {

// The path of the module `fileName` in the folder of the running program.
std::string ModuleBesideProgram(const char* fileName);

// Whether that module is there.
bool HaveModule(const char* fileName);

// Loads the module `fileName` and returns what its function `entry` (no
// arguments) returns. Throws MezorinError naming the module, saying it is
// `what` ("the image support"), when it cannot be loaded or lacks `entry`.
const void* LoadModule(const char* fileName, const char* entry, const std::string& what);

}  // namespace mz::cli
