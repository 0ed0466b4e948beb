/*
 * Joins decoding, thresholding, rendering and PNG output into the operations the command layer
 * calls. Reading decodes first, because chooseThreshold works on the decoded image, and an empty
 * choice ends the read before a grid is built.
 */
#include "imageio/image_support.h"

#include "imageio/image_import.h"
#include "imageio/raster_png.h"
#include "imageio/view_renderer.h"
#include "io/file_util.h"

namespace mz {

std::optional<PixelGrid> QtImageSupport::readImage(const std::string& path, RasterFileKind kind, Progress& progress) {
    const QImage image = DecodeImageFile(path, kind);
    const std::optional<ThresholdChoice> choice = chooseThreshold(image);
    if (!choice) return std::nullopt;
    return BinarizeImage(image, choice->threshold, progress, choice->invert);
}

std::optional<ThresholdChoice> QtImageSupport::chooseThreshold(const QImage& image) {
    return ThresholdChoice{threshold_ ? *threshold_ : OtsuThreshold(HistogramOf(image)), invert_};
}

std::string QtImageSupport::rasterPng(const PixelGrid& pixels) { return EncodePng(RasterImage(pixels)); }

void QtImageSupport::renderView(const std::string& path, const Session& session) {
    // Stays without a mutex when no drawing lock was given; owns_lock() is then false and
    // unlock(), which would throw, is skipped.
    std::unique_lock<std::mutex> lock;
    if (drawingLock_ != nullptr) lock = std::unique_lock<std::mutex>(*drawingLock_);
    const QImage image = RenderWholeMap(ViewContent{session.theMap, session.pixels, session.connections});
    if (lock.owns_lock()) lock.unlock();
    // A raster without width or height renders to a null image.
    if (image.isNull())
        throw MezorinError(Message(MZ_TEXT("Message", "cannot render %1: the raster is empty"), Quoted(path)));
    WritePngFile(path, image);
}

}  // namespace mz
