// Scanned images read through GDAL: GeoTIFF and TIFF, PNG, JPEG, BMP, GIF,
// WebP, PGM/PPM, JPEG 2000 and VRT. The pixels become luminance by the rules
// of io/luminance.h:
//  - grey samples are the luminance; 1-, 2- and 4-bit grey are spread over
//    0..255 (v * 255 / (2^bits - 1)), 16-bit samples are reduced to 8 bits;
//  - a palette image takes the luminance of its colour table entries (laid
//    over white by their alpha); indices beyond the table are black;
//  - RGB uses the first three bands, an alpha band lays the pixel over white;
//  - a PNG transparency colour (tRNS) is transparent, so it is white paper;
//  - an EXIF or TIFF orientation tag is applied, as image viewers show it.
// The file is read once, in strips of rows, straight into the grid: there is
// never a decoded copy of the whole image.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/georeference.h"
#include "document/pixel_grid.h"
#include "document/progress.h"
#include "ink/colour_classes.h"
#include "ink/ink_raster.h"
#include "io/luminance.h"

namespace mz {

// A small picture of a colour image, rows top-down, and the sheet's colour
// classes, for choosing the ink colours.
struct ColourPreview {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
    std::vector<ColourClass> classes;
};

class GdalImage {
public:
    // Opens `path` (a regular file); `name` is how messages name it (quoted,
    // or "standard input"). GDAL's warnings go to `diagnostics` (if any).
    // Throws MezorinError naming the file and the problem: not an image GDAL
    // reads, a pixel type without a luminance rule, more than 2147483647
    // pixels.
    GdalImage(const std::string& path, const std::string& name, MessageSink* diagnostics);
    ~GdalImage();
    GdalImage(const GdalImage&) = delete;
    GdalImage& operator=(const GdalImage&) = delete;

    // The size as shown, after the orientation tag.
    int width() const;
    int height() const;

    // Reads the image once: the luminance of every pixel as shown, one byte
    // per pixel in a grid of the raster's size, and its histogram. The
    // raster is then Threshold of this grid, so that an open reads the file
    // once and takes no memory beyond the two grids and a strip of rows.
    // Progress: maximum the number of rows read, one step per row.
    LuminanceGrid luminance(LuminanceHistogram& histogram, Progress& progress);

    // The same in two reads of the file, for images whose luminance grid
    // would be larger than the raster can afford to have beside it: the
    // first read counts the histogram and samples the preview (as PreviewOf
    // would from the luminance grid), the second thresholds each strip
    // straight into the raster. Memory: the raster and a strip of rows.
    // Needs the image as stored (orientation 1); `streamable` says so.
    bool streamable() const;
    LuminanceHistogram histogramAndPreview(LuminancePreview& preview, int maxWidth, int maxHeight, Progress& progress);
    PixelGrid thresholded(const ThresholdChoice& choice, Progress& progress);

    // From now on the reads give, in place of the luminance, the levels of
    // the pixels' membership in the ink colours (ink/colour_classes.h),
    // `classifier` learning the sheet's classes as the strips come in. Not
    // owned; null goes back to the luminance.
    void setInk(InkClassifier* classifier);

    // thresholded() at a working scale (ink/working_scale.h): the levels of
    // each strip resampled by `scale` before the threshold. Needs
    // streamable(). Memory: the raster and a strip of rows.
    PixelGrid scaledThresholded(const ThresholdChoice& choice, int scale, Progress& progress);

    // The raster of the pixels' membership in the ink colours `inks`, as
    // ReadInkImage (ink/ink_raster.h) reads it: at `scale`, or at the one the
    // strokes call for when 0, each read in one pass over the file with a
    // second thread decoding the next strip while this one classifies the
    // last. Needs streamable(). Memory: the raster and three strips of colour.
    PixelGrid inkRead(const std::vector<Rgb>& inks, int scale, const std::string& name, InkScale& used,
                      Progress& progress);

    // The sheet's colour classes, learned from the whole image.
    std::vector<ColourClass> colourClasses(Progress& progress);

    // Whether the pixels are stored in colour: three bands, or a colour
    // table with a colour that is not grey.
    bool coloured() const;
    // Reads the image once: its colour classes as colourClasses() finds them,
    // and a nearest-pixel picture of it as shown, sampled as PreviewOf
    // samples the luminance. Progress: maximum the number of rows read.
    ColourPreview colourPreview(int maxWidth, int maxHeight, Progress& progress);

    // The geotransform and coordinate system GDAL found (GeoTIFF tags, a world
    // file beside the image, .aux.xml), and else a .prj beside the image.
    Georeference georeference() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A nearest-pixel picture of a luminance grid, scaled to fit
// maxWidth x maxHeight with its aspect ratio kept (at least 1 x 1).
LuminancePreview PreviewOf(const LuminanceGrid& luminance, int maxWidth, int maxHeight);

// A grid of levels thresholded at a working scale, as scaledThresholded does
// with the strips of the file.
PixelGrid ThresholdAtScale(const LuminanceGrid& levels, const ThresholdChoice& choice, int scale);

}  // namespace mz
