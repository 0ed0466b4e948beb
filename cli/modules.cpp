#include "cli/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <filesystem>
#include <limits>
#include <thread>
#include <vector>

#include "ink/ink_raster.h"
#include "io/file_names.h"
#include "io/file_util.h"
#if MEZORIN_STRAIGHT_JPEG
#include "jpegio/jpeg_rows.h"
#endif

namespace mz::cli {

// ---- the modules ------------------------------------------------------------

namespace {

// The modules linked into this program (the tests link those of their build);
// mezorin-cli links none and loads them.
#if MEZORIN_CLI_QT_MODULE
constexpr auto kLinkedQt = &MezorinCliQtModule;
#else
constexpr const QtModule* (*kLinkedQt)() = nullptr;
#endif
#if MEZORIN_CLI_GDAL_MODULE
constexpr auto kLinkedGdal = &MezorinCliGdalModule;
#else
constexpr const GdalModule* (*kLinkedGdal)() = nullptr;
#endif

// The path of the module `fileName` in the folder of the running program.
std::string BesideProgram(const char* fileName) {
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return fileName;
    return (std::filesystem::path(std::string(self, static_cast<std::size_t>(n))).parent_path() / fileName).string();
}

// One optional module: its file beside the program, its entry, the library it
// brings, and its table when it is linked in.
template <typename Table>
struct Module {
    const char* file;
    const char* entry;
    const char* library;
    const Table* (*linked)();

    bool present() const {
        if (linked != nullptr) return true;
        std::error_code ec;
        return std::filesystem::exists(BesideProgram(file), ec);
    }

    // Loads the module once; a failure leaves it unloaded, and the next call
    // tries again.
    const Table& load(const std::string& what) const {
        if (linked != nullptr) return *linked();
        if (!present())
            throw MezorinError(what + " needs " + library + ", and its module " + file + " is not beside " +
                               "mezorin-cli (a build without " + library + ")");
        static const Table* table = open();
        return *table;
    }

private:
    const Table* open() const {
        const std::string path = BesideProgram(file);
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* why = ::dlerror();
            throw MezorinError("cannot load " + Quoted(path) + ": " + (why ? why : "unknown error"));
        }
        auto* function = reinterpret_cast<const Table* (*)()>(::dlsym(handle, entry));
        if (function == nullptr) throw MezorinError(Quoted(path) + " is not a module of mezorin-cli");
        return function();
    }
};

constexpr Module<QtModule> kQt{"mezorin-cli-qt.so", "MezorinCliQtModule", "Qt", kLinkedQt};
constexpr Module<GdalModule> kGdal{"mezorin-cli-gdal.so", "MezorinCliGdalModule", "GDAL", kLinkedGdal};

}  // namespace

bool HaveQt() { return kQt.present(); }
bool HaveGdal() { return kGdal.present(); }
const QtModule& LoadQt(const std::string& what) { return kQt.load(what); }
const GdalModule& LoadGdal(const std::string& what) { return kGdal.load(what); }

// ---- the image work ---------------------------------------------------------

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

// Qt's image work, from its module at the first operation.
class QtImages : public ImageSupport {
public:
    QtImages(const ImageOptions& options, std::mutex* drawingLock) : options_(options), drawingLock_(drawingLock) {}

    std::optional<PixelGrid> readImage(const std::string& path, RasterFileKind kind, Progress& progress) override {
        return loaded("opening the image " + Quoted(path)).readImage(path, kind, progress);
    }
    std::string rasterPng(const PixelGrid& pixels) override { return loaded("--svg-raster").rasterPng(pixels); }
    void renderView(const std::string& path, const Session& session) override {
        loaded("render").renderView(path, session);
    }

private:
    ImageSupport& loaded(const std::string& what) {
        if (!images_) images_.reset(LoadQt(what).makeImageSupport(options_.threshold, options_.invert, drawingLock_));
        return *images_;
    }

    ImageOptions options_;
    std::mutex* drawingLock_;
    std::unique_ptr<ImageSupport> images_;
};

// What lies beside the image `path` for GDAL to read with it: the files of
// the folder named like it up to a dot (a world file, .prj, .aux.xml), as
// GDAL is shown them (rasterio/gdal_files.h).
struct Beside {
    bool files = false;     // any
    bool metadata = false;  // .aux.xml or .aux, which may say more of the pixels
};

Beside FilesBeside(const std::string& path) {
    Beside beside;
    bool complete = true;
    for (const std::string& name : NamesBeside(path, complete)) {
        const std::string lowered = Lowered(name);
        beside.files = true;
        beside.metadata = beside.metadata || lowered.ends_with(".aux.xml") || lowered.ends_with(".aux");
    }
    if (!complete) beside = {true, true};  // unknown: as if there were
    return beside;
}

// Images through GDAL first, with Qt's readers behind it for the types GDAL
// lacks (and alone without GDAL); PNG pictures and rendering through Qt.
// Each library comes in with the first operation that needs it, and the
// commonest colour scan needs neither: a colour JPEG read for its inks is
// decoded straight (GDAL's JPEG driver decodes it with the same library and
// settings), GDAL loading meanwhile on another thread only when files beside
// it may give its georeference.
class Images : public ImageSupport {
public:
    Images(const ImageOptions& options, std::mutex* drawingLock) : options_(options), qt_(options, drawingLock) {}

    std::optional<PixelGrid> readImage(const std::string& path, RasterFileKind kind, Progress& progress) override {
        straight_.reset();
        if (!HaveGdal()) return qt_.readImage(path, kind, progress);
        if (std::optional<PixelGrid> grid = readStraight(path, kind, progress)) return grid;
        return gdal().readImage(path, kind, progress);
    }
    WorkingScale lastScale() const override {
        if (straight_) return straight_->scale;
        return gdal_ ? gdal_->lastScale() : WorkingScale{};
    }
    Georeference georeferenceOf(const std::string& path, RasterFileKind kind) override {
        if (!HaveGdal() || (kind == RasterFileKind::Selection && !GeoreferenceFilesBeside(path))) return {};
        // Nothing beside a JPEG just read: GDAL would find no georeference.
        if (straight_ && straight_->path == path && !straight_->beside) return {};
        return gdal().georeferenceOf(path, kind);
    }
    std::string rasterPng(const PixelGrid& pixels) override {
        return HaveQt() || !HaveGdal() ? qt_.rasterPng(pixels) : gdal().rasterPng(pixels);
    }
    void renderView(const std::string& path, const Session& session) override {
        if (HaveQt() || !HaveGdal())
            qt_.renderView(path, session);
        else
            gdal().renderView(path, session);
    }

private:
    // The raster of a colour JPEG read for its inks without GDAL, or nothing
    // where GDAL is to read it: another kind of image or of JPEG, an
    // orientation to apply, metadata beside it, a file libjpeg warns about.
    std::optional<PixelGrid> readStraight(const std::string& path, RasterFileKind kind, Progress& progress) {
#if MEZORIN_STRAIGHT_JPEG
        struct stat st {};
        if (options_.inks.empty() || kind != RasterFileKind::Jpeg || ::stat(path.c_str(), &st) != 0 ||
            !S_ISREG(st.st_mode))
            return std::nullopt;
        std::unique_ptr<JpegRows> rows = JpegRows::Open(path);
        if (!rows || rows->orientation() != 1) return std::nullopt;
        const std::int32_t w = rows->width(), h = rows->height();
        if (static_cast<std::int64_t>(w) * h > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
        const Beside beside = FilesBeside(path);
        if (beside.metadata) return std::nullopt;
        // The georeference will need GDAL: it loads while the image is read.
        std::jthread loader;
        if (beside.files)
            loader = std::jthread([] {
                try {
                    LoadGdal("reading images");
                } catch (const MezorinError&) {  // said again when it is needed
                }
            });
        struct Failed {};
        auto read = [&](int y0, int count, std::vector<std::uint8_t>& out) {
            if (y0 == 0 && rows == nullptr) rows = JpegRows::Open(path, w, h);  // read again from the top
            out.resize(static_cast<std::size_t>(w) * 3 * static_cast<std::size_t>(count));
            if (!rows || rows->nextRow() != y0 || !rows->read(count, out.data())) throw Failed{};
            if (rows->nextRow() == h) rows.reset();
        };
        InkScale used;
        try {
            PixelGrid grid = ReadInkImage(read, w, h, StripRows(3 * static_cast<std::int64_t>(w), 1, h), options_.inks,
                                          options_.scale, Quoted(path), used, progress);
            straight_ = Straight{path, beside.files, { used.scale, used.strokeWidth, used.chosen }};
            return grid;
        } catch (const Failed&) {
            return std::nullopt;  // GDAL reads it and says what is wrong
        }
#else
        (void)path, (void)kind, (void)progress;
        return std::nullopt;
#endif
    }

    ImageSupport& gdal() {
        if (!gdal_)
            gdal_.reset(LoadGdal("reading images")
                            .makeImageSupport(HaveQt() ? &qt_ : nullptr, options_.threshold, options_.invert,
                                              options_.diagnostics, options_.inks, options_.scale));
        return *gdal_;
    }

    // The last image, read straight.
    struct Straight {
        std::string path;
        bool beside = false;  // with files beside it
        WorkingScale scale;
    };

    ImageOptions options_;
    QtImages qt_;
    std::unique_ptr<ImageSupport> gdal_;  // uses qt_: declared after it, destroyed before it
    std::optional<Straight> straight_;
};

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
    static const MapExportSupport& writer() { return *LoadGdal("a map export").mapExports(); }
};

}  // namespace

std::unique_ptr<ImageSupport> MakeImageSupport(const ImageOptions& options, std::mutex* drawingLock) {
    return std::make_unique<Images>(options, drawingLock);
}

const MapExportSupport* MapExports() {
    static const LazyMapExport writer;
    return HaveGdal() ? &writer : nullptr;
}

namespace {

// The GeoTIFF writer of terrain models, loaded when a model is first written.
class LazyTerrainExport : public TerrainExportSupport {
public:
    void write(const std::string& path, const TerrainModel& model) const override {
        LoadGdal("a terrain model").terrainExports()->write(path, model);
    }
};

}  // namespace

const TerrainExportSupport* TerrainExports() {
    static const LazyTerrainExport writer;
    return HaveGdal() ? &writer : nullptr;
}

std::array<double, 6> LoadWorldFile(const std::string& path) { return LoadGdal("--world").readWorldFile(path); }

std::string LoadCoordinateSystem(const std::string& definition) {
    return LoadGdal("--srs").coordinateSystemWkt(definition);
}

std::vector<ColourClass> ColourClassesOf(const std::string& path) { return LoadGdal("--colours").colourClasses(path); }

void PrepareForWorkers() {
    if (HaveQt()) LoadQt("a batch").prepareForWorkers();
}

GuiScope::GuiScope() : gui_(LoadQt("render").beginGui()) {}

GuiScope::~GuiScope() { LoadQt("render").endGui(gui_); }

}  // namespace mz::cli
