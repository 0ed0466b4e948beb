// The image work of the command-line program: images through GDAL first and
// Qt's readers for the rest, PNG pictures and rendering through Qt, the
// georeference the user gives, the map exports; each library taken from its
// module (modules.h) when a command first needs it.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ink/colour_classes.h"
#include "session/commands.h"
#include "session/map_export.h"

namespace mz::cli {

struct ImageOptions {
    std::optional<int> threshold;        // Otsu's threshold of each image when not given
    bool invert = false;                 // light strokes: stroke at or above the threshold
    MessageSink* diagnostics = nullptr;  // the image library's warnings (--verbose)
    std::vector<Rgb> inks;               // --ink-colour: stroke is what belongs to these colours
    int scale = 1;                       // --scale: the working scale of images, 0 chosen for each
};

// The image work; see QtImageSupport for `drawingLock`. An operation whose
// library's module is absent fails with a message saying what it needs.
std::unique_ptr<ImageSupport> MakeImageSupport(const ImageOptions& options, std::mutex* drawingLock);

// The writer of map exports (GeoPackage, Shapefile, ...), or null without
// the GDAL module.
const MapExportSupport* MapExports();
// The writer of terrain models (GeoTIFF), or null without the GDAL module.
const TerrainExportSupport* TerrainExports();

// --colours IN: the colour classes of an image. Throws MezorinError naming
// the file.
std::vector<ColourClass> ColourClassesOf(const std::string& path);

// --world FILE and --srs DEF: throw MezorinError naming what is wrong.
std::array<double, 6> LoadWorldFile(const std::string& path);
std::string LoadCoordinateSystem(const std::string& definition);

// Readies Qt's image plugins (when the Qt module is there); call on the main
// thread before a batch starts its workers.
void PrepareForWorkers();

// Keeps a QGuiApplication on Qt's offscreen platform alive while it exists,
// unless the process already has one; text rendering needs it. Create it on
// the main thread before any worker thread renders.
class GuiScope {
public:
    GuiScope();
    ~GuiScope();
    GuiScope(const GuiScope&) = delete;
    GuiScope& operator=(const GuiScope&) = delete;

private:
    void* gui_ = nullptr;
};

}  // namespace mz::cli
