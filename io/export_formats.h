// The one table of the formats `export` writes: their names, the extensions
// that pick them and the writer of each. The export dialog's filters, the
// help, the messages that list the extensions and the map export writer's
// choice of format by extension all read it.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/export.h"

namespace mz {

struct ExportFormatRow {
    const char* name;                     // as the export dialog and the help show it
    std::vector<const char*> extensions;  // lower case, without the dot; the first is the format's own
    const char* driver;                   // GDAL/OGR's name of the format; nullptr: written by the program only
    std::optional<ExportFormat> own;      // written by the program itself, without GDAL
};

// Every format, in the order the dialog and the help list them.
const std::vector<ExportFormatRow>& ExportFormatTable();

// The rows a program can write: those of its own, and with GDAL/OGR the map
// formats too.
std::vector<const ExportFormatRow*> ExportFormatsWritten(bool withGdal);

// The row whose extensions hold that of `path` (any case), or null.
const ExportFormatRow* ExportFormatRowFor(const std::string& path);

// ".svg, .gpkg, ... or .geojsonl": the extensions that pick a format, each
// format's first, for the messages.
std::string ExportExtensionList(bool withGdal);
// The same as all but the last (".svg, .gpkg, ...") and the last (".geojsonl"),
// for messages that put their own word for "or" between them.
std::pair<std::string, std::string> ExportExtensionsAndLast(bool withGdal);

}  // namespace mz
