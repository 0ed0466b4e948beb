// The command layer's image work done with GDAL: images read straight into
// the raster's grid, the georeference of images and selection files. What
// GDAL does not read (PBM and plain-text Netpbm images), PNG pictures of the
// raster and rendering go to another ImageSupport (Qt's), when there is one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "io/luminance.h"
#include "rasterio/gdal_image.h"
#include "session/commands.h"

namespace mz {

class GdalImageSupport : public ImageSupport {
public:
    // Chooses the threshold rule of an image from its luminance histogram and
    // a preview of it; nothing cancels the open.
    using Chooser = std::function<std::optional<ThresholdChoice>(const LuminanceHistogram&, const LuminancePreview&)>;

    // The rule given beforehand: `threshold` (Otsu's threshold of each image
    // when not given), dark strokes or with `invert` light ones.
    static Chooser FixedChoice(std::optional<int> threshold, bool invert);

    // Chooses for a colour image, shown a picture of it in colour and its
    // colour classes besides: a threshold rule as a Chooser does, or ink
    // colours put in `inks` (which are then used as `inks` below are, and
    // the rule returned only says that the open goes on); nothing cancels
    // the open.
    using InkChooser = std::function<std::optional<ThresholdChoice>(const LuminanceHistogram&, const LuminancePreview&,
                                                                    const ColourPreview&, std::vector<Rgb>& inks)>;

    // `others` (may be null) takes what GDAL does not do. GDAL's warnings go
    // to `diagnostics` (may be null).
    GdalImageSupport(ImageSupport* others, Chooser choose, MessageSink* diagnostics)
        : others_(others), choose_(std::move(choose)), diagnostics_(diagnostics) {}

    // Stroke is what belongs to these colours (ink/colour_classes.h) in place
    // of what is darker than the threshold; the chooser is not asked then.
    std::vector<Rgb> inks;
    // The working scale of every image (ink/working_scale.h); 0 chooses it
    // from the width of the strokes.
    int scale = 1;
    // Asked in place of the chooser for an image in colour (GdalImage::coloured,
    // and a picture that is not all grey) when no `inks` are given; the image
    // is then read once more for the picture and the classes. Empty: never.
    InkChooser chooseInk;

    // The size of the preview handed to the chooser, at most.
    int previewWidth = 560;
    int previewHeight = 420;
    // An image of more pixels than this is read twice (histogram and
    // preview, then the raster) rather than kept as one byte of luminance
    // per pixel beside its raster.
    std::uint64_t luminanceBudget = std::uint64_t{64} << 20;

    std::optional<PixelGrid> readImage(const std::string& path, RasterFileKind kind, Progress& progress) override;
    WorkingScale lastScale() const override { return last_; }
    Georeference georeferenceOf(const std::string& path, RasterFileKind kind) override;
    std::string rasterPng(const PixelGrid& pixels) override;
    void renderView(const std::string& path, const Session& session) override;

private:
    // One read of the image; colours chosen by chooseInk go to `chosenInks`
    // (and the raster returned is then not of them).
    std::optional<PixelGrid> readOnce(const std::string& path, RasterFileKind kind, Progress& progress,
                                      std::vector<Rgb>& chosenInks);

    ImageSupport* others_;
    Chooser choose_;
    MessageSink* diagnostics_;
    WorkingScale last_;
};

// Whether GDAL reads the image whose first bytes are given (not the Netpbm
// variants it lacks: PBM and the plain-text forms).
bool GdalReadsSignature(const std::uint8_t* data, std::size_t size);

}  // namespace mz
