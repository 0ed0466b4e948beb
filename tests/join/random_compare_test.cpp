// The indexed join against the literal one on many random documents and tables:
// every field of every record and the progress must be identical.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "join/join.h"
#include "join_fixtures.h"
#include "literal_join.h"

namespace mz {
namespace {

using testing::CountingProgress;
using testing::kPi;
using testing::LinksSymmetric;
using testing::SameTable;

// Random positions and directions in the shapes that make the join's searches
// hard to get exactly right: clusters and shared pixels, lattices with equal
// scores, ends at and beyond the raster border, and coordinates near the ends
// of the 32-bit range.
class Scene {
public:
    explicit Scene(std::uint64_t seed) : rng_(seed) {
        style_ = Pick(0, 4);
        const bool huge = style_ == 3;
        width_ = huge ? Pick(0, std::numeric_limits<std::int32_t>::max()) : Pick(10, 3000);
        height_ = huge ? Pick(0, std::numeric_limits<std::int32_t>::max()) : Pick(10, 3000);
        for (int i = Pick(1, 4); i > 0; --i) centres_.push_back(Uniform());
        clusterRadius_ = std::vector<std::int32_t>{0, 2, 10, 40, 120}[static_cast<std::size_t>(Pick(0, 4))];
        spacing_ =
            std::vector<std::int32_t>{10, 20, 30, 40, 45, 60, 80, 300, 500}[static_cast<std::size_t>(Pick(0, 8))];
    }

    std::int32_t Pick(std::int64_t lo, std::int64_t hi) {
        return static_cast<std::int32_t>(std::uniform_int_distribution<std::int64_t>(lo, hi)(rng_));
    }
    bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }

    Hbod2D Point() {
        switch (style_) {
            case 1: {  // clustered
                const Hbod2D c =
                    centres_[static_cast<std::size_t>(Pick(0, static_cast<std::int64_t>(centres_.size()) - 1))];
                return {Clamp(std::int64_t{c.x} + Pick(-clusterRadius_, clusterRadius_)),
                        Clamp(std::int64_t{c.y} + Pick(-clusterRadius_, clusterRadius_))};
            }
            case 2:  // lattice
                return {Pick(-1, 12) * spacing_, Pick(-1, 12) * spacing_};
            case 3:  // huge coordinates, some near the ends of the range
                if (Chance(0.5)) return Uniform();
                return {Chance(0.5) ? std::numeric_limits<std::int32_t>::min() + Pick(0, 600)
                                    : std::numeric_limits<std::int32_t>::max() - Pick(0, 600),
                        Pick(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())};
            default: return Uniform();
        }
    }

    // A point near `p`, for the next vertex of a line.
    Hbod2D Near(Hbod2D p) {
        const std::int32_t step = style_ == 2 ? spacing_ : Pick(0, 1) ? 15 : Pick(1, 200);
        return {Clamp(std::int64_t{p.x} + Pick(-step, step)), Clamp(std::int64_t{p.y} + Pick(-step, step))};
    }

    float Angle() {
        switch (Pick(0, 3)) {
            case 0:  // a right angle
                return static_cast<float>(Pick(0, 3) * kPi / 2);
            case 1:  // an eighth of a turn
                return static_cast<float>(Pick(0, 7) * kPi / 4);
            default: return static_cast<float>(std::uniform_real_distribution<double>(0.0, 2 * kPi)(rng_));
        }
    }

    // The outward angle from `inner` to `end`, as the line builder gives it.
    static float AngleFrom(Hbod2D inner, Hbod2D end) {
        double a = std::atan2(static_cast<double>(end.x) - inner.x, static_cast<double>(end.y) - inner.y);
        if (a < 0) a += 2 * kPi;
        return static_cast<float>(a);
    }

    std::int32_t State() { return Chance(0.7) ? FreeEnd : EdgeEnd; }

private:
    Hbod2D Uniform() {
        if (style_ == 3)
            return {Pick(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()),
                    Pick(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())};
        // Within the raster and a margin around it.
        return {Pick(-60, std::int64_t{width_} + 60), Pick(-60, std::int64_t{height_} + 60)};
    }
    static std::int32_t Clamp(std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                                  std::numeric_limits<std::int32_t>::max()));
    }

    std::mt19937_64 rng_;
    int style_ = 0;
    std::int32_t width_ = 0, height_ = 0;
    std::vector<Hbod2D> centres_;
    std::int32_t clusterRadius_ = 0, spacing_ = 10;
};

Hmapa RandomMap(Scene& s, std::int32_t maxLines) {
    Hmapa map;
    map.width = s.width();
    map.height = s.height();
    const std::int32_t lines = s.Pick(0, maxLines);
    for (std::int32_t j = 0; j < lines; ++j) {
        Hcara& line = map.addLine();
        const std::int32_t n =
            std::vector<std::int32_t>{0, 1, 2, 2, 3, 4, 6, 12}[static_cast<std::size_t>(s.Pick(0, 7))];
        Hbod2D p = s.Point();
        for (std::int32_t k = 0; k < n; ++k) {
            line.addPoint(p.x, p.y);
            p = s.Near(p);
        }
        if (line.pointCount >= 2 && s.Chance(0.6)) {
            line.startAngle = Scene::AngleFrom(line.point(1), line.point(0));
            line.endAngle = Scene::AngleFrom(line.point(line.pointCount - 2), line.point(line.pointCount - 1));
        } else {
            line.startAngle = s.Angle();
            line.endAngle = s.Angle();
        }
        line.startState = s.State();
        line.endState = s.State();
    }
    return map;
}

// A table in any state the stages may meet: free and edge ends, mutual links
// with arbitrary distances, and free ends carrying the numbers of an old link.
ConnectionTable RandomTable(Scene& s, std::int32_t maxRecords) {
    ConnectionTable t;
    t.connectionCount = s.Pick(0, maxRecords);
    t.records.resize(static_cast<std::size_t>(t.connectionCount) + static_cast<std::size_t>(s.Pick(0, 3)));
    for (std::int32_t i = 0; i < t.connectionCount; ++i) {
        ConnectionRecord& r = t[i];
        r.endPoint = s.Chance(0.2) && i > 0 ? s.Near(t[i - 1].endPoint) : s.Point();
        r.angle = s.Angle();
        r.partner = s.State();
        r.lineIndex = i / 2;
        if (s.Chance(0.3)) {
            r.distance = s.Pick(0, 600);
            r.partnerLine = s.Pick(0, maxRecords);
        }
    }
    for (std::int32_t k = s.Pick(0, t.connectionCount / 2); k > 0 && t.connectionCount > 1; --k) {
        const std::int32_t a = s.Pick(0, t.connectionCount - 1), b = s.Pick(0, t.connectionCount - 1);
        if (a == b || t[a].partner >= 0 || t[b].partner >= 0) continue;
        LinkEnds(t, a, b, static_cast<float>(s.Pick(0, 600)) + 0.5f);
    }
    return t;
}

::testing::AssertionResult SameProgress(const CountingProgress& a, const CountingProgress& b) {
    if (a.changes == b.changes && a.position() == b.position() && a.max() == b.max())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "progress " << a.changes << " changes at " << a.position() << "/" << a.max()
                                         << " vs " << b.changes << " at " << b.position() << "/" << b.max();
}

void CompareJoins(std::uint64_t seed, std::int32_t maxLines) {
    Scene scene(seed);
    const Hmapa map = RandomMap(scene, maxLines);
    ConnectionTable indexed, literal;
    CountingProgress indexedProgress, literalProgress;
    const std::int32_t freeIndexed = JoinEnds(map, indexed, indexedProgress);
    const std::int32_t freeLiteral = literal::JoinEnds(map, literal, literalProgress);
    ASSERT_TRUE(SameTable(indexed, literal)) << "seed " << seed;
    ASSERT_EQ(freeIndexed, freeLiteral) << "seed " << seed;
    ASSERT_TRUE(SameProgress(indexedProgress, literalProgress)) << "seed " << seed;
    ASSERT_TRUE(LinksSymmetric(indexed)) << "seed " << seed;
    for (std::int32_t j = 0; j < map.lineCount; ++j) {
        ASSERT_EQ(indexed[2 * j].lineIndex, j);
        ASSERT_EQ(indexed[2 * j + 1].lineIndex, j);
    }
    // A second join on the same lines, into the used table, gives the same.
    ConnectionTable again = indexed;
    CountingProgress againProgress;
    ASSERT_EQ(JoinEnds(map, again, againProgress), freeIndexed) << "seed " << seed;
    ASSERT_TRUE(SameTable(again, indexed)) << "seed " << seed;
}

TEST(JoinAgainstLiteral, ThousandsOfSmallDocuments) {
    for (std::uint64_t seed = 1; seed <= 2500; ++seed) {
        CompareJoins(seed, 30);
        if (HasFatalFailure()) return;
    }
}

TEST(JoinAgainstLiteral, LargerDocuments) {
    for (std::uint64_t seed = 100001; seed <= 100030; ++seed) {
        CompareJoins(seed, 200);
        if (HasFatalFailure()) return;
    }
}

// Each stage on its own, from tables with links and old link numbers, chained
// as the join chains them.
TEST(StagesAgainstLiteral, RandomTablesWithLinks) {
    for (std::uint64_t seed = 5001; seed <= 7000; ++seed) {
        Scene scene(seed);
        ConnectionTable indexed = RandomTable(scene, seed % 50 == 0 ? 300 : 50);
        const Hmapa map = RandomMap(scene, 12);  // raster size and obstacles for stage 3
        ConnectionTable literal = indexed;
        CountingProgress indexedProgress, literalProgress;
        indexedProgress.setMax(scene.Pick(0, 50));
        literalProgress.setMax(indexedProgress.max());
        ASSERT_TRUE(LinksSymmetric(indexed)) << "seed " << seed;

        PairFacingEnds(indexed, indexedProgress);
        literal::PairFacingEnds(literal, literalProgress);
        ASSERT_TRUE(SameTable(indexed, literal)) << "stage 1, seed " << seed;
        ASSERT_TRUE(LinksSymmetric(indexed)) << "stage 1, seed " << seed;

        // Stage 2 also from the table as it came, not only after stage 1.
        if (seed % 2 == 0) {
            indexed = RandomTable(scene, 50);
            literal = indexed;
        }
        PairAlongDirection(indexed, indexedProgress);
        literal::PairAlongDirection(literal, literalProgress);
        ASSERT_TRUE(SameTable(indexed, literal)) << "stage 2, seed " << seed;
        ASSERT_TRUE(LinksSymmetric(indexed)) << "stage 2, seed " << seed;

        MarkEdgeEnds(indexed, map, indexedProgress);
        literal::MarkEdgeEnds(literal, map, literalProgress);
        ASSERT_TRUE(SameTable(indexed, literal)) << "stage 3, seed " << seed;

        PairFreeWithEdgeEnds(indexed, indexedProgress);
        literal::PairFreeWithEdgeEnds(literal, literalProgress);
        ASSERT_TRUE(SameTable(indexed, literal)) << "stage 4, seed " << seed;
        ASSERT_TRUE(LinksSymmetric(indexed)) << "stage 4, seed " << seed;
        ASSERT_TRUE(SameProgress(indexedProgress, literalProgress)) << "seed " << seed;
    }
}

// Stage 3 with many obstacles: random links and long lines across the raster.
TEST(StagesAgainstLiteral, EdgeMarkingAmongManySegments) {
    for (std::uint64_t seed = 9001; seed <= 9400; ++seed) {
        Scene scene(seed);
        ConnectionTable indexed = RandomTable(scene, 80);
        const Hmapa map = RandomMap(scene, 60);
        ConnectionTable literal = indexed;
        CountingProgress indexedProgress, literalProgress;
        MarkEdgeEnds(indexed, map, indexedProgress);
        literal::MarkEdgeEnds(literal, map, literalProgress);
        ASSERT_TRUE(SameTable(indexed, literal)) << "seed " << seed;
        ASSERT_TRUE(SameProgress(indexedProgress, literalProgress)) << "seed " << seed;
    }
}

}  // namespace
}  // namespace mz
