// Links made and undone by hand, recorded as the join records its own.
#include <algorithm>
#include <string>

#include "document/error.h"
#include "join/join.h"
#include "join/measures.h"

namespace mz {

namespace {

void CheckRecord(const ConnectionTable& table, std::int32_t a) {
    if (a < 0 || a >= table.connectionCount)
        throw MezorinError(Message(MZ_TEXT("Message", "line end %1 does not exist: the connection table has %2 ends"),
                                   a, table.connectionCount));
}

}  // namespace

float MendScore(const ConnectionTable& table, std::int32_t a, std::int32_t b) {
    CheckRecord(table, a);
    CheckRecord(table, b);
    // A facing score is returned even when a direction score would be lower, so the order of these
    // tests decides the result.
    if (const auto facing = FacingScore(table[a], table[b])) return *facing;
    // DirectionScore is not symmetric: it measures from the point ahead of its first argument, so
    // each end takes a turn as the searching one.
    const auto ab = DirectionScore(table[a], table[b]);
    const auto ba = DirectionScore(table[b], table[a]);
    if (ab && ba) return std::min(*ab, *ba);
    if (ab) return *ab;
    if (ba) return *ba;
    return EndDistance(table[a].endPoint, table[b].endPoint);
}

void ConnectEnds(ConnectionTable& table, std::int32_t a, std::int32_t b) {
    CheckRecord(table, a);
    CheckRecord(table, b);
    if (a == b) throw MezorinError(Message(MZ_TEXT("Message", "line end %1 cannot be connected with itself"), a));
    // Only a partner index of 0 or more counts as linked, so an edge end passes and its mark is
    // overwritten by the link. Every check runs before LinkEnds, so a throw leaves the table
    // unchanged.
    for (const std::int32_t r : {a, b})
        if (table[r].partner >= 0)
            throw MezorinError(
                Message(MZ_TEXT("Message", "line end %1 is already connected with end %2"), r, table[r].partner));
    LinkEnds(table, a, b, MendScore(table, a, b));
}

void DisconnectEnds(ConnectionTable& table, std::int32_t a) {
    CheckRecord(table, a);
    const std::int32_t b = table[a].partner;
    if (b < 0) throw MezorinError(Message(MZ_TEXT("Message", "line end %1 is not connected"), a));
    // The partner's index had to be read before this line erases it.
    table[a].partner = FreeEnd;
    table[b].partner = FreeEnd;
}

}  // namespace mz
