// "open" in the command-line program: selection files, and images through
// GDAL when the build has it (through Qt's readers otherwise, and for the
// image types GDAL lacks), with the georeference the user gives.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "document/progress.h"
#include "document/session.h"

namespace mz::cli {

struct OpenOptions {
    std::optional<int> threshold;  // images: Otsu's threshold when not given
    bool invert = false;           // images: stroke is the pixels at or above the threshold
    // --world and --srs, read beforehand: they replace what the file says.
    std::optional<std::array<double, 6>> world;
    std::optional<std::string> srsWkt;
    MessageSink* diagnostics = nullptr;  // GDAL's warnings (--verbose)
};

// Whether this build reads images through GDAL (and knows --world and --srs).
bool HaveGdal();

// Opens `path` ("-": standard input) into the session; throws MezorinError.
void OpenRaster(const std::string& path, const OpenOptions& options, Session& session, Progress& progress);

// --world FILE and --srs DEF: throw MezorinError naming what is wrong.
std::array<double, 6> LoadWorldFile(const std::string& path);
std::string LoadCoordinateSystem(const std::string& definition);

}  // namespace mz::cli
