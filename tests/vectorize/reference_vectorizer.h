// A straightforward vectorizer written as literally as the rules read: every
// square is counted whole, every pixel is read one by one through a
// bounds-checked accessor (std::vector::at throws on any access outside the
// raster), nothing is reordered. The tests compare the real vectorizer with it.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "document/geometry.h"
#include "document/pixel_grid.h"

namespace mz::reference {

// Follows strokes with a 5 by 5 window, adds them to the map as lines and erases the ink it
// passes. Run scans for dense windows and starts TraceLine at them; that loop scores the four
// sides, erases a trail, moves one pixel and asks ContinueTrace whether to go on, after which
// BuildLine replays the recorded moves into vertices. The ring of recent widths and the move list
// are shared by these steps and describe one trace at a time. Pixels are 0 for stroke and 1 for
// background, so sums count background. The map is held by reference and must outlive the object.
class Vectorizer {
public:
    // Copies the grid; the result is read back with grid().
    Vectorizer(Hmapa& map, const PixelGrid& pixels) : map_(map), W(map.width), H(map.height) {
        // Sized from the map, not from the pixels, so the grid passed in must cover at least the
        // map's width and height.
        columns_.assign(static_cast<std::size_t>(W), std::vector<std::uint8_t>(static_cast<std::size_t>(H)));
        for (std::int32_t x = 0; x < W; ++x)
            for (std::int32_t y = 0; y < H; ++y) columns_[x][y] = pixels[x][y];
    }

    const std::vector<std::vector<std::uint8_t>>& grid() const { return columns_; }

    // Returns a reference, so reads and erasures go through the same check. A negative coordinate
    // turns into a huge index and throws too.
    std::uint8_t& pixel(std::int32_t x, std::int32_t y) {
        return columns_.at(static_cast<std::size_t>(x)).at(static_cast<std::size_t>(y));
    }

    // ---- windows, squares, moves

    bool fits(std::int32_t x, std::int32_t y) { return !(x < 0 || y < 0 || x > W - 5 || y > H - 5); }

    std::int32_t windowSum(std::int32_t x, std::int32_t y) {
        std::int32_t sum = 0;
        for (std::int32_t i = 0; i < 5; ++i)
            for (std::int32_t j = 0; j < 5; ++j) sum += pixel(x + i, y + j);
        return sum;
    }

    bool IsDenseWindow(std::int32_t x, std::int32_t y) {
        if (!fits(x, y)) return false;
        // At least 13 of the 25 pixels must be stroke: a sum of 12 passes, 13 does not.
        return 25 - windowSum(x, y) > 12;
    }

    std::int32_t WindowScore(std::int32_t x, std::int32_t y) {
        if (!fits(x, y)) return 0;
        // A window that fits scores from 25 (blank) to 50 (full), so even a blank one beats the 0
        // of a window that does not fit.
        return 50 - windowSum(x, y);
    }

    // 1 is up, 2 left, 3 down and 4 right; opposite moves differ by 2, and 0 stays in place.
    static void ApplyMove(std::int32_t& x, std::int32_t& y, std::int32_t move) {
        if (move == 1) y = y - 1;
        if (move == 2) x = x - 1;
        if (move == 3) y = y + 1;
        if (move == 4) x = x + 1;
    }

    std::int32_t c(std::int32_t x, std::int32_t y, std::int32_t n) {
        std::int32_t count = 0;
        for (std::int32_t i = 0; i < n; ++i)
            for (std::int32_t j = 0; j < n; ++j)
                if (pixel(x + i, y + j) == 0) ++count;
        return count;
    }

    // s is the side of the last square accepted and P its stroke count. P is -100 when growth
    // stopped at the very first square, in which case s is the start size.
    struct Grown {
        std::int32_t s;
        std::int32_t P;
    };

    Grown GrowSquare(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t limit) {
        std::int32_t before = -100;
        for (std::int32_t n = w + 1;; ++n) {
            const std::int32_t cn = c(x, y, n);
            // Growth goes on while a side of n adds more than n stroke pixels. From the left edge
            // of a vertical stroke 6 wide, side 6 holds 36 and side 7 holds 42; 42 - 7 is not
            // above 36, so s = 6 and P = 36. The count comes before the border test, so the caller
            // must pick a w whose first square, of side w + 1, fits.
            if (cn - n <= before || x >= W - n - 2 || y >= H - n - 2 || n >= limit) return {n - 1, before};
            before = cn;
        }
    }

    // ContinueTrace writes entry k % 10, so this reads the entry before the newest one. At k = 0
    // the index would be negative, hence the fixed 5.
    std::int32_t ringValue(std::int32_t k) { return k >= 1 ? ring[(k - 1) % 10] : 5; }

    // ---- tracer

    struct Scores {
        std::int32_t up, down, left, right;
    };

    Scores ScoreSides(std::int32_t x, std::int32_t y, std::int32_t k) {
        std::int32_t w = ringValue(k) - 2;
        // The first square, of side w + 1, would cross the border. With 4 it is the 5 by 5 window
        // itself, which fits wherever the tracer may stand.
        if (x > W - 1 - w || y > H - 1 - w) w = 4;
        const std::int32_t s = GrowSquare(x, y, w, 20).s;
        std::int32_t t = 0;
        std::int32_t l = 0;
        for (std::int32_t i = 0; i < 5; ++i) {
            if (pixel(x + i, y) == 1) ++t;
            if (pixel(x, y + i) == 1) ++l;
        }
        // A blank top row or left column means that the window has slipped off the ink. The bonus
        // steers it back: with t = 5 and l = 2, down scores 105 and right 102.
        if (t == 5 || l == 5) return {100, 100 + t, 100, 100 + l};
        Scores r{100, 100, 100, 100};
        // The lines just outside the square count only where there is room for them; near the
        // border the scores rest on the square's own edges.
        if (x > 1 && y > 1 && x < W - s - 2 && y < H - s - 2) {
            for (std::int32_t i = -1; i <= s + 1; ++i) {
                r.up -= pixel(x + i, y - 1);
                r.down -= pixel(x + i, y + s);
                r.left -= pixel(x - 1, y + i);
                r.right -= pixel(x + s, y + i);
            }
        }
        // i reaches s, one pixel past the square. That stays inside the raster because GrowSquare
        // has already counted a square of side s + 1.
        for (std::int32_t i = 0; i <= s; ++i) {
            r.up -= pixel(x + i, y);
            r.down -= pixel(x + i, y + s - 1);
            r.left -= pixel(x, y + i);
            r.right -= pixel(x + s - 1, y + i);
        }
        return r;
    }

    // Clears the row or column that the window is about to leave, about w pixels to each side and
    // clipped to the raster. Moving down from (20, 30) with w = 6 clears row 30, columns 14 to 25.
    // It needs the position before the move.
    void EraseTrail(std::int32_t x, std::int32_t y, std::int32_t move, std::int32_t k) {
        const std::int32_t w = ringValue(k);
        const std::int32_t a = w < x ? w : x;
        const std::int32_t b = x > W - w ? W - x : w;
        const std::int32_t cc = w < y ? w : y;
        const std::int32_t d = y > H - w ? H - y : w;
        if (move == 1)
            for (std::int32_t i = x - a; i <= x + b - 1; ++i) pixel(i, y + 4) = 1;
        if (move == 2)
            for (std::int32_t j = y - cc; j <= y + d - 1; ++j) pixel(x + 4, j) = 1;
        if (move == 3)
            for (std::int32_t i = x - a; i <= x + b - 1; ++i) pixel(i, y) = 1;
        if (move == 4)
            for (std::int32_t j = y - cc; j <= y + d - 1; ++j) pixel(x, j) = 1;
    }

    void EraseEndBlock(std::int32_t x, std::int32_t y) {
        // The last step may have left the raster, so the corner is pulled back in and the size cut
        // at the far borders. The loops stop at size - 2, which clears 4 by 4 pixels away from the
        // borders.
        if (x < 0) x = 0;
        if (y < 0) y = 0;
        std::int32_t sx = 5;
        std::int32_t sy = 5;
        if (x > W - 5) sx = W - x;
        if (y > H - 5) sy = H - y;
        for (std::int32_t i = x; i <= x + sx - 2; ++i)
            for (std::int32_t j = y; j <= y + sy - 2; ++j) pixel(i, j) = 1;
    }

    void TraceLine(std::int32_t x, std::int32_t y, std::int32_t heading) {
        const std::int32_t x0 = x;
        const std::int32_t y0 = y;
        for (auto& r : ring) r = 5;
        std::int32_t k = 0;
        std::int32_t beforeLast = 0;
        for (;;) {
            Scores sc = ScoreSides(x, y, k);
            // Bars the opposite of the move before last, so up, left, down cannot turn the walker
            // round. A side loses at most 2s + 4 points, with s no more than 19, so 0 is below any
            // real score.
            if (beforeLast == 1) sc.down = 0;
            if (beforeLast == 2) sc.right = 0;
            if (beforeLast == 3) sc.up = 0;
            if (beforeLast == 4) sc.left = 0;
            std::int32_t move = 0;
            // The reverse of the heading is not offered at all. The order of the candidates
            // matters, since best3 gives a tie to the earlier one.
            if (heading == 1) move = best3(2, sc.left, 1, sc.up, 4, sc.right);
            if (heading == 2) move = best3(3, sc.down, 2, sc.left, 1, sc.up);
            if (heading == 3) move = best3(2, sc.left, 4, sc.right, 3, sc.down);
            if (heading == 4) move = best3(1, sc.up, 4, sc.right, 3, sc.down);
            // Must come after ScoreSides, which still needs this ink, and before ApplyMove changes
            // the position.
            EraseTrail(x, y, move, k);
            ApplyMove(x, y, move);
            heading = move;
            moves.at(static_cast<std::size_t>(k)) = move;
            k = k + 1;
            if (k >= 2) beforeLast = moves.at(static_cast<std::size_t>(k - 2));
            // Caps a trace at 1991 moves, within the 2000 entries of the list.
            if (k > 1990) break;
            // 20 lies outside the 0 to pi of real angles and stands for "no heading yet", up to
            // the fifth move.
            double angle = 20;
            if (k > 5) {
                std::int32_t x5 = x;
                std::int32_t y5 = y;
                // Repeating the last five moves from here gives their total displacement, with its
                // sign reversed in dx and dy. Five moves down give dx = 0, dy = -5 and the angle
                // pi.
                for (std::int32_t i = k - 5; i <= k - 1; ++i) ApplyMove(x5, y5, moves.at(static_cast<std::size_t>(i)));
                const std::int32_t dx = x - x5;
                const std::int32_t dy = y - y5;
                if (dy == 0) {
                    angle = std::numbers::pi / 2;
                } else {
                    angle = std::atan2(static_cast<double>(dx), static_cast<double>(dy));
                    // Folds opposite directions together where the angle is negative, as the
                    // probes look to both sides of the stroke.
                    if (angle < 0) angle = angle + std::numbers::pi;
                }
            }
            if (!ContinueTrace(x, y, angle, k)) break;
        }
        // The move that failed the test is already counted in k; BuildLine drops the last five
        // moves anyway.
        BuildLine(x0, y0, k);
        EraseEndBlock(x, y);
    }

    static std::int32_t best3(std::int32_t m1, std::int32_t s1, std::int32_t m2, std::int32_t s2, std::int32_t m3,
                              std::int32_t s3) {
        std::int32_t m = m1;
        std::int32_t s = s1;
        // Strictly greater, so a tie stays with the earlier candidate.
        if (s2 > s) {
            m = m2;
            s = s2;
        }
        if (s3 > s) m = m3;
        return m;
    }

    // ---- continuation test

    bool ContinueTrace(std::int32_t x, std::int32_t y, double angle, std::int32_t k) {
        if (x > W - 5 || y > H - 5) return false;
        // Too near the border for the square: density alone decides, and the ring keeps its old
        // entry.
        if (x < 5 || y < 5 || x > W - 10 || y > H - 10) return IsDenseWindow(x, y);
        // k must be at least 1 here. Starting a little below the last width saves growth steps yet
        // lets the square shrink from one move to the next.
        std::int32_t w = ring[(k - 1) % 10] - 2;
        if (k > 20) w = ring[(k - 1) % 10] - 3;
        if (w < 2) w = 2;
        // After ten moves the ring can be filled by this trace alone; a mean width below 4 then
        // ends it, so a sum of 39 stops and 40 goes on.
        if (k > 10) {
            std::int32_t sum = 0;
            for (std::int32_t i = 0; i < 10; ++i) sum += ring[i];
            if (sum < 40) return false;
        }
        if (x > W - 1 - w || y > H - 1 - w) w = 4;
        const Grown g = GrowSquare(x, y, w, 13);
        const std::int32_t s = g.s;
        const std::int32_t P = g.P;
        // Recorded before the tests below, so the width stays even when they end the trace.
        ring[k % 10] = s;
        if (x < s + 1 || y < s + 1 || x > W - 2 * s - 3 || y > H - 2 * s - 3) return IsDenseWindow(x, y);
        // Whole-number forms of P > 2.5 s, 1.6 s and 1.3 s: the longer the trace, the less ink it
        // needs. With s = 4 and k = 50, P = 10 stops and 11 goes on. A P of -100 fails them all.
        if (k <= 50 && !(2 * P > 5 * s)) return false;
        if (k > 50 && k <= 150 && !(5 * P > 8 * s)) return false;
        if (k > 150 && !(10 * P > 13 * s)) return false;
        if (angle == 20) return true;
        const std::int32_t h = s / 2;
        const std::int32_t cx = x + h;
        const std::int32_t cy = y + h;
        const double co = std::cos(angle);
        const double si = std::sin(angle);
        std::int32_t a = 0;
        std::int32_t b = 0;
        // Steps outward across the heading, a on one side and b on the other, with two probes per
        // step one pixel apart along the stroke. Each side can thus count up to 2s. The casts
        // truncate, so regrouping the sums could change which pixel is read.
        for (std::int32_t i = h + 1; i <= h + s; ++i) {
            if (pixel(static_cast<std::int32_t>(cx + i * co), static_cast<std::int32_t>(cy - i * si)) == 0) ++a;
            if (pixel(static_cast<std::int32_t>(cx + i * co + si), static_cast<std::int32_t>(cy - i * si + co)) == 0)
                ++a;
            if (pixel(static_cast<std::int32_t>(cx - i * co + 1), static_cast<std::int32_t>(cy + i * si + 1)) == 0) ++b;
            if (pixel(static_cast<std::int32_t>(cx - i * co + si + 1),
                      static_cast<std::int32_t>(cy + i * si + co + 1)) == 0)
                ++b;
        }
        // Ink beside the stroke hints at a crossing. Longer traces tolerate more of it: 5 and 0
        // stops at k = 30 but passes at 31, while a total of 12 with either side at 5 or more
        // stops at any length.
        if (a < 5 && b < 5) return true;
        if (a + b < 10 && k > 30) return true;
        if (a + b < 12 && k > 100) return true;
        return false;
    }

    // ---- line builder

    std::int32_t ClassifyEnd(Hbod2D p, double a) {
        if (!(p.x > 6 && p.y > 6 && p.x < W - 12 && p.y < H - 12)) return EdgeEnd;
        // Looks 50 pixels ahead along the line's outward direction. Angles come from atan2(dx,
        // dy), so sine goes with x and cosine with y. An end counts as free only if this point is
        // well inside too: at W = 100, x = 60 heading right reaches 110 and is an EdgeEnd.
        const std::int64_t qx = static_cast<std::int64_t>(p.x + 50 * std::sin(a));
        const std::int64_t qy = static_cast<std::int64_t>(p.y + 50 * std::cos(a));
        if (qx > 6 && qy > 6 && qx < W - 12 && qy < H - 12) return FreeEnd;
        return EdgeEnd;
    }

    void BuildLine(std::int32_t x0, std::int32_t y0, std::int32_t n) {
        // Traces of 20 moves or fewer add no line, although their ink is already erased.
        if (n <= 20) return;
        std::int32_t x = x0;
        std::int32_t y = y0;
        // The first five moves are skipped and the loop below stops five short of the end, so the
        // vertices leave out both tips of the trace.
        for (std::int32_t i = 0; i <= 4; ++i) ApplyMove(x, y, moves.at(static_cast<std::size_t>(i)));
        const Hbod2D S{x, y};
        map_.addLine();
        Hcara& line = map_.lines.at(static_cast<std::size_t>(map_.lineCount - 1));
        line.addPoint(S.x, S.y);
        // B keeps this value in traces under 25 moves, where i never equals n - 20.
        Hbod2D B = S;
        Hbod2D sampled = S;
        for (std::int32_t i = 5; i < n - 5; ++i) {
            // The start angle points outward, from the place reached after 20 moves back to S.
            // Traces of up to 25 moves never get to i = 20, so they use their last step, n - 6,
            // instead.
            if (i == 20 || (n - 6 < 20 && i == n - 6)) {
                if (S.x == x && S.y == y) {  // closed loop: no direction
                    line.startAngle = 0;
                    line.startState = EdgeEnd;
                } else {
                    double a = std::atan2(static_cast<double>(S.x - x), static_cast<double>(S.y - y));
                    if (a < 0) a = a + 2 * std::numbers::pi;
                    line.startAngle = static_cast<float>(a);
                    line.startState = ClassifyEnd(S, a);
                }
            }
            // Samples every 15 moves, at i = 5, 20, 35 and so on.
            if ((i - 5) % 15 == 0) {
                line.addPoint(x, y);
                sampled = {x, y};
            }
            // B lies 15 moves before E, far enough back to smooth single steps out of the end
            // angle.
            if (i == n - 20) B = {x, y};
            ApplyMove(x, y, moves.at(static_cast<std::size_t>(i)));
        }
        const Hbod2D E{x, y};
        // Adds the end unless the last sample already stands on it.
        if (!(E.x == sampled.x && E.y == sampled.y)) line.addPoint(E.x, E.y);
        if (E.x == B.x && E.y == B.y) {
            line.endAngle = 0;
            line.endState = EdgeEnd;
        } else {
            double a = std::atan2(static_cast<double>(E.x - B.x), static_cast<double>(E.y - B.y));
            if (a < 0) a = a + 2 * std::numbers::pi;
            line.endAngle = static_cast<float>(a);
            line.endState = ClassifyEnd(E, a);
        }
    }

    // ---- the command (steps 2 to 6; progress is not modelled here)

    void Run() {
        // The border strips come first, each traced inward. Scores are read afresh at each step,
        // so ink erased by one trace cannot start the next. The top has no strip of its own; the
        // last scan starts there, heading down.
        for (std::int32_t x = 0; x <= 4; ++x)
            for (std::int32_t y = 0; y < H - 5; ++y)
                if (IsDenseWindow(x, y) && WindowScore(x, y) >= WindowScore(x, y + 1)) TraceLine(x, y, 4);
        for (std::int32_t x = W - 5; x > W - 10; --x)
            for (std::int32_t y = 0; y < H - 5; ++y)
                if (IsDenseWindow(x, y) && WindowScore(x, y) >= WindowScore(x, y + 1)) TraceLine(x, y, 2);
        for (std::int32_t y = H - 5; y > H - 10; --y)
            for (std::int32_t x = 0; x < W - 5; ++x)
                if (IsDenseWindow(x, y) && WindowScore(x, y) >= WindowScore(x + 1, y)) TraceLine(x, y, 1);
        for (std::int32_t y = 0; y < H - 5; y += 2) {
            for (std::int32_t x = 0; x < W - 5; x += 2) {
                // When the window two pixels to the right holds more ink, the start is left to it,
                // and this pixel is not cleared.
                if (IsDenseWindow(x, y) && WindowScore(x, y) < WindowScore(x + 2, y)) continue;
                if (IsDenseWindow(x, y)) TraceLine(x, y, 3);
                // Later scan windows lie to the right or below and do not contain this pixel, but
                // a trace that wanders back reads it as background.
                pixel(x, y) = 1;
            }
        }
    }

    // The last ten square sides, indexed by k % 10; TraceLine resets them all to 5.
    std::int32_t ring[10] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    // Not cleared between traces, so only the first k entries belong to the current one.
    std::vector<std::int32_t> moves = std::vector<std::int32_t>(2000, 0);

private:
    Hmapa& map_;
    std::int32_t W;
    std::int32_t H;
    std::vector<std::vector<std::uint8_t>> columns_;
};

}  // namespace mz::reference
