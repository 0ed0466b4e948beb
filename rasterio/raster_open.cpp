/*
 * Opens a file into the session as a selection or an image, judged by its name first and its first
 * bytes second. A selection goes to its own reader, a Netpbm variant GDAL lacks to
 * request.otherImage, and the rest through GdalImage into a luminance grid that is thresholded in
 * place. For these GDAL images the session is changed in the last steps, so a cancel or a read
 * error before them leaves it untouched.
 */
#include "rasterio/raster_open.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "io/file_util.h"
#include "io/local_input.h"
#include "io/raster_file_kind.h"
#include "io/selection_file.h"

namespace mz {

namespace {

struct Head {
    std::uint8_t bytes[kRasterSignatureBytes] = {};
    std::size_t size = 0;
    bool opened = false;  // a regular file that could be opened for reading
};

// A file that cannot be opened gives size 0 and opened false rather than an error; a short file
// gives the bytes it has.
Head ReadHead(const std::string& path) {
    Head head;
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
    if (file) {
        std::error_code ec;
        head.opened = std::filesystem::is_regular_file(path, ec);
        head.size = std::fread(head.bytes, 1, sizeof head.bytes, file.get());
    }
    return head;
}

// Ignores case, so "MAP.BIS" matches. The cast to unsigned char is needed because std::tolower is
// undefined for negative char values.
bool EndsWithBis(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".bis";
}

}  // namespace

bool GdalReadsSignature(const std::uint8_t* data, std::size_t size) {
    const RasterFileKind kind = RasterFileKindOfBytes(data, size);
    if (kind == RasterFileKind::Selection) return false;
    // GDAL reads binary PGM (P5) and PPM (P6) only.
    if (kind == RasterFileKind::Pnm) return data[1] == '5' || data[1] == '6';
    return true;
}

bool OpenRaster(const std::string& path, const OpenRequest& request, Session& session, Progress& progress) {
    const LocalInput input(path);
    const Head head = ReadHead(input.path());
    // The name outranks the content: a PNG renamed to x.bis goes to the selection reader. given()
    // is tested because path() may be a temporary copy.
    const RasterFileKind kind =
        EndsWithBis(input.given()) ? RasterFileKind::Selection : RasterFileKindOfBytes(head.bytes, head.size);

    if (kind == RasterFileKind::Selection) {
        try {
            ReadSelectionFile(input.path(), session, progress);
        } catch (const MezorinError& e) {
            // The reader's own message is enough when the file could not be opened or its name
            // marks it as a selection.
            if (!head.opened || EndsWithBis(input.given())) throw;
            // Without the name and without a signature the file could have been
            // meant as anything: say so rather than only what the selection
            // reader missed.
            std::string why = e.what();
            // The name of the temporary copy would mean nothing to the user.
            if (input.copied()) {
                const std::string temp = Quoted(input.path());
                for (std::size_t at; (at = why.find(temp)) != std::string::npos;) why.replace(at, temp.size(), "it");
            }
            throw MezorinError("cannot open " + input.name() +
                               ": it is no image of a type this program reads (PNG, JPEG, TIFF, BMP, GIF, WebP, "
                               "PBM/PGM/PPM, JPEG 2000, VRT), nor a selection file: " + why);
        }
        // Nothing that lies beside a temporary copy belongs to the input.
        if (!input.copied()) session.georef = GeoreferenceBeside(input.path(), request.diagnostics);
        return true;
    }

    if (!GdalReadsSignature(head.bytes, head.size)) {
        if (request.otherImage) return request.otherImage(input.path(), session, progress);
        throw MezorinError("cannot open " + input.name() + ": plain-text Netpbm images and PBM bitmaps need a build of "
                           "this program with Qt");
    }

    GdalImage image(input.path(), input.name(), request.diagnostics);
    LuminanceHistogram histogram;
    PixelGrid grid = image.luminance(histogram, progress);
    ThresholdChoice choice{request.threshold ? *request.threshold : OtsuThreshold(histogram), request.invert};
    if (request.chooseThreshold) {
        // The preview needs the levels, so it is taken before ThresholdInPlace overwrites them.
        const std::optional<ThresholdChoice> chosen =
            request.chooseThreshold(histogram, PreviewOf(grid, request.previewWidth, request.previewHeight));
        if (!chosen) return false;
        choice = *chosen;
    }
    // Read before InstallRaster, so that an error here still leaves the session as it was.
    Georeference georef = image.georeference();
    ThresholdInPlace(grid, choice);
    InstallRaster(std::move(grid), session);
    session.georef = std::move(georef);
    return true;
}

}  // namespace mz
