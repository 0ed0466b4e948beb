#include "vectorize/tracer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace mz {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr std::int32_t kTracerLimit = 20;    // squares of the side scores grow up to side 19
constexpr std::int32_t kContinueLimit = 13;  // squares of the continuation test up to side 12
// A walk of more than this many moves becomes a line.
constexpr std::int32_t kMinLineMoves = 20;
// Each end's direction runs from the point this many moves inside the line.
constexpr std::int32_t kEndDirectionMoves = 20;
// A vertex every this many moves.
constexpr std::int32_t kVertexMoves = 15;
// An end is free when the point this many pixels beyond it is still well
// inside the raster, and an edge end otherwise.
constexpr std::int32_t kLookAhead = 50;

// Sets bits first .. last of a run of words to background.
void SetBackgroundRun(std::uint64_t* words, std::uint64_t first, std::uint64_t last) {
    const std::uint64_t w0 = first >> 6;
    const std::uint64_t w1 = last >> 6;
    const auto b0 = static_cast<std::int32_t>(first & 63);
    const auto b1 = static_cast<std::int32_t>(last & 63);
    if (w0 == w1) {
        words[w0] |= BitRange(b0, b1);
        return;
    }
    words[w0] |= BitRange(b0, 63);
    for (std::uint64_t i = w0 + 1; i < w1; ++i) words[i] = ~std::uint64_t{0};
    words[w1] |= BitRange(0, b1);
}

// Whether bits first .. last - 1 of a run of words are all set (background).
bool AllBackground(const std::uint64_t* words, std::uint64_t first, std::uint64_t last) {
    if (first >= last) return true;
    const std::uint64_t w0 = first >> 6;
    const std::uint64_t w1 = (last - 1) >> 6;
    const auto b0 = static_cast<std::int32_t>(first & 63);
    const auto b1 = static_cast<std::int32_t>((last - 1) & 63);
    if (w0 == w1) return (~words[w0] & BitRange(b0, b1)) == 0;
    if ((~words[w0] & BitRange(b0, 63)) != 0) return false;
    for (std::uint64_t i = w0 + 1; i < w1; ++i)
        if (words[i] != ~std::uint64_t{0}) return false;
    return (~words[w1] & BitRange(0, b1)) == 0;
}

// The border passes look only at the windows near ink: a window whose 25
// pixels are all background is not dense, and a pass only ever turns pixels
// into background, so a window found without ink stays so.

// Bit i set when column x0 + i (< width) has a stroke pixel in rows y .. y + 4
// (y + 4 < height).
std::uint64_t ColumnsWithInk(const PixelGrid& grid, std::int64_t x0, std::int32_t y) {
    const std::int64_t n = std::min<std::int64_t>(64, grid.width() - x0);
    if (n <= 0) return 0;
    const auto x = static_cast<std::int32_t>(x0);
    // Short packed columns: the 64 columns' bits lie together.
    if (!grid.wholeWordColumns() && grid.bitsPerColumn() <= 64 &&
        AllBackground(grid.words(), grid.bitIndex(x, 0),
                      grid.bitIndex(x, 0) + static_cast<std::uint64_t>(n) * grid.bitsPerColumn()))
        return 0;
    std::uint64_t ink = 0;
    for (std::int32_t i = 0; i < n; ++i)
        if ((~grid[x + i].bits(y, 5) & 0x1Fu) != 0) ink |= std::uint64_t{1} << i;
    return ink;
}

// Bit i set when row y0 + i (< height) has a stroke pixel in one of the
// columns x .. x + 4 (x + 4 < width).
std::uint64_t RowsWithInk(const PixelGrid& grid, std::int32_t x, std::int64_t y0) {
    const std::int64_t n = std::min<std::int64_t>(64, grid.height() - y0);
    if (n <= 0) return 0;
    const auto y = static_cast<std::int32_t>(y0);
    const auto len = static_cast<std::int32_t>(n);
    const std::uint64_t inRaster = n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
    std::uint64_t ink = 0;
    for (std::int32_t c = x; c < x + 5; ++c) ink |= ~grid[c].bits(y, len) & inRaster;
    return ink;
}

// Bit i set when one of bits i .. i + 4 of the 128 bits `ink` (low) and
// `next` (high) is set: the windows from i on that reach ink.
std::uint64_t WithinFive(std::uint64_t ink, std::uint64_t next) {
    std::uint64_t near = ink;
    for (int d = 1; d <= 4; ++d) near |= (ink >> d) | (next << (64 - d));
    return near;
}

// Where the interior pass can have work: which cells of eight columns hold
// ink in which groups of 8 rows. A bit set for cell c and group g means that
// rows 8g .. 8g + 7 of columns 8c .. 8c + 7 held a pixel other than
// background when the bit was taken; a clear bit means they held none. The
// pass only ever turns pixels into background, so a clear bit stays true for
// the rest of the pass, and the windows whose five columns are all clear in
// the rows they cover are windows the pass would find not dense and leave as
// they are. The groups are taken 64 rows at a time, as the pass reaches them,
// so the strokes traced above them are already gone.
// Two blocks of 64 rows are kept (one when the raster has no more rows), each
// with as many groups as it can have rows for: at most 16 bits for eight
// columns, fewer on short rasters (a raster of a few rows thus takes a bit for
// every 64 of its pixels, not for every 8).
class InkBands {
public:
    explicit InkBands(const PixelGrid& grid)
        : grid_(grid),
          width_(grid.width()),
          height_(grid.height()),
          words_(static_cast<std::size_t>(grid.width()) / 64 + 2),
          cellWords_(static_cast<std::size_t>(grid.width()) / 512 + 2),
          blocks_(grid.height() > 64 ? 2 : 1),
          groupsPerBlock_(std::min<std::size_t>(8, (static_cast<std::size_t>(grid.height()) + 7) / 8)),
          groups_(blocks_ * groupsPerBlock_ * cellWords_, 0) {}

    // Makes row y the row of candidates(word). y must not decrease from call
    // to call.
    void startRow(std::int32_t y) {
        a_ = group(y >> 3);
        b_ = group((y + 4) >> 3);
        limit_ = width_ - 5;  // windows at x < W - 5
    }

    // Number of words of candidates.
    std::size_t words() const { return words_; }

    // Bit x % 64 of word x / 64 (x even, x < W - 5) set for every window of
    // the row that may be dense or may have a stroke pixel at its corner;
    // words past the raster are 0.
    std::uint64_t candidates(std::size_t w) const {
        // ink: columns with ink in rows y .. y + 4 (as far as the groups tell);
        // a window at x needs ink in one of the columns x .. x + 4.
        std::uint64_t near = WithinFive(columns(w), columns(w + 1));
        near &= 0x5555555555555555ull;  // even columns
        const std::int64_t base = static_cast<std::int64_t>(w) * 64;
        if (base + 64 > limit_) near &= base >= limit_ ? 0 : (~std::uint64_t{0} >> (64 - (limit_ - base)));
        return near;
    }

private:
    // Columns 64w .. 64w + 63 that may hold ink in rows y .. y + 4: each of
    // the eight cells' bits made eight.
    std::uint64_t columns(std::size_t w) const {
        const std::size_t word = w / 8;
        if (word >= cellWords_) return 0;
        const auto shift = static_cast<std::uint32_t>(w % 8) * 8;
        const auto cells = static_cast<std::uint32_t>(((a_[word] | b_[word]) >> shift) & 0xFFu);
        return kSpread[cells];
    }

    // Each bit of a byte made a byte of eight.
    static constexpr std::array<std::uint64_t, 256> kSpread = [] {
        std::array<std::uint64_t, 256> t{};
        for (std::size_t v = 0; v < 256; ++v)
            for (std::size_t b = 0; b < 8; ++b)
                if ((v >> b) & 1u) t[v] |= std::uint64_t{0xFF} << (8 * b);
        return t;
    }();

    // The bits of group g (groupsPerBlock_ times cellWords_ per block of 64 rows).
    const std::uint64_t* group(std::int32_t g) {
        const std::int32_t block = g >> 3;
        while (loaded_ < block) take(++loaded_);
        return groups_.data() +
               (static_cast<std::size_t>(block) % blocks_ * groupsPerBlock_ + static_cast<std::size_t>(g & 7)) *
                   cellWords_;
    }

    // Block b is rows 64b .. 64b + 63 of every column: a group holds ink when
    // one of its eight rows (within the raster) is not background.
    void take(std::int32_t block) {
        std::uint64_t* out = groups_.data() + static_cast<std::size_t>(block) % blocks_ * groupsPerBlock_ * cellWords_;
        std::fill(out, out + groupsPerBlock_ * cellWords_, std::uint64_t{0});
        const std::int32_t y0 = block * 64;
        const std::int32_t rows = std::min(64, height_ - y0);
        if (rows <= 0) return;
        const std::uint64_t inRaster = rows == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << rows) - 1;
        const auto groups = static_cast<std::int32_t>(groupsPerBlock_);
        auto scan = [&](auto rowsOf, std::int32_t from, std::int32_t to) {
            for (std::int32_t x = from; x < to; ++x) {
                const std::uint64_t ink = ~rowsOf(x) & inRaster;
                if (ink == 0) continue;
                const std::uint64_t bit = std::uint64_t{1} << ((x >> 3) & 63);
                const std::size_t word = static_cast<std::size_t>(x) >> 9;
                for (std::int32_t g = 0; g < groups; ++g)
                    if (((ink >> (8 * g)) & 0xFFu) != 0) out[static_cast<std::size_t>(g) * cellWords_ + word] |= bit;
            }
        };
        if (grid_.wholeWordColumns()) {
            // Word `block` of every column.
            const std::uint64_t* p = grid_.words() + block;
            const std::size_t stride = grid_.wordsPerColumn();
            scan([&](std::int32_t x) { return p[static_cast<std::size_t>(x) * stride]; }, 0, width_);
        } else if (grid_.bitsPerColumn() <= 64) {
            // Short packed columns (the one block): 64 columns' bits lie
            // together, and runs of them without ink are passed over at once.
            const std::uint64_t stride = grid_.bitsPerColumn();
            for (std::int64_t x0 = 0; x0 < width_; x0 += 64) {
                const auto from = static_cast<std::int32_t>(x0);
                const auto to = static_cast<std::int32_t>(std::min<std::int64_t>(width_, x0 + 64));
                const std::uint64_t first = grid_.bitIndex(from, 0);
                if (AllBackground(grid_.words(), first, first + static_cast<std::uint64_t>(to - from) * stride))
                    continue;
                scan([&](std::int32_t x) { return grid_[x].bits(y0, rows); }, from, to);
            }
        } else {
            scan([&](std::int32_t x) { return grid_[x].bits(y0, rows); }, 0, width_);
        }
    }

    const PixelGrid& grid_;
    std::int32_t width_;
    std::int32_t height_;
    std::size_t words_;
    std::size_t cellWords_;
    std::size_t blocks_;
    std::size_t groupsPerBlock_;
    std::vector<std::uint64_t> groups_;
    const std::uint64_t* a_ = nullptr;
    const std::uint64_t* b_ = nullptr;
    std::int64_t limit_ = 0;
    std::int32_t loaded_ = -1;
};

}  // namespace

// ---------------------------------------------------------------------------
// Moves and decisions

std::int32_t OppositeMove(std::int32_t move) {
    switch (move) {
        case Up: return Down;
        case Left: return Right;
        case Down: return Up;
        case Right: return Left;
        default: return NoMove;
    }
}

std::int32_t SideScores::of(std::int32_t move) const {
    switch (move) {
        case Up: return up;
        case Left: return left;
        case Down: return down;
        case Right: return right;
        default: throw std::logic_error("side score of an unknown move " + std::to_string(move));
    }
}

std::int32_t& SideScores::of(std::int32_t move) {
    switch (move) {
        case Up: return up;
        case Left: return left;
        case Down: return down;
        case Right: return right;
        default: throw std::logic_error("side score of an unknown move " + std::to_string(move));
    }
}

std::int32_t ChooseMove(SideScores scores, std::int32_t heading, std::int32_t moveBeforeLast) {
    // Side scores are never below 58, so a zeroed move is never chosen.
    if (moveBeforeLast != NoMove) scores.of(OppositeMove(moveBeforeLast)) = 0;

    static constexpr std::int32_t kCandidates[5][3] = {
        {0, 0, 0},            // no heading
        {Left, Up, Right},    // Up
        {Down, Left, Up},     // Left
        {Left, Right, Down},  // Down
        {Up, Right, Down},    // Right
    };
    if (heading < Up || heading > Right) throw std::logic_error("unknown heading " + std::to_string(heading));
    const std::int32_t* c = kCandidates[heading];
    std::int32_t best = c[0];
    // Strictly greater: on equal scores the candidate listed first keeps the move.
    if (scores.of(c[1]) > scores.of(best)) best = c[1];
    if (scores.of(c[2]) > scores.of(best)) best = c[2];
    return best;
}

namespace {

// Undirected orientation of the walk (dx, dy): pi/2 when dy is 0, else the arc
// tangent of (dx, dy), plus pi when negative.
double Orientation(std::int32_t dx, std::int32_t dy) {
    if (dy == 0) return kPi / 2;
    double angle = std::atan2(static_cast<double>(dx), static_cast<double>(dy));
    if (angle < 0) angle += kPi;
    return angle;
}

// The change of position made by moves[k - 5 .. k - 1].
void LastFiveMoves(const std::int32_t* moves, std::int32_t k, std::int32_t& dx, std::int32_t& dy) {
    std::int32_t x5 = 0;
    std::int32_t y5 = 0;
    for (std::int32_t i = k - 5; i < k; ++i) ApplyMove(x5, y5, moves[i]);
    dx = -x5;
    dy = -y5;
}

}  // namespace

double HeadingAngle(const std::int32_t* moves, std::int32_t k, std::int32_t x, std::int32_t y) {
    if (k <= 5) return kNoHeading;
    std::int32_t x5 = x;
    std::int32_t y5 = y;
    for (std::int32_t i = k - 5; i < k; ++i) ApplyMove(x5, y5, moves[i]);
    return Orientation(x - x5, y - y5);
}

bool InkTestPasses(std::int32_t P, std::int32_t s, std::int32_t k) {
    // P > 2.5 s, P > 1.6 s and P > 1.3 s without rounding.
    if (k <= 50) return 2 * P > 5 * s;
    if (k <= 150) return 5 * P > 8 * s;
    return 10 * P > 13 * s;
}

bool ProbeVerdict(std::int32_t a, std::int32_t b, std::int32_t k) {
    if (a < 5 && b < 5) return true;
    if (a + b < 10 && k > 30) return true;
    if (a + b < 12 && k > 100) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Raster access. The release build addresses the grid directly; a build
// without NDEBUG (the tests) checks every access against the raster first.

Vectorizer::Vectorizer(Hmapa& theMap, PixelGrid& pixels)
    : map_(theMap), grid_(pixels), W_(theMap.width), H_(theMap.height) {
    // Five moves change the position by at most 5 in each coordinate.
    for (std::int32_t dx = -5; dx <= 5; ++dx)
        for (std::int32_t dy = -5; dy <= 5; ++dy) headingAngles_[dx + 5][dy + 5] = Orientation(dx, dy);
    if (pixels.width() != W_ || pixels.height() != H_)
        throw MezorinError(
            Message(MZ_TEXT("Message", "the raster (%1 x %2) does not match the document size (%3 x %4)"),
                    pixels.width(), pixels.height(), W_, H_));
}

void Vectorizer::checkRange([[maybe_unused]] std::int32_t x0, [[maybe_unused]] std::int32_t y0,
                            [[maybe_unused]] std::int32_t x1, [[maybe_unused]] std::int32_t y1) const {
#ifndef NDEBUG
    if (x0 < 0 || y0 < 0 || x1 >= W_ || y1 >= H_)
        throw std::logic_error("raster access (" + std::to_string(x0) + ", " + std::to_string(y0) + ") .. (" +
                               std::to_string(x1) + ", " + std::to_string(y1) + ") outside the raster " +
                               std::to_string(W_) + " x " + std::to_string(H_));
#endif
}

inline std::uint8_t Vectorizer::px(std::int32_t x, std::int32_t y) const {
    checkRange(x, y, x, y);
    return grid_.at(x, y);
}

inline void Vectorizer::setBackground(std::int32_t x, std::int32_t y) {
    checkRange(x, y, x, y);
    grid_.set(x, y, kBackground);
}

inline std::int32_t Vectorizer::columnSum(std::int32_t x, std::int32_t y, std::int32_t len) const {
    if (len <= 0) return 0;
    checkRange(x, y, x, y + len - 1);
    return CountBackground(grid_.words(), grid_.bitIndex(x, y), len);
}

inline std::int32_t Vectorizer::rowSum(std::int32_t x, std::int32_t y, std::int32_t len) const {
    if (len <= 0) return 0;
    checkRange(x, y, x + len - 1, y);
    std::int32_t sum = 0;
    if (grid_.wholeWordColumns()) {
        // The row's bit lies at one place in every column's words.
        const std::size_t stride = grid_.wordsPerColumn();
        const std::uint64_t* p = grid_.wordColumn(x) + (static_cast<std::uint32_t>(y) >> 6);
        const std::uint32_t bit = static_cast<std::uint32_t>(y) & 63;
        for (std::int32_t i = 0; i < len; ++i, p += stride) sum += static_cast<std::int32_t>((*p >> bit) & 1u);
        return sum;
    }
    const std::uint64_t* words = grid_.words();
    const std::uint64_t stride = grid_.bitsPerColumn();
    std::uint64_t pos = grid_.bitIndex(x, y);
    for (std::int32_t i = 0; i < len; ++i, pos += stride)
        sum += static_cast<std::int32_t>((words[pos >> 6] >> (pos & 63)) & 1u);
    return sum;
}

std::int32_t Vectorizer::squareCount(std::int32_t x, std::int32_t y, std::int32_t n) const {
    if (n <= 0) return 0;
    std::int32_t background = 0;
    for (std::int32_t i = 0; i < n; ++i) background += columnSum(x + i, y, n);
    return n * n - background;
}

// ---------------------------------------------------------------------------
// Windows and squares

// Sum of the 25 pixels of the window at (x, y), which must fit: five bits of
// each of its five columns.
inline std::int32_t Vectorizer::windowSum(std::int32_t x, std::int32_t y) const {
    checkRange(x, y, x + 4, y + 4);
    std::int32_t sum = 0;
    if (grid_.wholeWordColumns()) {
        const std::size_t stride = grid_.wordsPerColumn();
        const std::uint64_t* p = grid_.wordColumn(x);
        for (int i = 0; i < 5; ++i, p += stride) sum += std::popcount(ColumnBits(p, static_cast<std::uint32_t>(y), 5));
        return sum;
    }
    const std::uint64_t* words = grid_.words();
    const std::uint64_t stride = grid_.bitsPerColumn();
    std::uint64_t pos = grid_.bitIndex(x, y);
    for (int i = 0; i < 5; ++i, pos += stride) sum += std::popcount(ColumnBits(words, pos, 5));
    return sum;
}

bool Vectorizer::IsDenseWindow(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x > W_ - 5 || y > H_ - 5) return false;
    return 25 - windowSum(x, y) > 12;
}

std::int32_t Vectorizer::WindowScore(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x > W_ - 5 || y > H_ - 5) return 0;
    return 50 - windowSum(x, y);
}

GrownSquare Vectorizer::GrowSquare(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t limit) const {
    // c(n) is counted from c(n - 1) by adding only the new band: the column
    // x + n - 1 (n pixels) and the row y + n - 1 (n - 1 pixels). The counts are
    // the same as counting every square whole.
    std::int32_t previous = -100;  // c(w), taken as -100 so that the first size never stops the growth
    std::int32_t n = w + 1;
    std::int32_t count = squareCount(x, y, n);
    for (;;) {
        if (count - n <= previous) break;
        if (x >= W_ - n - 2) break;
        if (y >= H_ - n - 2) break;
        if (n >= limit) break;
        previous = count;
        ++n;
        count += (n - columnSum(x + n - 1, y, n)) + (n - 1 - rowSum(x, y + n - 1, n - 1));
    }
    return {n - 1, previous};
}

// ---------------------------------------------------------------------------
// Tracer

std::int32_t Vectorizer::RingValue(std::int32_t k) const { return k >= 1 ? widthRing[(k - 1) % kRingSize] : 5; }

SideScores Vectorizer::ScoreSides(std::int32_t x, std::int32_t y, std::int32_t k) const {
    // Corner check first: when it decides, the size of the square is not used
    // (growing it reads the raster only, so skipping it changes nothing).
    const std::int32_t t = rowSum(x, y, 5);     // background pixels in the window's top row
    const std::int32_t l = columnSum(x, y, 5);  // ... and in its left column
    if (t == 5 || l == 5) return {100, 100 + t, 100, 100 + l};

    std::int32_t w = RingValue(k) - 2;
    if (x > W_ - 1 - w || y > H_ - 1 - w) w = 4;
    const std::int32_t s = GrowSquare(x, y, w, kTracerLimit).s;

    SideScores r{100, 100, 100, 100};
    // Lines just outside the square, s + 3 pixels each, only away from the border.
    if (x > 1 && y > 1 && x < W_ - s - 2 && y < H_ - s - 2) {
        r.up -= rowSum(x - 1, y - 1, s + 3);
        r.down -= rowSum(x - 1, y + s, s + 3);
        r.left -= columnSum(x - 1, y - 1, s + 3);
        r.right -= columnSum(x + s, y - 1, s + 3);
    }
    // The square's own edge lines, s + 1 pixels each (one past the square).
    r.up -= rowSum(x, y, s + 1);
    r.down -= rowSum(x, y + s - 1, s + 1);
    r.left -= columnSum(x, y, s + 1);
    r.right -= columnSum(x + s - 1, y, s + 1);
    return r;
}

void Vectorizer::EraseTrail(std::int32_t x, std::int32_t y, std::int32_t move, std::int32_t k) {
    const std::int32_t w = RingValue(k);
    const std::int32_t a = w < x ? w : x;
    const std::int32_t b = x > W_ - w ? W_ - x : w;
    const std::int32_t c = w < y ? w : y;
    const std::int32_t d = y > H_ - w ? H_ - y : w;

    auto eraseRow = [&](std::int32_t row) {
        for (std::int32_t i = x - a; i <= x + b - 1; ++i) setBackground(i, row);
    };
    auto eraseColumn = [&](std::int32_t column) {
        const std::int32_t first = y - c;
        const std::int32_t last = y + d - 1;
        if (last < first) return;
        checkRange(column, first, column, last);
        SetBackgroundRun(grid_.words(), grid_.bitIndex(column, first), grid_.bitIndex(column, last));
    };
    switch (move) {
        case Up: eraseRow(y + 4); break;
        case Left: eraseColumn(x + 4); break;
        case Down: eraseRow(y); break;
        case Right: eraseColumn(x); break;
        default: break;
    }
}

void Vectorizer::EraseEndBlock(std::int32_t x, std::int32_t y) {
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    std::int32_t sx = 5;
    std::int32_t sy = 5;
    if (x > W_ - 5) sx = W_ - x;
    if (y > H_ - 5) sy = H_ - y;
    for (std::int32_t i = x; i <= x + sx - 2; ++i)
        for (std::int32_t j = y; j <= y + sy - 2; ++j) setBackground(i, j);
}

void Vectorizer::TraceLine(std::int32_t x, std::int32_t y, std::int32_t heading) {
    const std::int32_t x0 = x;
    const std::int32_t y0 = y;
    widthRing.fill(5);
    std::int32_t k = 0;
    std::int32_t moveBeforeLast = NoMove;
    for (;;) {
        const SideScores scores = ScoreSides(x, y, k);
        const std::int32_t move = ChooseMove(scores, heading, moveBeforeLast);
        EraseTrail(x, y, move, k);
        ApplyMove(x, y, move);
        heading = move;
        moveHistory[static_cast<std::size_t>(k)] = move;
        ++k;
        if (k >= 2) moveBeforeLast = moveHistory[static_cast<std::size_t>(k - 2)];
        if (k >= kMaxMoves) break;  // the 1991st move ends the trace without a continuation test
        double angle = kNoHeading;  // as HeadingAngle gives it, from the table of its values
        if (k > 5) {
            std::int32_t dx = 0;
            std::int32_t dy = 0;
            LastFiveMoves(moveHistory.data(), k, dx, dy);
            angle = headingAngles_[dx + 5][dy + 5];
        }
        if (!ContinueTrace(x, y, angle, k)) break;
    }
    BuildLine(moveHistory.data(), x0, y0, k);
    EraseEndBlock(x, y);
}

// ---------------------------------------------------------------------------
// Continuation test

bool Vectorizer::ContinueTrace(std::int32_t x, std::int32_t y, double angle, std::int32_t k) {
    if (x > W_ - 5 || y > H_ - 5) return false;
    if (x < 5 || y < 5 || x > W_ - 10 || y > H_ - 10) return IsDenseWindow(x, y);

    std::int32_t w = RingValue(k) - (k > 20 ? 3 : 2);
    if (w < 2) w = 2;

    if (k > 10) {
        std::int32_t sum = 0;
        for (std::int32_t v : widthRing) sum += v;
        if (sum < 40) return false;  // mean width below 4 pixels
    }

    if (x > W_ - 1 - w || y > H_ - 1 - w) w = 4;
    const GrownSquare g = GrowSquare(x, y, w, kContinueLimit);
    const std::int32_t s = g.s;
    widthRing[static_cast<std::size_t>(k % kRingSize)] = s;

    if (x < s + 1 || y < s + 1 || x > W_ - 2 * s - 3 || y > H_ - 2 * s - 3) return IsDenseWindow(x, y);

    if (!InkTestPasses(g.P, s, k)) return false;
    if (angle == kNoHeading) return true;

    const ProbeCounts probes = CountProbes(x, y, s, angle);
    return ProbeVerdict(probes.a, probes.b, k);
}

ProbeCounts Vectorizer::CountProbes(std::int32_t x, std::int32_t y, std::int32_t s, double angle) const {
    const std::int32_t h = s / 2;
    const double cx = x + h;
    const double cy = y + h;
    // A trace keeps its orientation for many steps: the sine and cosine of
    // the last angle are kept.
    if (!(angle == probeAngle_)) {
        probeAngle_ = angle;
        probeCos_ = std::cos(angle);
        probeSin_ = std::sin(angle);
    }
    const double co = probeCos_;
    const double si = probeSin_;
    // Each coordinate is evaluated left to right in double and truncated toward zero.
    auto stroke = [&](double px_, double py_) -> std::int32_t {
        return px(static_cast<std::int32_t>(px_), static_cast<std::int32_t>(py_)) == kStroke ? 1 : 0;
    };
    ProbeCounts r;
    for (std::int32_t i = h + 1; i <= h + s; ++i) {
        const double di = i;
        r.a += stroke(cx + di * co, cy - di * si);
        r.a += stroke(cx + di * co + si, cy - di * si + co);
        r.b += stroke(cx - di * co + 1, cy + di * si + 1);
        r.b += stroke(cx - di * co + si + 1, cy + di * si + co + 1);
    }
    return r;
}

// ---------------------------------------------------------------------------
// Line builder

std::int32_t ClassifyLineEnd(Hbod2D p, double a, std::int32_t w, std::int32_t h) {
    if (!(p.x > 6 && p.y > 6 && p.x < w - 12 && p.y < h - 12)) return EdgeEnd;
    // The point kLookAhead pixels beyond the end, truncated toward zero. Kept in double:
    // the comparisons with the integer bounds are the same and nothing can overflow.
    const double qx = std::trunc(p.x + kLookAhead * std::sin(a));
    const double qy = std::trunc(p.y + kLookAhead * std::cos(a));
    if (qx > 6 && qy > 6 && qx < static_cast<double>(w) - 12 && qy < static_cast<double>(h) - 12) return FreeEnd;
    return EdgeEnd;
}

std::int32_t Vectorizer::ClassifyEnd(Hbod2D p, double a) const { return ClassifyLineEnd(p, a, W_, H_); }

void Vectorizer::BuildLine(const std::int32_t* moves, std::int32_t x0, std::int32_t y0, std::int32_t n) {
    if (n <= kMinLineMoves) return;

    // The direction from `from` to `to` in [0, 2pi). Returns false when the two
    // points coincide (a short trace that closed a loop): no direction then.
    auto direction = [](Hbod2D from, Hbod2D to, double& a) {
        if (from == to) return false;
        a = std::atan2(static_cast<double>(to.x - from.x), static_cast<double>(to.y - from.y));
        if (a < 0) a += 2 * kPi;
        return true;
    };

    std::int32_t x = x0;
    std::int32_t y = y0;
    for (std::int32_t i = 0; i < 5; ++i) ApplyMove(x, y, moves[i]);
    const Hbod2D S{x, y};

    Hcara& line = map_.addLine();
    line.addPoint(S.x, S.y);
    Hbod2D B = S;
    Hbod2D lastSampled = S;

    for (std::int32_t i = 5; i < n - 5; ++i) {
        if (i == kEndDirectionMoves || (n - 6 < kEndDirectionMoves && i == n - 6)) {
            double a = 0;
            if (direction({x, y}, S, a)) {
                line.startAngle = static_cast<float>(a);
                line.startState = ClassifyEnd(S, a);
            } else {
                line.startAngle = 0.0f;
                line.startState = EdgeEnd;
            }
        }
        if ((i - 5) % kVertexMoves == 0) {
            line.addPoint(x, y);
            lastSampled = {x, y};
        }
        if (i == n - kEndDirectionMoves) B = {x, y};
        ApplyMove(x, y, moves[i]);
    }

    const Hbod2D E{x, y};
    if (!(E == lastSampled)) line.addPoint(E.x, E.y);

    double a = 0;
    if (direction(B, E, a)) {
        line.endAngle = static_cast<float>(a);
        line.endState = ClassifyEnd(E, a);
    } else {
        line.endAngle = 0.0f;
        line.endState = EdgeEnd;
    }
}

// ---------------------------------------------------------------------------
// Seed scan

void Vectorizer::ColumnPass(std::int32_t x, std::int32_t heading) {
    std::uint64_t next = RowsWithInk(grid_, x, 0);
    for (std::int64_t y0 = 0; y0 < H_ - 5; y0 += 64) {
        const std::uint64_t ink = next;
        next = RowsWithInk(grid_, x, y0 + 64);
        for (std::uint64_t bits = WithinFive(ink, next); bits != 0; bits &= bits - 1) {
            const std::int64_t at = y0 + std::countr_zero(bits);
            if (at >= H_ - 5) break;
            const auto y = static_cast<std::int32_t>(at);
            if (IsDenseWindow(x, y) && WindowScore(x, y) >= WindowScore(x, y + 1)) TraceLine(x, y, heading);
        }
    }
}

void Vectorizer::Run(Progress& progress) {
    const std::int32_t W = W_;
    const std::int32_t H = H_;

    // Left border pass: seeds along the column, heading right into the raster.
    // Columns right of W - 5 (W < 9) hold no window that fits.
    for (std::int32_t x = 0; x <= 4 && x <= W - 5; ++x) ColumnPass(x, Right);

    // Right border pass: five columns W-5 .. W-9, heading left. Columns left
    // of 0 (W < 9) hold no window that fits, so nothing happens in them.
    for (std::int32_t x = W - 5; x > W - 10 && x >= 0; --x) ColumnPass(x, Left);

    // Bottom border pass: five rows H-5 .. H-9, heading up. Rows above 0
    // (H < 9) hold no window that fits.
    for (std::int32_t y = H - 5; y > H - 10 && y >= 0; --y) {
        std::uint64_t next = ColumnsWithInk(grid_, 0, y);
        for (std::int64_t x0 = 0; x0 < W - 5; x0 += 64) {
            const std::uint64_t ink = next;
            next = ColumnsWithInk(grid_, x0 + 64, y);
            for (std::uint64_t bits = WithinFive(ink, next); bits != 0; bits &= bits - 1) {
                const std::int64_t at = x0 + std::countr_zero(bits);
                if (at >= W - 5) break;
                const auto x = static_cast<std::int32_t>(at);
                if (IsDenseWindow(x, y) && WindowScore(x, y) >= WindowScore(x + 1, y)) TraceLine(x, y, Up);
            }
        }
    }

    // Interior pass on even rows and columns, heading down. The corner pixel of
    // every window examined is set to background unless the window was passed
    // over for the denser one two columns to the right.
    // Windows over empty ground are skipped: they are not dense and their
    // corner is background already, so examining them would change nothing.
    progress.setMax(H / 2);
    progress.setPosition(0);
    if (H - 5 <= 0 || W - 5 <= 0) {
        for (std::int32_t y = 0; y < H - 5; y += 2) progress.advance();
        return;
    }
    InkBands ink(grid_);
    for (std::int32_t y = 0; y < H - 5; y += 2) {
        progress.advance();
        ink.startRow(y);
        for (std::size_t word = 0; word < ink.words(); ++word) {
            for (std::uint64_t bits = ink.candidates(word); bits != 0; bits &= bits - 1) {
                const auto x = static_cast<std::int32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
                const bool dense = IsDenseWindow(x, y);
                if (dense && WindowScore(x, y) < WindowScore(x + 2, y)) continue;
                if (dense) TraceLine(x, y, Down);
                setBackground(x, y);
            }
        }
    }
}

}  // namespace mz
