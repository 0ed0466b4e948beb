/*
 * Builds a table with two records for each line of the map, then lets four passes change the
 * partners in it, and returns how many ends are still free. The passes share the table, so each
 * works on what the earlier ones left.
 */
#include "join/join.h"

namespace mz {

void AppendLineEnds(ConnectionTable& table, std::int32_t j, const Hcara& line) {
    const std::size_t c = static_cast<std::size_t>(table.connectionCount);
    ConnectionRecord& start = table.records.at(c);
    start.lineIndex = j;
    start.partner = line.startState;
    start.endPoint = line.point(0);
    start.angle = line.startAngle;
    ConnectionRecord& end = table.records.at(c + 1);
    end.lineIndex = j;
    end.partner = line.endState;
    end.endPoint = line.point(line.pointCount - 1);  // (0, 0) for a line without points
    end.angle = line.endAngle;
    table.connectionCount += 2;
}

std::int32_t CountFreeEnds(const ConnectionTable& table) {
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < table.connectionCount; ++i)
        if (table[i].partner == FreeEnd) ++count;
    return count;
}

std::int32_t JoinEnds(const Hmapa& theMap, ConnectionTable& table, Progress& progress) {
    table.connectionCount = 0;
    // A fresh table at its final size: every record newly constructed, never
    // linked (distance 0, partnerLine -1).
    table.records = std::vector<ConnectionRecord>(2 * static_cast<std::size_t>(theMap.lineCount));
    for (std::int32_t j = 0; j < theMap.lineCount; ++j)
        AppendLineEnds(table, j, theMap.lines[static_cast<std::size_t>(j)]);

    progress.setMax(3 * table.connectionCount);
    progress.setPosition(0);
    PairFacingEnds(table, progress);
    PairAlongDirection(table, progress);
    // Runs after the pairing passes because the links they made count as obstacles here.
    MarkEdgeEnds(table, theMap, progress);
    PairFreeWithEdgeEnds(table, progress);
    return CountFreeEnds(table);
}

}  // namespace mz
