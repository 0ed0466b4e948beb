// The tables of the command-line program's modules (modules.h): the Qt
// module's when MEZORIN_CLI_QT_MODULE is set (mezorin-cli-qt.so), the GDAL
// module's when MEZORIN_CLI_GDAL_MODULE is (mezorin-cli-gdal.so); the tests'
// build of the program compiles both in.
#include "cli/modules.h"

#if MEZORIN_CLI_QT_MODULE
#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

#include "imageio/image_import.h"
#include "imageio/image_support.h"

namespace mz::cli {
namespace {

ImageSupport* MakeQtImageSupport(std::optional<int> threshold, bool invert, std::mutex* drawingLock) {
    return new QtImageSupport(threshold, drawingLock, invert);
}

struct Gui {
    // QGuiApplication keeps references to argc and argv for its lifetime.
    int argc = 3;
    char program[12] = "mezorin-cli";
    char option[10] = "-platform";
    char platform[10] = "offscreen";
    char* argv[4] = {program, option, platform, nullptr};
    std::unique_ptr<QGuiApplication> app;
};

void* BeginGui() {
    auto gui = std::make_unique<Gui>();
    // The platform comes from the arguments, so a QT_QPA_PLATFORM meant for
    // the desktop program does not matter here.
    if (QCoreApplication::instance() != nullptr) return gui.release();
    // Starting the offscreen platform warns about desktop settings (no
    // XDG_RUNTIME_DIR and the like) that mean nothing for drawing into images.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
        });
    gui->app = std::make_unique<QGuiApplication>(gui->argc, gui->argv);
    qInstallMessageHandler(previous);
    return gui.release();
}

void EndGui(void* gui) { delete static_cast<Gui*>(gui); }

constexpr QtModule kQtApi{&MakeQtImageSupport, &PrepareImageIo, &BeginGui, &EndGui};

}  // namespace
}  // namespace mz::cli

extern "C" const mz::cli::QtModule* MezorinCliQtModule() { return &mz::cli::kQtApi; }

#endif  // MEZORIN_CLI_QT_MODULE

#if MEZORIN_CLI_GDAL_MODULE
#include "gis/ogr_export.h"
#include "gis/terrain_export.h"
#include "rasterio/gdal_image.h"
#include "io/file_util.h"
#include "rasterio/gdal_image_support.h"

namespace mz::cli {
namespace {

ImageSupport* MakeGdalImageSupport(ImageSupport* others, std::optional<int> threshold, bool invert,
                                   MessageSink* diagnostics, const std::vector<Rgb>& inks, int scale) {
    auto* support = new GdalImageSupport(others, GdalImageSupport::FixedChoice(threshold, invert), diagnostics);
    support->inks = inks;
    support->scale = scale;
    return support;
}

std::vector<ColourClass> ColourClasses(const std::string& path) {
    Progress progress;
    return GdalImage(path, Quoted(path), nullptr).colourClasses(progress);
}

const MapExportSupport* OgrMapExports() {
    static const OgrMapExport writer;
    return &writer;
}

const TerrainExportSupport* GeoTiffTerrainExports() {
    static const GdalTerrainExport writer;
    return &writer;
}

constexpr GdalModule kGdalApi{&MakeGdalImageSupport, &ColourClasses, &ReadWorldFile,
                              &CoordinateSystemWkt,  &OgrMapExports, &GeoTiffTerrainExports};

}  // namespace
}  // namespace mz::cli

extern "C" const mz::cli::GdalModule* MezorinCliGdalModule() { return &mz::cli::kGdalApi; }

#endif  // MEZORIN_CLI_GDAL_MODULE
