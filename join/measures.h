// The measures the join stages compare ends by: distances, points ahead of an
// end, angle deviations, the two pair scores, the link operations and the
// segment crossing test of the edge-end marking.
#pragma once

#include <cstdint>
#include <optional>

#include "document/connections.h"
#include "document/geometry.h"

namespace mz {

// Results of SegmentsCross.
inline constexpr std::int32_t SegmentsDisjoint = 0;
inline constexpr std::int32_t SegmentsMeet = 1;        // cross, touch or overlap
inline constexpr std::int32_t SegmentsShareEnd = -2;   // an end point of one is an end point of the other
inline constexpr std::int32_t SegmentDegenerate = -5;  // one segment has equal end points

// The distance of two points whose coordinates differ by ax and ay (magnitudes,
// at most 2^32 - 1 each): the sum of squares formed exactly in integers, its
// square root in double, the result rounded to float. It grows monotonically
// with ax*ax + ay*ay, which the spatial searches of the join rely on.
float DistanceOfOffsets(std::uint64_t ax, std::uint64_t ay);

// Distance of two points as a 32-bit float; equal points give 0.
float EndDistance(Hbod2D p, Hbod2D q);

// Truncation toward zero into a 32-bit coordinate (-0.7 becomes 0). A value
// beyond the 32-bit range sticks at the nearest end of that range.
std::int32_t TruncateToInt32(double v);

// One end with the sine and cosine of its angle worked out once. Every score
// below goes through these, so a search that caches them gets the very same
// numbers as one that computes them per pair.
struct EndRay {
    Hbod2D point;
    double angle = 0.0;
    double sine = 0.0;
    double cosine = 0.0;
};
EndRay RayOf(const ConnectionRecord& record);

// The point `length` pixels ahead of an end along its angle, each coordinate
// truncated toward zero.
Hbod2D PointAhead(const EndRay& ray, float length);
Hbod2D PointAhead(const ConnectionRecord& record, float length);

// | |a - b| - pi | in gon: 0 for opposite directions, 200 for equal ones.
float AngleDeviation(double a, double b);
float AngleDeviation(const ConnectionRecord& a, const ConnectionRecord& b);

// Score of two ends that should face each other across a gap: the distance d of
// the ends plus the distance of the two points d/2 ahead of each. Nothing when
// the points ahead lie farther apart than the ends. The overload taking `d`
// expects d == EndDistance(a.point, b.point). A score is never below d.
std::optional<float> FacingScore(const EndRay& a, const EndRay& b, float d);
std::optional<float> FacingScore(const ConnectionRecord& a, const ConnectionRecord& b);

// Score of candidate c for the searching end r: the distance d plus how far c
// lies from the point d ahead of r; more than doubled when c points nearly the
// same way as r (deviation above 150 gon). Nothing when c lies farther from that
// point than from r. The overload taking `d` expects d == EndDistance of the two
// points. A score is never below d.
std::optional<float> DirectionScore(const EndRay& r, const EndRay& c, float d);
std::optional<float> DirectionScore(const ConnectionRecord& r, const ConnectionRecord& c);

// Links records a and b with the score truncated toward zero.
void LinkEnds(ConnectionTable& table, std::int32_t a, std::int32_t b, float score);
// Frees the partner of record a, if it has one; record a itself is unchanged.
void ReleasePartner(ConnectionTable& table, std::int32_t a);
// Linked candidate c goes to searching end r: c's and r's old partners are freed.
void TakeOver(ConnectionTable& table, std::int32_t r, std::int32_t c, float score);

// (B.x - A.x)(X.y - A.y) - (X.x - A.x)(B.y - A.y) in 32-bit arithmetic that
// wraps on overflow; only its sign is used.
std::int32_t Orientation(Hbod2D a, Hbod2D b, Hbod2D x);

// Segment p1-p2 against segment q1-q2: one of the Segments* codes above.
std::int32_t SegmentsCross(Hbod2D p1, Hbod2D p2, Hbod2D q1, Hbod2D q2);

}  // namespace mz
