/*
 * Turns an image that arrives as strips of RGB rows into a raster of stroke and background,
 * decoding on a second thread and classifying on the caller's. The threads share a ring of slots
 * under one mutex and condition variable, and a slot's full flag says which side may touch its
 * contents. At scale 1 the classifier's bits go straight into the grid; above that its levels pass
 * through ScaledThreshold. With scale 0, ReadInkImage measures the strokes of a first pass and may
 * read again at a finer scale.
 */
#include "ink/ink_raster.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "document/error.h"
#include "document/message.h"
#include "ink/working_scale.h"

namespace mz {

// With 30000 bytes a row, 8388608 / 30000 gives 279 rows, and blocks of 64 rows cut that to 4 * 64
// = 256. A block taller than the budget is ignored, so the strip stays at 279. A row size or
// height of zero counts as 1.
int StripRows(std::int64_t rowBytes, int blockHeight, int height) {
    const std::int64_t budgetRows = std::max<std::int64_t>(1, kStripBytes / std::max<std::int64_t>(1, rowBytes));
    std::int64_t rows = budgetRows;
    if (blockHeight >= 1 && blockHeight <= budgetRows) rows = budgetRows / blockHeight * blockHeight;
    return static_cast<int>(std::clamp<std::int64_t>(rows, 1, std::max(1, height)));
}

PixelGrid InkRaster(const RgbStripReader& read, std::int32_t w, std::int32_t h, int stripRows,
                    InkClassifier& classifier, int scale, Progress& progress) {
    PixelGrid grid(w * scale, h * scale);
    std::optional<ScaledThreshold> scaled;
    if (scale > 1) scaled.emplace(w, h, scale, kInkThreshold, false, grid);
    progress.setPosition(0);
    progress.setMax(h);

    // The strips go through three slots: the reader decodes the next ones
    // while this thread classifies the last, and keeps decoding while this
    // one learns the classes again (which takes a strip's decoding or two).
    struct Slot {
        std::vector<std::uint8_t> rgb;
        int y0 = 0, rows = 0;
        bool full = false;
    };
    std::array<Slot, 3> slots;
    std::mutex mutex;
    std::condition_variable changed;
    std::exception_ptr readFailure;
    bool stop = false;
    const int strips = h == 0 ? 0 : (h + stripRows - 1) / stripRows;
    std::thread reader([&] {
        try {
            for (int i = 0; i < strips; ++i) {
                Slot& slot = slots[static_cast<std::size_t>(i % slots.size())];
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return !slot.full || stop; });
                    if (stop) return;
                }
                slot.y0 = i * stripRows;
                slot.rows = std::min(stripRows, h - slot.y0);
                // Runs without the lock: while full is false the slot belongs to this thread, so
                // decoding and classifying can overlap.
                read(slot.y0, slot.rows, slot.rgb);
                {
                    const std::lock_guard lock(mutex);
                    slot.full = true;
                }
                changed.notify_all();
            }
        } catch (...) {
            {
                const std::lock_guard lock(mutex);
                // An exception leaving a thread function would end the program, so the calling
                // thread gets it to rethrow.
                readFailure = std::current_exception();
            }
            changed.notify_all();
        }
    });
    // Needed on the normal and the failing path, since destroying a joinable std::thread
    // terminates the program. Stop is set first, or join could wait forever on a reader blocked at
    // a full slot.
    auto finishReader = [&] {
        {
            const std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        reader.join();
    };

    try {
        std::vector<std::uint8_t> levels;
        std::vector<std::uint64_t> words(static_cast<std::size_t>(w));
        for (int i = 0; i < strips; ++i) {
            Slot& slot = slots[static_cast<std::size_t>(i % slots.size())];
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return slot.full || readFailure; });
                // A full slot wins over a failure, so strips decoded before the error are still
                // processed and the exception surfaces at the missing one.
                if (!slot.full) std::rethrow_exception(readFailure);
            }
            const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(slot.rows);
            // Copied because the reader may refill the slot once it is released.
            const int y0 = slot.y0, rows = slot.rows;
            auto release = [&] {
                {
                    const std::lock_guard lock(mutex);
                    slot.full = false;
                }
                changed.notify_all();
            };
            if (scaled) {
                levels.resize(count);
                classifier.classify(slot.rgb.data(), count, levels.data());
                // The levels are a separate copy, so the slot goes back before the resampling; the
                // other branch reads slot.rgb to its last block and releases later.
                release();
                for (int r = 0; r < rows; ++r)
                    scaled->addRow(levels.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(w));
            } else {
                // 64 rows at a time into the columns' words: background is a set bit.
                const InkMembership& membership = classifier.membershipFor(slot.rgb.data(), count);
                for (int b0 = 0; b0 < rows; b0 += 64) {
                    const int len = std::min(64, rows - b0);
                    std::fill(words.begin(), words.end(), 0);
                    membership.backgroundBits(
                        slot.rgb.data() + static_cast<std::size_t>(b0) * 3 * static_cast<std::size_t>(w), w, len,
                        words.data());
                    for (std::int32_t x = 0; x < w; ++x) grid[x].put(y0 + b0, words[static_cast<std::size_t>(x)], len);
                }
                release();
            }
            progress.setPosition(y0 + rows);
        }
    } catch (...) {
        finishReader();
        throw;
    }
    finishReader();
    if (scaled) scaled->finish();
    return grid;
}

// 20000 x 15000 pixels at scale 3 make 2700000000 and throw; at scale 2 they make 1200000000 and
// pass. Scales 0 and 1 are not checked.
void CheckWorkingScale(std::int64_t width, std::int64_t height, int scale, const std::string& name) {
    if (scale > 1 && width * height * scale * scale >= kMaxWorkingPixels)
        throw MezorinError(Message(MZ_TEXT("Message",
                                           "cannot open %1 at --scale %2: the working raster would have more than "
                                           "2147483647 pixels"),
                                   name, scale));
}

// With scale 0 the reader must be able to start again at row 0, as a second pass may follow;
// progress then restarts too.
PixelGrid ReadInkImage(const RgbStripReader& read, std::int32_t width, std::int32_t height, int stripRows,
                       const std::vector<Rgb>& inks, int scale, const std::string& name, InkScale& used,
                       Progress& progress) {
    used = {};
    CheckWorkingScale(width, height, scale, name);
    InkClassifier first(inks);
    PixelGrid grid = InkRaster(read, width, height, stripRows, first, std::max(1, scale), progress);
    used.scale = std::max(1, scale);
    if (scale != 0) return grid;
    used.strokeWidth = StrokeWidth(grid);
    used.chosen = true;
    const int chosen = ChooseScale(used.strokeWidth, static_cast<std::int64_t>(width) * height);
    if (chosen == 1) return grid;
    // Lets go of the first raster before the larger one is built, so both need not be held
    // together.
    grid = PixelGrid();
    InkClassifier again(inks);
    used.scale = chosen;
    return InkRaster(read, width, height, stripRows, again, chosen, progress);
}

}  // namespace mz
