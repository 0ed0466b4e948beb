// Fuzz target for georeferences: a world file's text (read by GDAL as the
// program reads --world and the world files beside a raster), or six raw
// numbers (NaN, infinities and subnormals included), and a raster size. The
// check either refuses the transform with a reason, or every corner of the
// raster maps to finite map coordinates and back to finite pixels, as the
// map exports and 'elevate' compute them.
#include <gdal.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "document/georeference.h"
#include "rasterio/gdal_setup.h"

namespace {

void CheckTransform(const std::array<double, 6>& t, std::int32_t width, std::int32_t height) {
    if (const auto why = mz::WhyUnusableTransform(t, width, height)) {
        if (why->text().empty()) std::abort();
        return;
    }
    const double det = t[1] * t[5] - t[2] * t[4];
    for (const double col : {0.0, 0.5, static_cast<double>(width)})
        for (const double row : {0.0, 0.5, static_cast<double>(height)}) {
            const double x = t[0] + col * t[1] + row * t[2];
            const double y = t[3] + col * t[4] + row * t[5];
            if (!std::isfinite(x) || !std::isfinite(y)) std::abort();
            const double dx = x - t[0], dy = y - t[3];
            const double px = (t[5] * dx - t[2] * dy) / det - 0.5;
            const double py = (t[1] * dy - t[4] * dx) / det - 0.5;
            if (!std::isfinite(px) || !std::isfinite(py)) std::abort();
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) return 0;
    // The raster: from one pixel to the largest the program opens.
    std::uint32_t a = 0, b = 0;
    std::memcpy(&a, data + 1, 4);
    std::memcpy(&b, data + 5, 4);
    const auto width = static_cast<std::int32_t>(1 + a % 2147483647u);
    const auto height = static_cast<std::int32_t>(1 + b % static_cast<std::uint32_t>(2147483647 / width));
    const bool worldFile = (data[0] & 1) != 0;
    data += 9;
    size -= 9;
    if (!worldFile) {
        std::array<double, 6> t{};
        if (size < sizeof t) return 0;
        std::memcpy(t.data(), data, sizeof t);
        CheckTransform(t, width, height);
        return 0;
    }
    // The text as a world file, through GDAL's reader and the program's.
    mz::ReadyGdal();
    mz::GdalErrorScope quiet;
    const std::string name = "/vsimem/fuzz.wld";
    VSILFILE* f = VSIFOpenL(name.c_str(), "wb");
    if (f == nullptr) std::abort();
    VSIFWriteL(data, 1, size, f);
    VSIFCloseL(f);
    std::array<double, 6> t{};
    if (GDALLoadWorldFile(name.c_str(), t.data())) CheckTransform(t, width, height);
    VSIUnlink(name.c_str());
    return 0;
}
