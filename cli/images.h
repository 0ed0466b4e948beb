// The image work of the command-line program: images through GDAL when the
// build has it (through Qt's readers otherwise, and for the image types GDAL
// lacks), the georeference the user gives.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ink/colour_classes.h"
#include "session/commands.h"

namespace mz::cli {

struct ImageOptions {
    std::optional<int> threshold;        // Otsu's threshold of each image when not given
    bool invert = false;                 // light strokes: stroke at or above the threshold
    MessageSink* diagnostics = nullptr;  // the image library's warnings (--verbose)
    std::vector<Rgb> inks;               // --ink-colour: stroke is what belongs to these colours
    int scale = 1;                       // --scale: the working scale of images, 0 chosen for each
};

// Whether this build reads images through GDAL (and knows --world and --srs).
bool HaveGdal();

// The image work of this build; see QtImageSupport for `drawingLock`.
std::unique_ptr<ImageSupport> MakeImageSupport(const ImageOptions& options, std::mutex* drawingLock);

// The writer of map exports (GeoPackage, Shapefile, ...) of this build, or
// null without GDAL.
const MapExportSupport* MapExports();
// The writer of terrain models (GeoTIFF), or null without GDAL.
const TerrainExportSupport* TerrainExports();

// --colours IN: the colour classes of an image. Throws MezorinError naming
// the file.
std::vector<ColourClass> ColourClassesOf(const std::string& path);

// --world FILE and --srs DEF: throw MezorinError naming what is wrong.
std::array<double, 6> LoadWorldFile(const std::string& path);
std::string LoadCoordinateSystem(const std::string& definition);

}  // namespace mz::cli
