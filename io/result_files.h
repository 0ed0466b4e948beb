// The line file (*.car) and the connection file (*.kon) written by "Uložit".
#pragma once

#include <string>

#include "document/angles.h"
#include "document/connections.h"
#include "document/geometry.h"

namespace mz {

// The connection file's name for a line file name: the extension of the file
// name part replaced by "kon", or ".kon" appended when it has none.
std::string ConnectionFileName(const std::string& lineFilePath);

// The whole text of the connection file (CR LF line ends, "C" number format).
std::string ConnectionFileText(const ConnectionTable& table);
// The whole text of the line file.
std::string LineFileText(const Hmapa& map);

// The connection file a save to `lineFilePath` writes: beside the line file,
// and where `lineFilePath` is a symbolic link, beside the file it leads to
// (the pair stays together: a.car -> data/b.car gives data/b.kon).
std::string SavedConnectionFile(const std::string& lineFilePath);

// "Uložit": writes the line file to `lineFilePath` and the connection file
// (SavedConnectionFile) beside it, replacing both together (see
// WriteFilesAtomically). Refuses
// (before writing anything) a name whose connection file would be the line
// file itself. Throws MezorinError naming the file.
void SaveResult(const std::string& lineFilePath, const Hmapa& map, const ConnectionTable& table);

}  // namespace mz
