#include "document/sparse_grid.h"

namespace mz {

namespace {

// Calls f(i, valid) for every word i of `grid`'s words that holds pixels, with
// the mask of its bits that are pixels.
template <class F>
void ForEachPixelWord(const PixelGrid& grid, F&& f) {
    const auto height = static_cast<std::uint64_t>(grid.height());
    if (grid.empty()) return;
    if (grid.wholeWordColumns()) {
        const std::size_t perColumn = grid.wordsPerColumn();
        const std::uint64_t tail = height % 64;
        const PixelGrid::Word last = tail == 0 ? ~PixelGrid::Word{0} : (PixelGrid::Word{1} << tail) - 1;
        for (std::int32_t x = 0; x < grid.width(); ++x) {
            const std::size_t first = static_cast<std::size_t>(grid.bitIndex(x, 0) >> 6);
            for (std::size_t k = 0; k + 1 < perColumn; ++k) f(first + k, ~PixelGrid::Word{0});
            f(first + perColumn - 1, last);
        }
        return;
    }
    // Packed: the pixels are the first width * height bits, one after another.
    const std::uint64_t bits = static_cast<std::uint64_t>(grid.width()) * height;
    const std::size_t words = static_cast<std::size_t>(bits / 64);
    for (std::size_t i = 0; i < words; ++i) f(i, ~PixelGrid::Word{0});
    if (bits % 64 != 0) f(words, (PixelGrid::Word{1} << (bits % 64)) - 1);
}

}  // namespace

SparseGrid::SparseGrid(const PixelGrid& grid)
    : strideBits_(grid.bitsPerColumn()), width_(grid.width()), height_(grid.height()) {
    if (grid.empty()) return;
    const std::uint64_t bits = static_cast<std::uint64_t>(grid.width()) * strideBits_;
    const std::size_t words = static_cast<std::size_t>((bits + 63) / 64);
    slots_.assign((words + kBlockWords - 1) / kBlockWords, 0);
    const PixelGrid::Word* from = grid.words();
    // First the blocks that hold a stroke pixel, then their words.
    ForEachPixelWord(grid, [&](std::size_t i, PixelGrid::Word valid) {
        if ((~from[i] & valid) != 0) slots_[i / kBlockWords] = 1;
    });
    std::uint32_t kept = 0;
    for (std::uint32_t& slot : slots_)
        if (slot != 0) slot = ++kept;
    blocks_.assign(static_cast<std::size_t>(kept) * kBlockWords, ~Word{0});
    ForEachPixelWord(grid, [&](std::size_t i, PixelGrid::Word valid) {
        const std::uint32_t slot = slots_[i / kBlockWords];
        if (slot != 0) blocks_[(slot - 1) * kBlockWords + i % kBlockWords] = from[i] | ~valid;
    });
}

}  // namespace mz
