/*
 * Opens one input into the session, either through GDAL or, in a build without it, by choosing
 * between the selection reader and Qt's image reader from the file's kind. The GDAL variant passes
 * the options on in a request and then lays the user's georeference over what the file gave. The
 * two loaders produce the values for that georeference, and without GDAL they throw instead.
 */
#include "cli/open_raster.h"

#include "cli/qt_support.h"
#include "io/local_input.h"
#include "io/raster_file_kind.h"
#include "io/selection_file.h"
#if MEZORIN_HAVE_GDAL
#include "rasterio/raster_open.h"
#endif

namespace mz::cli {

#if MEZORIN_HAVE_GDAL

bool HaveGdal() { return true; }

void OpenRaster(const std::string& path, const OpenOptions& options, Session& session, Progress& progress) {
    OpenRequest request;
    request.threshold = options.threshold;
    request.invert = options.invert;
    request.diagnostics = options.diagnostics;
    // The callback holds `options` by reference, so it must not be kept past this call; without Qt
    // it stays unset.
    if (HaveQt())
        request.otherImage = [&](const std::string& local, Session& s, Progress& p) {
            OpenImageWithQt(local, options.threshold, options.invert, s, p);
            return true;
        };
    mz::OpenRaster(path, request, session, progress);
    if (options.world) session.georef.geoTransform = options.world;
    if (options.srsWkt) session.georef.srsWkt = *options.srsWkt;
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

void OpenRaster(const std::string& path, const OpenOptions& options, Session& session, Progress& progress) {
    const LocalInput input(path);
    // The kind of the given name counts only when the input was not copied; otherwise the kind of
    // the local path decides alone.
    const bool bisName = RasterFileKindOf(input.given()) == RasterFileKind::Selection && !input.copied();
    if (bisName || RasterFileKindOf(input.path()) == RasterFileKind::Selection)
        ReadSelectionFile(input.path(), session, progress);
    else
        OpenImageWithQt(input.path(), options.threshold, options.invert, session, progress);
}

std::array<double, 6> LoadWorldFile(const std::string&) { ThrowNoGdal("--world"); }

std::string LoadCoordinateSystem(const std::string&) { ThrowNoGdal("--srs"); }

#endif

}  // namespace mz::cli
