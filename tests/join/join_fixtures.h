// Small helpers for building connection tables by hand and comparing them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "document/connections.h"
#include "document/progress.h"
#include "join/join.h"

namespace mz::testing {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kGon = kPi / 200;  // radians per gon

inline ConnectionRecord End(std::int32_t x, std::int32_t y, double angle, std::int32_t partner = FreeEnd) {
    ConnectionRecord r;
    r.endPoint = {x, y};
    r.angle = angle;
    r.partner = partner;
    return r;
}

// A table of the given records, record i belonging to line i / 2.
inline ConnectionTable Table(std::vector<ConnectionRecord> records) {
    ConnectionTable t;
    for (std::size_t i = 0; i < records.size(); ++i) records[i].lineIndex = static_cast<std::int32_t>(i / 2);
    t.connectionCount = static_cast<std::int32_t>(records.size());
    t.records = std::move(records);
    return t;
}

// Links a and b as if by an earlier join, with the given distance.
inline void Linked(ConnectionTable& t, std::int32_t a, std::int32_t b, std::int32_t distance) {
    LinkEnds(t, a, b, static_cast<float>(distance));
}

// Counts every change of the bar; after setMax and setPosition(0) the stages
// change it only by stepping.
class CountingProgress : public Progress {
public:
    std::int64_t changes = 0;

protected:
    void changed() override { ++changes; }
};

inline std::string Describe(const ConnectionRecord& r) {
    return "(" + std::to_string(r.endPoint.x) + "," + std::to_string(r.endPoint.y) + ") angle " +
           std::to_string(r.angle) + " partner " + std::to_string(r.partner) + " distance " +
           std::to_string(r.distance) + " line " + std::to_string(r.lineIndex) + " partnerLine " +
           std::to_string(r.partnerLine);
}

inline bool SameRecord(const ConnectionRecord& a, const ConnectionRecord& b) {
    return a.endPoint == b.endPoint && a.angle == b.angle && a.partner == b.partner && a.distance == b.distance &&
           a.lineIndex == b.lineIndex && a.partnerLine == b.partnerLine;
}

// Every field of every record, the count and the allocated size.
inline ::testing::AssertionResult SameTable(const ConnectionTable& a, const ConnectionTable& b) {
    if (a.connectionCount != b.connectionCount || a.records.size() != b.records.size())
        return ::testing::AssertionFailure() << "sizes differ: " << a.connectionCount << "/" << a.records.size()
                                             << " vs " << b.connectionCount << "/" << b.records.size();
    for (std::size_t i = 0; i < a.records.size(); ++i)
        if (!SameRecord(a.records[i], b.records[i]))
            return ::testing::AssertionFailure()
                   << "record " << i << ": " << Describe(a.records[i]) << " vs " << Describe(b.records[i]);
    return ::testing::AssertionSuccess();
}

// Links are mutual, with equal distances and each other's line numbers.
inline ::testing::AssertionResult LinksSymmetric(const ConnectionTable& t) {
    for (std::int32_t a = 0; a < t.connectionCount; ++a) {
        const std::int32_t b = t[a].partner;
        if (b < 0) continue;
        if (b >= t.connectionCount || t[b].partner != a || t[b].distance != t[a].distance ||
            t[a].partnerLine != t[b].lineIndex || t[b].partnerLine != t[a].lineIndex)
            return ::testing::AssertionFailure() << "link " << a << " -> " << b << " not mutual: " << Describe(t[a])
                                                 << " / " << (b < t.connectionCount ? Describe(t[b]) : "");
    }
    return ::testing::AssertionSuccess();
}

}  // namespace mz::testing
