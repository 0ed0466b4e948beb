// The command layer's image work done with Qt: reading scans, PNG pictures of
// the raster, rendering the view into a PNG file.
#pragma once

#include <QImage>
#include <mutex>
#include <optional>

#include "io/luminance.h"
#include "session/image_support.h"

namespace mz {

class QtImageSupport : public ImageSupport {
public:
    // `threshold` applies to every image read (Otsu's threshold of each image
    // when not given), stroke below it or with `invert` at or above it. The drawing of a view holds `drawingLock` when
    // one is given: batch workers draw one at a time, since the text shaping and font libraries under Qt share caches
    // between threads; encoding and writing run in parallel. Rendering needs a QGuiApplication (the offscreen platform
    // will do).
    explicit QtImageSupport(std::optional<int> threshold = std::nullopt, std::mutex* drawingLock = nullptr,
                            bool invert = false)
        : threshold_(threshold), invert_(invert), drawingLock_(drawingLock) {}

    std::optional<PixelGrid> readImage(const std::string& path, RasterFileKind kind, Progress& progress) override;
    std::string rasterPng(const PixelGrid& pixels) override;
    void renderView(const std::string& path, const Session& session) override;

protected:
    // The threshold rule for `image`, or nothing to cancel the open.
    virtual std::optional<ThresholdChoice> chooseThreshold(const QImage& image);

private:
    std::optional<int> threshold_;
    bool invert_;
    std::mutex* drawingLock_;
};

}  // namespace mz
