// Fuzz target for the selection reader: any byte string must either load a
// consistent raster or be refused with MezorinError, touching nothing else.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/session.h"
#include "io/selection_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mz::Session session;
    session.theMap.addLine();
    mz::Progress progress;
    try {
        mz::ReadSelectionBytes(data, size, "fuzz", session, progress);
    } catch (const mz::MezorinError&) {
        if (session.theMap.lineCount != 1) std::abort();
        return 0;
    }
    // The raster holds exactly the bits of the block. Walked pixel by pixel
    // only when there are pixels: a raster of no rows may have 2147483647
    // columns and takes 9 bytes, and must cost no more than its bytes.
    const auto& map = session.theMap;
    const mz::PixelGrid& pixels = session.pixels;
    if (map.lineCount != 0 || map.width != pixels.width() || map.height != pixels.height()) std::abort();
    if (pixels.empty()) return 0;
    const std::int64_t width = pixels.width();
    for (std::int32_t y = 0; y < pixels.height(); ++y)
        for (std::int32_t x = 0; x < pixels.width(); ++x) {
            const std::int64_t k = y * width + x;
            const std::uint8_t bit = (data[8 + (k >> 3)] >> (k & 7)) & 1u;
            if (pixels.at(x, y) != bit) std::abort();
        }
    return 0;
}
