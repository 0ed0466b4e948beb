// Fuzz target for the raster filters: a small raster and a list of filter
// runs from the bytes; the library's filters must give the same raster, the
// same progress and the same failures as the per-pixel versions.
#include <algorithm>
#include <cstdint>

#include "filters/filters.h"
#include "filters/reference_filters.h"
#include "fuzz_input.h"

using namespace mz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Bytes in(data, size);
    const std::uint8_t ops = in.byte();
    std::int32_t fastCount = static_cast<std::int8_t>(in.byte());
    std::int32_t slowCount = fastCount;
    PixelGrid fast = fuzz::Raster(in, 40);
    PixelGrid slow = fast.clone();
    fuzz::CountingProgress fastProgress, slowProgress;

    // Up to four runs, two bits each: repair, thin-auto, thin (twice as likely).
    for (int run = 0; run < 1 + (ops >> 6); ++run) {
        const int op = (ops >> (2 * run)) & 3;
        bool fastFailed = false, slowFailed = false;
        try {
            if (op == 0)
                RepairRaster(fast, fastProgress);
            else if (op == 1)
                ThinAllSides(fast, fastProgress);
            else
                ThinOneSide(fast, fastCount, fastProgress);
        } catch (const ProgressRangeError&) {
            fastFailed = true;
        }
        try {
            if (op == 0)
                reference::RepairRaster(slow, slowProgress);
            else if (op == 1)
                reference::ThinAllSides(slow, slowProgress);
            else
                reference::ThinOneSide(slow, slowCount, slowProgress);
        } catch (const ProgressRangeError&) {
            slowFailed = true;
        }
        if (fastFailed != slowFailed || fastCount != slowCount || !fuzz::SameGrid(fast, slow) ||
            !fastProgress.same(slowProgress))
            fuzz::Mismatch();
        // Only the one-sided thinning fails, and only under two columns.
        if (fastFailed && (op < 2 || fast.width() >= 2)) fuzz::Mismatch();
    }
    return 0;
}
