// The join written as plainly as it is defined: every search scans the whole
// table in ascending index order, the sight-line test scans every link and every
// line segment. Quadratic; the library's indexed join must give the very same
// table and progress. Shared by the tests and the benchmark.
#pragma once

#include <cstdint>
#include <vector>

#include "join/join.h"
#include "join/measures.h"

namespace mz::literal {

// Links take effect at once, so later ends and sweeps see them and the ascending order is part of
// the result. An end that already has a partner searches too and may change it.
inline void PairFacingEnds(ConnectionTable& table, Progress& progress) {
    for (int sweep = 0; sweep < 3; ++sweep) {
        for (std::int32_t v = 0; v < table.connectionCount; ++v) {
            progress.stepIt();
            float best = 1000000.0f;
            std::int32_t c = -1;
            float g = 0.0f;
            for (std::int32_t i = v + 1; i < table.connectionCount; ++i) {
                const auto s = FacingScore(table[v], table[i]);
                if (!s) continue;
                const float gi = AngleDeviation(table[v], table[i]);
                // Strictly less, so the lowest index wins a tie; an indexed search has to keep
                // this.
                if (*s < best) {
                    best = *s;
                    c = i;
                    g = gi;
                }
            }
            // With no candidate best is still 1000000 and both tests fail, so table[-1] is never
            // read. A score of 60 passes with a deviation of 10 but not with 20.
            if (!((best < 45 && g < 70) || (best < 80 && g < 15))) continue;
            if (table[c].partner == FreeEnd || table[c].partner == EdgeEnd) {
                ReleasePartner(table, v);
                LinkEnds(table, v, c, best);
            } else if (table[c].distance > 1.2 * best) {
                // An end is taken from its partner only for a clear gain: at best = 40 its stored
                // distance must exceed 48. Both old partners are freed before LinkEnds overwrites
                // the links, or they would go on pointing at ends that no longer point back.
                ReleasePartner(table, c);
                ReleasePartner(table, v);
                LinkEnds(table, v, c, best);
            }
        }
    }
}

// Scans all ends, not just later ones, because DirectionScore depends on which end is searching.
inline void PairAlongDirection(ConnectionTable& table, Progress& progress) {
    for (int sweep = 0; sweep < 3; ++sweep) {
        for (std::int32_t r = 0; r < table.connectionCount; ++r) {
            progress.stepIt();
            if (table[r].partner == EdgeEnd) continue;
            float best = 1000000.0f;
            std::int32_t c = -1;
            for (std::int32_t i = 0; i < table.connectionCount; ++i) {
                if (i == r || table[i].partner == EdgeEnd) continue;
                const auto s = DirectionScore(table[r], table[i]);
                if (s && *s < best) {
                    best = *s;
                    c = i;
                }
            }
            // Also catches the case without a candidate, where c is -1.
            if (best >= 500) continue;
            if (table[r].partner == FreeEnd && table[c].partner == FreeEnd) {
                LinkEnds(table, r, c, best);
            } else if (table[c].distance > 1.1 * best) {
                // Reached whenever r or c is linked. If c is the free one, its distance is
                // whatever the record still holds, since ReleasePartner leaves that number alone.
                ReleasePartner(table, c);
                ReleasePartner(table, r);
                LinkEnds(table, r, c, best);
            }
        }
    }
}

inline void MarkEdgeEnds(ConnectionTable& table, const Hmapa& theMap, Progress& progress) {
    for (std::int32_t q = 0; q < table.connectionCount; ++q) {
        progress.stepIt();
        if (table[q].partner != FreeEnd) continue;
        const Hbod2D t = PointAhead(table[q], 400.0f);
        // The borders count as inside, so only a point strictly beyond the raster goes on to the
        // sight-line test.
        if (0 <= t.x && t.x <= theMap.width && 0 <= t.y && t.y <= theMap.height) continue;
        const Hbod2D p = table[q].endPoint;
        bool blocked = false;
        for (std::int32_t a = 0; a < table.connectionCount && !blocked; ++a) {
            const std::int32_t b = table[a].partner;
            // Ends marked earlier in this loop have a negative partner and add no link here, so
            // marking one end can't block another.
            if (b >= 0 && SegmentsCross(t, p, table[a].endPoint, table[b].endPoint) == 1) blocked = true;
        }
        for (std::int32_t i = 0; i < theMap.lineCount && !blocked; ++i) {
            const Hcara& line = theMap.lines[static_cast<std::size_t>(i)];
            for (std::int32_t j = 1; j < line.pointCount - 1 && !blocked; ++j)
                if (SegmentsCross(t, p, line.point(j), line.point(j + 1)) == 1) blocked = true;
        }
        if (!blocked) table[q].partner = EdgeEnd;
    }
}

inline void PairFreeWithEdgeEnds(ConnectionTable& table, Progress& progress) {
    for (std::int32_t r = 0; r < table.connectionCount; ++r) {
        if (table[r].partner >= 0) continue;
        // Stepping after the skip means linked ends don't move the bar, unlike in the other
        // stages.
        progress.stepIt();
        float best = 1000000.0f;
        std::int32_t c = -1;
        for (std::int32_t i = 0; i < table.connectionCount; ++i) {
            if (i == r || table[i].partner >= 0) continue;
            const auto s = FacingScore(table[r], table[i]);
            if (s && *s < best) {
                best = *s;
                c = i;
            }
        }
        if (c < 0) continue;
        // A link needs one free end and one edge end. The nearest candidate is chosen before the
        // kinds are compared, so a near end of the same kind makes r give up its turn even if a
        // suitable one lies a little farther off.
        if (table[c].partner == table[r].partner) continue;
        if (best > 30) continue;
        LinkEnds(table, r, c, best);
    }
}

// Rebuilds the table from the lines, dropping earlier links, and returns the number of ends still
// free. The stage order matters: edge ends are marked among those the two pairing stages left
// free, and the last stage needs those marks.
inline std::int32_t JoinEnds(const Hmapa& theMap, ConnectionTable& table, Progress& progress) {
    table.connectionCount = 0;
    table.records = std::vector<ConnectionRecord>(2 * static_cast<std::size_t>(theMap.lineCount));
    for (std::int32_t j = 0; j < theMap.lineCount; ++j)
        AppendLineEnds(table, j, theMap.lines[static_cast<std::size_t>(j)]);
    progress.setMax(3 * table.connectionCount);
    progress.setPosition(0);
    // The literal:: prefix switches off argument-dependent lookup, which would also search mz, the
    // namespace of ConnectionTable.
    literal::PairFacingEnds(table, progress);
    literal::PairAlongDirection(table, progress);
    literal::MarkEdgeEnds(table, theMap, progress);
    literal::PairFreeWithEdgeEnds(table, progress);
    return CountFreeEnds(table);
}

}  // namespace mz::literal
