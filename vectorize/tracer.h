// The pieces of the vectorizer: 5 x 5 windows and growing squares on the
// raster, the moves of the tracking square, the side scores, the trailing
// erase, the continuation test and the line builder.
//
// All per-run state lives in a Vectorizer: the grid and the map it works on,
// their size, the ring of stroke-width estimates and the move history of the
// current trace. The pieces are public so that tests can drive them one by one.
#pragma once

#include <array>
#include <cstdint>

#include "document/geometry.h"
#include "document/pixel_grid.h"
#include "document/progress.h"

namespace mz {

// Move codes of the tracker: the heading and every recorded move. 0 is no move.
inline constexpr std::int32_t NoMove = 0;
inline constexpr std::int32_t Up = 1;     // y - 1
inline constexpr std::int32_t Left = 2;   // x - 1
inline constexpr std::int32_t Down = 3;   // y + 1
inline constexpr std::int32_t Right = 4;  // x + 1

// Heading angle handed to the continuation test while fewer than six moves
// have been made: no real angle (0 .. pi) reaches it.
inline constexpr double kNoHeading = 20.0;

inline constexpr int kMoveHistorySize = 2000;
inline constexpr int kMaxMoves = 1991;  // a trace ends after this move without a continuation test
inline constexpr int kRingSize = 10;

// Changes (x, y) by one move; code 0 and unknown codes leave it unchanged.
inline void ApplyMove(std::int32_t& x, std::int32_t& y, std::int32_t move) {
    switch (move) {
        case Up: --y; break;
        case Left: --x; break;
        case Down: ++y; break;
        case Right: ++x; break;
        default: break;
    }
}

// The reverse of a move (0 for no move or an unknown code).
std::int32_t OppositeMove(std::int32_t move);

// Scores of the four sides of the tracking square, in this order.
struct SideScores {
    std::int32_t up = 0;
    std::int32_t down = 0;
    std::int32_t left = 0;
    std::int32_t right = 0;

    std::int32_t of(std::int32_t move) const;
    std::int32_t& of(std::int32_t move);
    friend bool operator==(const SideScores&, const SideScores&) = default;
};

// Result of growing a square: its side s and the stroke count P of the last
// square before the stopping size (-100 when the growth stopped at once).
struct GrownSquare {
    std::int32_t s = 0;
    std::int32_t P = 0;
    friend bool operator==(const GrownSquare&, const GrownSquare&) = default;
};

// Stroke pixels counted by the side probes of the continuation test.
struct ProbeCounts {
    std::int32_t a = 0;  // side A
    std::int32_t b = 0;  // side B
    friend bool operator==(const ProbeCounts&, const ProbeCounts&) = default;
};

// The next move among the three candidates of `heading` (never its reverse):
// the highest score wins, ties go to the candidate listed first
// (Up: Left, Up, Right; Left: Down, Left, Up; Down: Left, Right, Down;
// Right: Up, Right, Down). When `moveBeforeLast` is not 0 its reverse is
// excluded, so that the tracker never makes a U of three moves.
std::int32_t ChooseMove(SideScores scores, std::int32_t heading, std::int32_t moveBeforeLast);

// Undirected orientation (0 .. pi) of the last five moves of `moves`
// (entries k-5 .. k-1) that brought the walker to (x, y); kNoHeading for k <= 5.
double HeadingAngle(const std::int32_t* moves, std::int32_t k, std::int32_t x, std::int32_t y);

// Ink test of the continuation test: the stroke count P of a square of side s
// must exceed 2.5 s (k <= 50), 1.6 s (k <= 150) or 1.3 s, in integers.
bool InkTestPasses(std::int32_t P, std::int32_t s, std::int32_t k);

// The state the line builder gives a line end at vertex p leaving in
// direction a (radians) in a raster of w x h pixels: EdgeEnd near the
// picture's edge or when the point 50 pixels ahead of it lies there, else FreeEnd.
std::int32_t ClassifyLineEnd(Hbod2D p, double a, std::int32_t w, std::int32_t h);

// Verdict of the side probes: few stroke pixels beside the stroke, with more
// allowed on long traces.
bool ProbeVerdict(std::int32_t a, std::int32_t b, std::int32_t k);

class Vectorizer {
public:
    // Works on `pixels`, which must have the size stored in `theMap`
    // (throws MezorinError otherwise). Lines are appended to `theMap`.
    Vectorizer(Hmapa& theMap, PixelGrid& pixels);

    // The seed scan: left, right and bottom border passes, then the interior
    // pass on even rows and columns, which drives `progress` (max H / 2).
    void Run(Progress& progress);

    // --- windows and squares -------------------------------------------------
    // More than 12 of the 25 pixels of the window at (x, y) are stroke; false
    // when the window does not fit.
    bool IsDenseWindow(std::int32_t x, std::int32_t y) const;
    // 25 + stroke count of the window at (x, y), or 0 when it does not fit.
    std::int32_t WindowScore(std::int32_t x, std::int32_t y) const;
    // Grows a square at (x, y) from side w + 1 while each new band adds more
    // than n stroke pixels, staying 2 pixels away from the right and bottom
    // border, below side `limit`. The square of side w + 1 must fit.
    GrownSquare GrowSquare(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t limit) const;

    // --- tracer --------------------------------------------------------------
    // The ring value for k moves made: entry (k - 1) mod 10, or 5 for k = 0.
    std::int32_t RingValue(std::int32_t k) const;
    // Side scores of the tracking square at (x, y); the window at (x, y) must fit.
    SideScores ScoreSides(std::int32_t x, std::int32_t y, std::int32_t k) const;
    // Erases the row or column the window at (x, y) leaves when it makes `move`,
    // stretched by the ring value for k and clipped at the right and bottom.
    // The window at (x, y) must fit.
    void EraseTrail(std::int32_t x, std::int32_t y, std::int32_t move, std::int32_t k);
    // Erases the block of at most 4 x 4 pixels at the walker's final position,
    // which may lie one pixel outside the range of fitting windows.
    void EraseEndBlock(std::int32_t x, std::int32_t y);
    // Follows one stroke from the seed window at (x, y), erasing it, and
    // builds a line from the moves when there were more than 20.
    void TraceLine(std::int32_t x, std::int32_t y, std::int32_t heading);

    // --- continuation test ---------------------------------------------------
    // Whether the stroke goes on from (x, y) after k >= 1 moves; may record the
    // stroke width in entry k mod 10 of the ring.
    bool ContinueTrace(std::int32_t x, std::int32_t y, double angle, std::int32_t k);
    // Stroke pixels among the 2s probes on each side of a stroke of width s
    // under the square at (x, y) with orientation `angle`. The caller makes
    // sure that there is room (x, y >= s + 1, x <= W - 2s - 3, y <= H - 2s - 3).
    ProbeCounts CountProbes(std::int32_t x, std::int32_t y, std::int32_t s, double angle) const;

    // --- line builder --------------------------------------------------------
    // Appends a line built from moves[0 .. n-1] walked from (x0, y0), when n > 20.
    void BuildLine(const std::int32_t* moves, std::int32_t x0, std::int32_t y0, std::int32_t n);
    // FreeEnd or EdgeEnd for a line end at p leaving in direction a (radians).
    std::int32_t ClassifyEnd(Hbod2D p, double a) const;

    std::int32_t width() const { return W_; }
    std::int32_t height() const { return H_; }

    // Ten stroke-width estimates, reset to 5 at the start of every trace.
    std::array<std::int32_t, kRingSize> widthRing{5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    // Moves of the current trace; entry i is move i.
    std::array<std::int32_t, kMoveHistorySize> moveHistory{};

private:
    // One column of the left or right border pass: the windows at (x, y),
    // y < H - 5, from the top, each seeding a trace with `heading` when it is
    // dense and not less dense than the one below.
    void ColumnPass(std::int32_t x, std::int32_t heading);
    std::uint8_t px(std::int32_t x, std::int32_t y) const;
    void setBackground(std::int32_t x, std::int32_t y);
    // Sum of the pixels in column x, rows y .. y + len - 1.
    std::int32_t columnSum(std::int32_t x, std::int32_t y, std::int32_t len) const;
    // Sum of the pixels in row y, columns x .. x + len - 1.
    std::int32_t rowSum(std::int32_t x, std::int32_t y, std::int32_t len) const;
    // Sum of the 25 pixels of the window at (x, y).
    std::int32_t windowSum(std::int32_t x, std::int32_t y) const;
    // Stroke pixels in the square of side n at (x, y).
    std::int32_t squareCount(std::int32_t x, std::int32_t y, std::int32_t n) const;
    void checkRange(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) const;

    Hmapa& map_;
    PixelGrid& grid_;
    // HeadingAngle of every walk (dx, dy) that five moves can make, [dx + 5][dy + 5].
    double headingAngles_[11][11];
    // The angle of the last CountProbes and its cosine and sine.
    mutable double probeAngle_ = -1.0;
    mutable double probeCos_ = 0.0;
    mutable double probeSin_ = 0.0;
    std::int32_t W_;
    std::int32_t H_;
};

}  // namespace mz
