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
    const auto& map = session.theMap;
    if (map.lineCount != 0 || map.width != session.pixels.width() || map.height != session.pixels.height())
        std::abort();
    for (std::int32_t x = 0; x < session.pixels.width(); ++x)
        for (std::int32_t y = 0; y < session.pixels.height(); ++y)
            if (session.pixels[x][y] > 1) std::abort();
    return 0;
}
