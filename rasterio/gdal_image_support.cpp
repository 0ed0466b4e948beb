/*
 * Turns an image file into a raster by the path that suits its size, colour and working scale, and
 * passes what GDAL lacks to a second ImageSupport. readImage calls readOnce, and calls it again
 * with the picked colours in inks when the ink chooser gave some. readOnce classifies ink colours
 * strip by strip, reads the file twice in strips, or holds one grid of levels in memory, and
 * leaves the scale and stroke width in last_. An empty optional means the open was cancelled.
 */
#include "rasterio/gdal_image_support.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "ink/working_scale.h"
#include "io/file_util.h"
#include "rasterio/gdal_georeference.h"

namespace mz {

namespace {

bool GdalReadsFile(const std::string& path) {
    std::uint8_t head[kRasterSignatureBytes] = {};
    std::size_t size = 0;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        size = std::fread(head, 1, sizeof head, file);
        std::fclose(file);
    }
    return GdalReadsSignature(head, size);
}

// Being noreturn, it lets callers use others_ straight after the null test.
[[noreturn]] void ThrowNeedsQt(const std::string& what) {
    throw MezorinError(what + " needs a build of this program with Qt");
}

}  // namespace

bool GdalReadsSignature(const std::uint8_t* data, std::size_t size) {
    const RasterFileKind kind = RasterFileKindOfBytes(data, size);
    if (kind == RasterFileKind::Selection) return false;
    // GDAL reads binary PGM (P5) and PPM (P6) only.
    if (kind == RasterFileKind::Pnm) return data[1] == '5' || data[1] == '6';
    return true;
}

// The lambda holds copies of both values, so it outlives this call. Otsu's threshold is computed
// from the histogram it is handed, so one chooser serves many images.
GdalImageSupport::Chooser GdalImageSupport::FixedChoice(std::optional<int> threshold, bool invert) {
    return [threshold, invert](const LuminanceHistogram& histogram, const LuminancePreview&) {
        return std::optional<ThresholdChoice>(
            ThresholdChoice{threshold ? *threshold : OtsuThreshold(histogram), invert});
    };
}

std::optional<PixelGrid> GdalImageSupport::readImage(const std::string& path, RasterFileKind kind, Progress& progress) {
    std::vector<Rgb> chosen;
    std::optional<PixelGrid> grid = readOnce(path, kind, progress, chosen);
    if (!grid || chosen.empty()) return grid;
    // Colours chosen for the image: read again as with those colours given.
    grid.reset();
    // With inks filled, readOnce does not ask chooseInk again, so the colours are picked once per
    // image. The former value is put back on return and on a throw, or the next image would
    // inherit these colours.
    const std::vector<Rgb> given = std::exchange(inks, chosen);
    try {
        grid = readOnce(path, kind, progress, chosen);
    } catch (...) {
        inks = given;
        throw;
    }
    inks = given;
    return grid;
}

std::optional<PixelGrid> GdalImageSupport::readOnce(const std::string& path, RasterFileKind kind, Progress& progress,
                                                    std::vector<Rgb>& chosenInks) {
    // Cleared first, so that a cancelled or failed read does not report the scale of the image
    // before it.
    last_ = {};
    if (!GdalReadsFile(path)) {
        if (others_ == nullptr) ThrowNeedsQt("opening the PBM or plain-text Netpbm image " + Quoted(path));
        return others_->readImage(path, kind, progress);
    }
    GdalImage image(path, Quoted(path), diagnostics_);
    std::optional<InkClassifier> classifier;
    if (!inks.empty()) image.setInk(&classifier.emplace(inks));
    std::optional<ColourPreview> colour;
    if (inks.empty() && chooseInk && image.coloured()) {
        colour = image.colourPreview(previewWidth, previewHeight, progress);
        // Grey pixels stored in colour: nothing to pick.
        if (std::all_of(colour->pixels.begin(), colour->pixels.end(),
                        [](const Rgb& c) { return c.r == c.g && c.g == c.b; }))
            colour.reset();
    }
    // Given inks come first, with a fixed threshold on the membership levels, then the colour
    // chooser, then the plain one. The colour chooser may fill chosenInks through the reference.
    auto choose = [&](const LuminanceHistogram& histogram, const LuminancePreview& preview) {
        if (classifier) return std::optional<ThresholdChoice>(ThresholdChoice{kInkThreshold, false});
        if (colour) return chooseInk(histogram, preview, *colour, chosenInks);
        return choose_(histogram, preview);
    };
    const std::int64_t pixels = static_cast<std::int64_t>(image.width()) * image.height();
    // The scale asked for, or the one the strokes of the raster at the
    // image's own resolution call for.
    CheckWorkingScale(image.width(), image.height(), scale, Quoted(path));
    // Also records the stroke width and that the scale was chosen; the caller stores the scale
    // returned.
    auto scaleFor = [&](const PixelGrid& grid) {
        last_.strokeWidth = StrokeWidth(grid);
        last_.chosen = true;
        return ChooseScale(last_.strokeWidth, pixels);
    };
    if (!inks.empty() && image.streamable()) {
        // Colour: decoded once, classified strip by strip straight into the
        // raster (and decoded again at the scale the strokes call for).
        InkScale used;
        PixelGrid grid = image.inkRead(inks, scale, Quoted(path), used, progress);
        last_ = {used.scale, used.strokeWidth, used.chosen};
        return grid;
    }
    // The default budget is 64 << 20 = 67108864 pixels: 10000 x 8000 goes here, 8000 x 8000 is
    // kept in memory. An image that is not streamable takes the in-memory path whatever its size.
    if (image.streamable() && static_cast<std::uint64_t>(pixels) > luminanceBudget) {
        LuminancePreview preview;
        const LuminanceHistogram histogram = image.histogramAndPreview(preview, previewWidth, previewHeight, progress);
        const std::optional<ThresholdChoice> choice = choose(histogram, preview);
        if (!choice) return std::nullopt;
        // An empty raster rather than nullopt, which readImage would take for a cancel and not
        // read again.
        if (!chosenInks.empty()) return PixelGrid();
        if (scale > 1) {
            last_.scale = scale;
            if (classifier) image.setInk(&classifier.emplace(inks));  // learns again from the top
            return image.scaledThresholded(*choice, scale, progress);
        }
        // Scale 0 needs the strokes at the image's own resolution first, so a chosen scale above 1
        // costs a third pass, after the histogram's and this one.
        PixelGrid grid = image.thresholded(*choice, progress);
        last_.scale = scale == 0 ? scaleFor(grid) : 1;
        if (last_.scale == 1) return grid;
        // Frees the first raster before the next pass builds another, so that the two are not held
        // together.
        grid = PixelGrid();
        if (classifier) image.setInk(&classifier.emplace(inks));
        return image.scaledThresholded(*choice, last_.scale, progress);
    }
    LuminanceHistogram histogram;
    std::optional<PixelGrid> grid;
    {
        const LuminanceGrid levels = image.luminance(histogram, progress);
        const std::optional<ThresholdChoice> choice = choose(histogram, PreviewOf(levels, previewWidth, previewHeight));
        if (!choice) return std::nullopt;
        if (!chosenInks.empty()) return PixelGrid();
        if (scale > 1) {
            last_.scale = scale;
            return ThresholdAtScale(levels, *choice, scale);
        }
        grid = Threshold(levels, *choice);
        // The levels are still in memory, so the raster at the chosen scale needs no further read
        // of the file.
        if (scale == 0) {
            last_.scale = scaleFor(*grid);
            if (last_.scale > 1) grid = ThresholdAtScale(levels, *choice, last_.scale);
        }
    }
    return grid;
}

Georeference GdalImageSupport::georeferenceOf(const std::string& path, RasterFileKind kind) {
    if (kind == RasterFileKind::Selection) return GeoreferenceBeside(path, diagnostics_);
    if (!GdalReadsFile(path)) return {};
    try {
        return GdalImage(path, Quoted(path), diagnostics_).georeference();
    } catch (const MezorinError&) {
        return {};  // read a moment ago; a file that changed since keeps no georeference
    }
}

std::string GdalImageSupport::rasterPng(const PixelGrid& pixels) {
    if (others_ == nullptr) ThrowNeedsQt("a PNG picture of the raster");
    return others_->rasterPng(pixels);
}

void GdalImageSupport::renderView(const std::string& path, const Session& session) {
    if (others_ == nullptr) ThrowNeedsQt("rendering the view");
    others_->renderView(path, session);
}

}  // namespace mz
