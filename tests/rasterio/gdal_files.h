// Writing test images with GDAL itself, from samples given in the test.
#pragma once

#include <gdal.h>

#include <cpl_error.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace mz::test {

// Turns samples listed in a test into an image file of whichever GDAL driver the test names. The
// samples first fill an in-memory dataset band by band; colour meanings, no-data value, palette
// and metadata are then set on it, and a final copy through the named driver makes the file. The
// order matters, since the copy can only carry over what the in-memory dataset holds by then.
struct ImageSpec {
    const char* driver;  // GDAL's short name
    int width = 0;
    int height = 0;
    int bands = 1;
    GDALDataType type = GDT_Byte;
    std::vector<int> samples;                   // pixel-interleaved: bands values per pixel, rows top-down
    std::vector<std::array<short, 4>> palette;  // RGBA entries for a one-band image
    bool lastBandAlpha = false;
    std::vector<std::string> options;   // creation options
    std::vector<std::string> metadata;  // NAME=VALUE items of the dataset
    std::optional<double> noData;
};

// Writes `spec` to `path` through an in-memory copy; false when GDAL refuses.
inline bool WriteImage(const std::string& path, const ImageSpec& spec) {
    GDALAllRegister();
    GDALDatasetH mem =
        GDALCreate(GDALGetDriverByName("MEM"), "", spec.width, spec.height, spec.bands, spec.type, nullptr);
    if (mem == nullptr) return false;
    for (int b = 0; b < spec.bands; ++b) {
        // Gathers one band out of the interleaved samples: with 3 bands, b = 1 takes samples 1, 4,
        // 7 and so on. `samples` must therefore hold width * height * bands values.
        std::vector<int> band(static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.height));
        for (std::size_t i = 0; i < band.size(); ++i)
            band[i] = spec.samples[i * static_cast<std::size_t>(spec.bands) + static_cast<std::size_t>(b)];
        GDALRasterBandH h = GDALGetRasterBand(mem, b + 1);
        // The buffer is described as GDT_Int32 whatever the band's type, so GDAL converts the ints
        // to spec.type while writing.
        if (GDALRasterIO(h, GF_Write, 0, 0, spec.width, spec.height, band.data(), spec.width, spec.height, GDT_Int32, 0,
                         0) != CE_None)
            return false;
        // Red, green and blue are consecutive values of GDALColorInterp, so adding b names each in
        // turn.
        if (spec.bands >= 3 && b < 3)
            GDALSetRasterColorInterpretation(h, static_cast<GDALColorInterp>(GCI_RedBand + b));
        if (spec.noData) GDALSetRasterNoDataValue(h, *spec.noData);
    }
    if (spec.lastBandAlpha) GDALSetRasterColorInterpretation(GDALGetRasterBand(mem, spec.bands), GCI_AlphaBand);
    if (!spec.palette.empty()) {
        GDALColorTableH table = GDALCreateColorTable(GPI_RGB);
        for (std::size_t i = 0; i < spec.palette.size(); ++i) {
            const GDALColorEntry e{spec.palette[i][0], spec.palette[i][1], spec.palette[i][2], spec.palette[i][3]};
            GDALSetColorEntry(table, static_cast<int>(i), &e);
        }
        GDALSetRasterColorTable(GDALGetRasterBand(mem, 1), table);
        GDALSetRasterColorInterpretation(GDALGetRasterBand(mem, 1), GCI_PaletteIndex);
        // The band has cloned the table by now, so this one is still ours to free.
        GDALDestroyColorTable(table);
    }
    for (const std::string& item : spec.metadata) {
        const auto eq = item.find('=');
        // Splits at the first '=', so a value may itself contain one.
        GDALSetMetadataItem(mem, item.substr(0, eq).c_str(), item.substr(eq + 1).c_str(), nullptr);
    }
    std::vector<const char*> options;
    for (const std::string& o : spec.options) options.push_back(o.c_str());
    // GDAL finds the end of the option list by this null. The pointers borrow from spec.options,
    // which outlives the copy.
    options.push_back(nullptr);
    CPLPushErrorHandler(CPLQuietErrorHandler);
    GDALDatasetH out = GDALCreateCopy(GDALGetDriverByName(spec.driver), path.c_str(), mem, FALSE,
                                      const_cast<char**>(options.data()), nullptr, nullptr);
    CPLPopErrorHandler();
    GDALClose(mem);
    if (out == nullptr) return false;
    // Closing flushes the file to disk; before that a test could read an incomplete one.
    GDALClose(out);
    return true;
}

}  // namespace mz::test
