// Fuzz target for the vectorizer: a raster of strokes or noise from the bytes;
// the library's vectorizer must trace the very lines the literal one does and
// leave the same pixels behind.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fuzz_input.h"
#include "vectorize/reference_vectorizer.h"
#include "vectorize/vectorize.h"

using namespace mz;

namespace {

// Angles are compared byte for byte, so 0.0 and -0.0 count as different while two NaNs with the
// same bits match; the range check in the caller is what rejects a NaN.
bool SameLine(const Hcara& e, const Hcara& a) {
    return e.tag == a.tag && e.flag == a.flag && e.pointCount == a.pointCount && e.points == a.points &&
           std::memcmp(&e.startAngle, &a.startAngle, sizeof(float)) == 0 &&
           std::memcmp(&e.endAngle, &a.endAngle, sizeof(float)) == 0 && e.startState == a.startState &&
           e.endState == a.endState && e.minX == a.minX && e.minY == a.minY && e.maxX == a.maxX && e.maxY == a.maxY;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Bytes in(data, size);
    PixelGrid pixels = fuzz::Raster(in, 72);
    Hmapa literalMap;
    literalMap.width = pixels.width();
    literalMap.height = pixels.height();
    Hmapa map = literalMap;

    // Built and run before VectorizeRaster is handed the same raster, so it starts from the pixels
    // as generated.
    reference::Vectorizer literal(literalMap, pixels);
    literal.Run();
    fuzz::CountingProgress progress;
    VectorizeRaster(map, pixels, progress);

    // Compared first because the loop bounds its index by map.lineCount alone and uses it on both
    // maps.
    if (map.lineCount != literalMap.lineCount) fuzz::Mismatch();
    for (std::int32_t i = 0; i < map.lineCount; ++i) {
        const Hcara& line = map.lines[static_cast<std::size_t>(i)];
        if (!SameLine(literalMap.lines[static_cast<std::size_t>(i)], line)) fuzz::Mismatch();
        // Checked even when both vectorizers agree. The ranges are negated as a whole so that a
        // NaN, for which each comparison is false, fails too.
        if (line.pointCount < 2 || !(line.startAngle >= 0.0f && line.startAngle <= 6.2831855f) ||
            !(line.endAngle >= 0.0f && line.endAngle <= 6.2831855f))
            fuzz::Mismatch();
    }
    // Both grids are indexed column first, x before y.
    for (std::int32_t x = 0; x < pixels.width(); ++x)
        for (std::int32_t y = 0; y < pixels.height(); ++y)
            if (pixels[x][y] != literal.grid()[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)])
                fuzz::Mismatch();
    return 0;
}
