// Fuzz target for the join: a document of lines (positions, directions and
// end states) from the bytes; the indexed join must fill the very table the
// literal one does, with the same count of free ends and the same progress,
// and its links must be mutual.
#include <cmath>
#include <cstdint>
#include <numbers>

#include "fuzz_input.h"
#include "join/join.h"
#include "join/literal_join.h"

using namespace mz;

namespace {

bool SameRecord(const ConnectionRecord& a, const ConnectionRecord& b) {
    return a.endPoint == b.endPoint && std::memcmp(&a.angle, &b.angle, sizeof a.angle) == 0 && a.partner == b.partner &&
           a.distance == b.distance && a.lineIndex == b.lineIndex && a.partnerLine == b.partnerLine;
}

bool SameTable(const ConnectionTable& a, const ConnectionTable& b) {
    if (a.connectionCount != b.connectionCount || a.records.size() != b.records.size()) return false;
    for (std::size_t i = 0; i < a.records.size(); ++i)
        if (!SameRecord(a.records[i], b.records[i])) return false;
    return true;
}

bool LinksMutual(const ConnectionTable& t) {
    for (std::int32_t a = 0; a < t.connectionCount; ++a) {
        const std::int32_t b = t[a].partner;
        if (b < 0) continue;
        if (b >= t.connectionCount || t[b].partner != a || t[b].distance != t[a].distance ||
            t[a].partnerLine != t[b].lineIndex || t[b].partnerLine != t[a].lineIndex)
            return false;
    }
    return true;
}

// A direction: a multiple of an eighth of a turn, or any of 65536 steps.
float Angle(fuzz::Bytes& in) {
    const std::uint8_t kind = in.byte();
    if (kind < 128) return static_cast<float>((kind % 8) * std::numbers::pi / 4);
    return static_cast<float>(static_cast<std::uint16_t>(in.int16()) * (2 * std::numbers::pi / 65536.0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Bytes in(data, size);
    Hmapa map;
    const std::uint8_t scale = in.byte();
    // Small rasters in small steps, or coordinates over the whole 16-bit range.
    const std::int32_t unit = 1 + scale % 16;
    map.width = in.byte() * unit;
    map.height = in.byte() * unit;
    const std::int32_t lines = in.byte() % 48;
    for (std::int32_t j = 0; j < lines && !in.empty(); ++j) {
        Hcara& line = map.addLine();
        const std::int32_t points = in.byte() % 5;
        for (std::int32_t k = 0; k < points; ++k) {
            if (scale >= 128)
                line.addPoint(in.int16(), in.int16());
            else
                line.addPoint(static_cast<std::int8_t>(in.byte()) * unit + map.width / 2,
                              static_cast<std::int8_t>(in.byte()) * unit + map.height / 2);
        }
        const std::uint8_t states = in.byte();
        line.startState = (states & 1) ? EdgeEnd : FreeEnd;
        line.endState = (states & 2) ? EdgeEnd : FreeEnd;
        if ((states & 4) && line.pointCount >= 2) {
            // Outward directions as the line builder gives them.
            auto outward = [](Hbod2D inner, Hbod2D end) {
                double a = std::atan2(static_cast<double>(end.x) - inner.x, static_cast<double>(end.y) - inner.y);
                if (a < 0) a += 2 * std::numbers::pi;
                return static_cast<float>(a);
            };
            line.startAngle = outward(line.point(1), line.point(0));
            line.endAngle = outward(line.point(line.pointCount - 2), line.point(line.pointCount - 1));
        } else {
            line.startAngle = Angle(in);
            line.endAngle = Angle(in);
        }
    }

    ConnectionTable indexed, literal;
    fuzz::CountingProgress indexedProgress, literalProgress;
    const std::int32_t freeIndexed = JoinEnds(map, indexed, indexedProgress);
    const std::int32_t freeLiteral = literal::JoinEnds(map, literal, literalProgress);
    if (freeIndexed != freeLiteral || !SameTable(indexed, literal) || !indexedProgress.same(literalProgress) ||
        !LinksMutual(indexed))
        fuzz::Mismatch();
    // A second join into the used table gives the same.
    fuzz::CountingProgress againProgress;
    if (JoinEnds(map, indexed, againProgress) != freeIndexed || !SameTable(indexed, literal)) fuzz::Mismatch();
    return 0;
}
