#include "rasterio/gdal_image_support.h"

#include <cstdio>
#include <memory>

#include "io/file_util.h"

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

GdalImageSupport::Chooser GdalImageSupport::FixedChoice(std::optional<int> threshold, bool invert) {
    return [threshold, invert](const LuminanceHistogram& histogram, const LuminancePreview&) {
        return std::optional<ThresholdChoice>(
            ThresholdChoice{threshold ? *threshold : OtsuThreshold(histogram), invert});
    };
}

std::optional<PixelGrid> GdalImageSupport::readImage(const std::string& path, RasterFileKind kind, Progress& progress) {
    if (!GdalReadsFile(path)) {
        if (others_ == nullptr) ThrowNeedsQt("opening the PBM or plain-text Netpbm image " + Quoted(path));
        return others_->readImage(path, kind, progress);
    }
    GdalImage image(path, Quoted(path), diagnostics_);
    if (image.streamable() &&
        static_cast<std::uint64_t>(image.width()) * static_cast<std::uint64_t>(image.height()) > luminanceBudget) {
        LuminancePreview preview;
        const LuminanceHistogram histogram = image.histogramAndPreview(preview, previewWidth, previewHeight, progress);
        const std::optional<ThresholdChoice> choice = choose_(histogram, preview);
        if (!choice) return std::nullopt;
        return image.thresholded(*choice, progress);
    }
    LuminanceHistogram histogram;
    std::optional<PixelGrid> grid;
    {
        const LuminanceGrid levels = image.luminance(histogram, progress);
        const std::optional<ThresholdChoice> choice =
            choose_(histogram, PreviewOf(levels, previewWidth, previewHeight));
        if (!choice) return std::nullopt;
        grid = Threshold(levels, *choice);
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
