#include "cli/images.h"

#include "cli/qt_support.h"
#if MEZORIN_HAVE_GDAL
#include "gis/ogr_export.h"
#include "rasterio/gdal_image_support.h"
#endif

namespace mz::cli {

#if MEZORIN_HAVE_GDAL

namespace {

// GDAL's image work with Qt's (or none) behind it, owning both.
class GdalThenQt : public GdalImageSupport {
public:
    GdalThenQt(std::unique_ptr<ImageSupport> qt, const ImageOptions& options)
        : GdalImageSupport(HaveQt() ? qt.get() : nullptr, FixedChoice(options.threshold, options.invert),
                           options.diagnostics),
          qt_(std::move(qt)) {}

private:
    std::unique_ptr<ImageSupport> qt_;
};

}  // namespace

bool HaveGdal() { return true; }

const MapExportSupport* MapExports() {
    static const OgrMapExport writer;
    return &writer;
}

std::unique_ptr<ImageSupport> MakeImageSupport(const ImageOptions& options, std::mutex* drawingLock) {
    return std::make_unique<GdalThenQt>(MakeQtImageSupport(options.threshold, options.invert, drawingLock), options);
}

std::array<double, 6> LoadWorldFile(const std::string& path) { return ReadWorldFile(path); }

std::string LoadCoordinateSystem(const std::string& definition) { return CoordinateSystemWkt(definition); }

#else

namespace {

[[noreturn]] void ThrowNoGdal(const std::string& what) {
    throw MezorinError(what + " needs GDAL, and this mezorin-cli was built without it (MEZORIN_GDAL=OFF)");
}

}  // namespace

bool HaveGdal() { return false; }

const MapExportSupport* MapExports() { return nullptr; }

std::unique_ptr<ImageSupport> MakeImageSupport(const ImageOptions& options, std::mutex* drawingLock) {
    return MakeQtImageSupport(options.threshold, options.invert, drawingLock);
}

std::array<double, 6> LoadWorldFile(const std::string&) { ThrowNoGdal("--world"); }

std::string LoadCoordinateSystem(const std::string&) { ThrowNoGdal("--srs"); }

#endif

}  // namespace mz::cli
