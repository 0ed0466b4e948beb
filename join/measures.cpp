#include "join/measures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

namespace mz {

float DistanceOfOffsets(std::uint64_t ax, std::uint64_t ay) {
    // Each square fits in 64 unsigned bits; their sum may not, so it is widened
    // to 128 bits only when it carries. Either way the exact integer is rounded
    // once to double, as a 64-bit sum would be wherever it does not overflow.
    const std::uint64_t sx = ax * ax;
    const std::uint64_t sy = ay * ay;
    const std::uint64_t sum = sx + sy;
    const double square =
        sum >= sx ? static_cast<double>(sum) : static_cast<double>(static_cast<unsigned __int128>(sx) + sy);
    return static_cast<float>(std::sqrt(square));
}

namespace {
std::uint64_t Magnitude(std::int32_t a, std::int32_t b) {
    const std::int64_t d = static_cast<std::int64_t>(a) - b;
    return static_cast<std::uint64_t>(d < 0 ? -d : d);
}
}  // namespace

float EndDistance(Hbod2D p, Hbod2D q) { return DistanceOfOffsets(Magnitude(p.x, q.x), Magnitude(p.y, q.y)); }

std::int32_t TruncateToInt32(double v) {
    if (v >= 2147483648.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483649.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

EndRay RayOf(const ConnectionRecord& record) {
    return {record.endPoint, record.angle, std::sin(record.angle), std::cos(record.angle)};
}

Hbod2D PointAhead(const EndRay& ray, float length) {
    const double l = length;
    return {TruncateToInt32(ray.point.x + l * ray.sine), TruncateToInt32(ray.point.y + l * ray.cosine)};
}

Hbod2D PointAhead(const ConnectionRecord& record, float length) { return PointAhead(RayOf(record), length); }

float AngleDeviation(double a, double b) {
    constexpr double pi = std::numbers::pi;
    return static_cast<float>(std::fabs(std::fabs(a - b) - pi) * 200 / pi);
}

float AngleDeviation(const ConnectionRecord& a, const ConnectionRecord& b) { return AngleDeviation(a.angle, b.angle); }

std::optional<float> FacingScore(const EndRay& a, const EndRay& b, float d) {
    const float h = d * 0.5f;
    const float e = EndDistance(PointAhead(a, h), PointAhead(b, h));
    if (d < e) return std::nullopt;
    return d + e;
}

std::optional<float> FacingScore(const ConnectionRecord& a, const ConnectionRecord& b) {
    return FacingScore(RayOf(a), RayOf(b), EndDistance(a.endPoint, b.endPoint));
}

std::optional<float> DirectionScore(const EndRay& r, const EndRay& c, float d) {
    const float e = EndDistance(PointAhead(r, d), c.point);
    if (d < e) return std::nullopt;
    float s = d + e;
    const float g = AngleDeviation(r.angle, c.angle);
    if (g > 150) s = s * g * (1.0f / 75.0f);
    return s;
}

std::optional<float> DirectionScore(const ConnectionRecord& r, const ConnectionRecord& c) {
    return DirectionScore(RayOf(r), RayOf(c), EndDistance(r.endPoint, c.endPoint));
}

void LinkEnds(ConnectionTable& table, std::int32_t a, std::int32_t b, float score) {
    const std::int32_t truncated = TruncateToInt32(score);
    table[a].partner = b;
    table[b].partner = a;
    table[a].distance = truncated;
    table[b].distance = truncated;
    table[a].partnerLine = table[b].lineIndex;
    table[b].partnerLine = table[a].lineIndex;
}

void ReleasePartner(ConnectionTable& table, std::int32_t a) {
    const std::int32_t b = table[a].partner;
    if (b >= 0) table[b].partner = FreeEnd;
}

void TakeOver(ConnectionTable& table, std::int32_t r, std::int32_t c, float score) {
    // When c is r's own partner, the first release frees r and the second finds
    // nothing to free: the link is simply renewed with the new score.
    ReleasePartner(table, c);
    ReleasePartner(table, r);
    LinkEnds(table, r, c, score);
}

std::int32_t Orientation(Hbod2D a, Hbod2D b, Hbod2D x) {
    // Unsigned arithmetic wraps modulo 2^32, which is what 32-bit products and
    // differences give on overflow; the conversion back keeps those 32 bits.
    const auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    const std::uint32_t value = (u(b.x) - u(a.x)) * (u(x.y) - u(a.y)) - (u(x.x) - u(a.x)) * (u(b.y) - u(a.y));
    return static_cast<std::int32_t>(value);
}

std::int32_t SegmentsCross(Hbod2D p1, Hbod2D p2, Hbod2D q1, Hbod2D q2) {
    if (std::max(p1.x, p2.x) < std::min(q1.x, q2.x) || std::min(p1.x, p2.x) > std::max(q1.x, q2.x) ||
        std::max(p1.y, p2.y) < std::min(q1.y, q2.y) || std::min(p1.y, p2.y) > std::max(q1.y, q2.y))
        return SegmentsDisjoint;
    if (p1 == q1 || p1 == q2 || p2 == q1 || p2 == q2) return SegmentsShareEnd;
    if (p1 == p2 || q1 == q2) return SegmentDegenerate;
    const std::int32_t c1 = Orientation(p1, p2, q1);
    const std::int32_t c2 = Orientation(p1, p2, q2);
    if ((c1 > 0 && c2 > 0) || (c1 < 0 && c2 < 0)) return SegmentsDisjoint;
    const std::int32_t c3 = Orientation(q1, q2, p1);
    const std::int32_t c4 = Orientation(q1, q2, p2);
    if ((c3 > 0 && c4 > 0) || (c3 < 0 && c4 < 0)) return SegmentsDisjoint;
    return SegmentsMeet;
}

}  // namespace mz
