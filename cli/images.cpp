#include "cli/images.h"

#include <cctype>
#include <filesystem>
#include <vector>

#include "cli/qt_support.h"
#if MEZORIN_HAVE_GDAL
#include "cli/gdal_module.h"
#endif

namespace mz::cli {

#if MEZORIN_HAVE_GDAL

namespace {

std::string Cased(std::string text, int (*change)(int)) {
    for (char& c : text) c = static_cast<char>(change(static_cast<unsigned char>(c)));
    return text;
}

// Whether a world file or a .prj that GDAL would take for the selection file
// `path` is there: NAME.wld, the world file named after the extension (.bsw
// and .bisw for .bis) and NAME.prj, in lower or upper case. Without any of
// them the file has no georeference, and GDAL need not be loaded to say so.
bool GeoreferenceFilesBeside(const std::string& path) {
    const std::filesystem::path file(path);
    const std::string ext = file.extension().string().empty() ? "" : file.extension().string().substr(1);
    std::vector<std::string> names = {"wld", "prj"};
    if (ext.size() >= 2) {
        names.push_back(std::string{ext.front(), ext.back(), 'w'});
        names.push_back(ext + "w");
    }
    std::error_code ec;
    for (const std::string& name : names)
        for (int (*change)(int) : {&::tolower, &::toupper})
            if (std::filesystem::exists(std::filesystem::path(file).replace_extension(Cased(name, change)), ec))
                return true;
    return false;
}

// GDAL's image work with Qt's (or none) behind it, owning both. GDAL comes in
// with the first image or georeference file; PNG pictures and rendering go
// straight to Qt.
class GdalThenQt : public ImageSupport {
public:
    GdalThenQt(std::unique_ptr<ImageSupport> qt, const ImageOptions& options) : qt_(std::move(qt)), options_(options) {}

    std::optional<PixelGrid> readImage(const std::string& path, RasterFileKind kind, Progress& progress) override {
        return gdal().readImage(path, kind, progress);
    }
    WorkingScale lastScale() const override { return gdal_ ? gdal_->lastScale() : WorkingScale{}; }
    Georeference georeferenceOf(const std::string& path, RasterFileKind kind) override {
        if (kind == RasterFileKind::Selection && !GeoreferenceFilesBeside(path)) return {};
        return gdal().georeferenceOf(path, kind);
    }
    std::string rasterPng(const PixelGrid& pixels) override {
        return HaveQt() ? qt_->rasterPng(pixels) : gdal().rasterPng(pixels);
    }
    void renderView(const std::string& path, const Session& session) override {
        if (HaveQt())
            qt_->renderView(path, session);
        else
            gdal().renderView(path, session);
    }

private:
    ImageSupport& gdal() {
        if (!gdal_)
            gdal_.reset(GdalModule().makeImageSupport(HaveQt() ? qt_.get() : nullptr, options_.threshold,
                                                      options_.invert, options_.diagnostics, options_.inks,
                                                      options_.scale));
        return *gdal_;
    }

    std::unique_ptr<ImageSupport> qt_;
    ImageOptions options_;
    std::unique_ptr<ImageSupport> gdal_;  // uses qt_: declared after it, destroyed before it
};

}  // namespace

bool HaveGdal() { return HaveGdalModule(); }

namespace {

// The map exports of GDAL/OGR, loaded with the first export that needs them:
// an SVG export (the program's own writer) does not.
class LazyMapExport : public MapExportSupport {
public:
    bool handles(const std::string& path, const std::string& format) const override {
        if (format.empty() && std::filesystem::path(path).extension() == ".svg") return false;
        return writer().handles(path, format);
    }
    std::optional<std::string> whyUnknownFormat(const std::string& format) const override {
        return writer().whyUnknownFormat(format);
    }
    std::optional<std::string> whyRefused(const std::string& path, const MapExportOptions& options) const override {
        return writer().whyRefused(path, options);
    }
    std::vector<std::string> files(const std::string& path, const MapExportOptions& options) const override {
        return writer().files(path, options);
    }
    std::vector<std::string> sideFiles(const std::string& path, const MapExportOptions& options) const override {
        return writer().sideFiles(path, options);
    }
    void write(const std::string& path, const MapExportContent& content,
               const MapExportOptions& options) const override {
        writer().write(path, content, options);
    }
    std::string text(const std::string& driver, const MapExportContent& content,
                     const MapExportOptions& options) const override {
        return writer().text(driver, content, options);
    }

private:
    static const MapExportSupport& writer() { return *GdalModule().mapExports(); }
};

}  // namespace

const MapExportSupport* MapExports() {
    static const LazyMapExport writer;
    return &writer;
}

namespace {

// The GeoTIFF writer from the module, loaded when a model is first written.
class LazyTerrainExport : public TerrainExportSupport {
public:
    void write(const std::string& path, const TerrainModel& model) const override {
        GdalModule().terrainExports()->write(path, model);
    }
};

}  // namespace

const TerrainExportSupport* TerrainExports() {
    static const LazyTerrainExport writer;
    return &writer;
}

std::unique_ptr<ImageSupport> MakeImageSupport(const ImageOptions& options, std::mutex* drawingLock) {
    return std::make_unique<GdalThenQt>(MakeQtImageSupport(options.threshold, options.invert, drawingLock), options);
}

std::array<double, 6> LoadWorldFile(const std::string& path) { return GdalModule().readWorldFile(path); }

std::vector<ColourClass> ColourClassesOf(const std::string& path) { return GdalModule().colourClasses(path); }

std::string LoadCoordinateSystem(const std::string& definition) { return GdalModule().coordinateSystemWkt(definition); }

#else

namespace {

[[noreturn]] void ThrowNoGdal(const std::string& what) {
    throw MezorinError(what + " needs GDAL, and this mezorin-cli was built without it (MEZORIN_GDAL=OFF)");
}

}  // namespace

bool HaveGdal() { return false; }

const MapExportSupport* MapExports() { return nullptr; }

const TerrainExportSupport* TerrainExports() { return nullptr; }

std::unique_ptr<ImageSupport> MakeImageSupport(const ImageOptions& options, std::mutex* drawingLock) {
    return MakeQtImageSupport(options.threshold, options.invert, drawingLock);
}

std::array<double, 6> LoadWorldFile(const std::string&) { ThrowNoGdal("--world"); }

std::vector<ColourClass> ColourClassesOf(const std::string&) { ThrowNoGdal("--colours"); }

std::string LoadCoordinateSystem(const std::string&) { ThrowNoGdal("--srs"); }

#endif

}  // namespace mz::cli
