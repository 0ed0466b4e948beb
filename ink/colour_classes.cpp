/*
 * Finds the main colours in a sample of RGB pixels and rates pixels by how close they lie to
 * chosen inks. FindColourClasses clusters the sample in Lab: binned peaks seed centres, rounds of
 * Assign settle them, and a pruning loop merges or drops the surplus. InkMembership turns those
 * classes and the inks into a lookup table once, so rating a pixel is one table read.
 * InkClassifier ties the two together: take samples a strip into sample_ and sampleLabs_, and
 * refit rebuilds classes_ and membership_ from them when the strip shows enough new colour. A
 * strip is learned before it is rated, and levels already given for earlier strips are not redone.
 */
#include "ink/colour_classes.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace mz {

namespace {

// sRGB level to linear light.
const std::array<double, 256>& LinearTable() {
    // Built once, on first use. It has an entry for each 8-bit value, so a channel can index it
    // without a range check.
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int v = 0; v < 256; ++v) {
            const double c = v / 255.0;
            t[static_cast<std::size_t>(v)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table;
}

// The cube root curve of CIELAB, with a straight line near zero where the root would be too steep.
// At t = 0 the line gives 4/29, which makes the lightness 116 * 4/29 - 16 = 0 for black.
double LabF(double t) {
    constexpr double d = 6.0 / 29.0;
    return t > d * d * d ? std::cbrt(t) : t / (3.0 * d * d) + 4.0 / 29.0;
}

double RgbDistance(Rgb p, Rgb q) {
    const double dr = static_cast<double>(p.r) - q.r;
    const double dg = static_cast<double>(p.g) - q.g;
    const double db = static_cast<double>(p.b) - q.b;
    return std::sqrt(dr * dr + dg * dg + db * db);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Whether `c` looks like an edge pixel mixed of `a` and `b`: the mixture
// (linear in RGB, as scanners and antialiasing mix) nearest it lies well
// inside the segment and is within kMixtureDeltaE of it.
bool IsMixture(Rgb c, Rgb a, Rgb b) {
    const double dr = static_cast<double>(a.r) - b.r, dg = static_cast<double>(a.g) - b.g,
                 db = static_cast<double>(a.b) - b.b;
    const double length2 = dr * dr + dg * dg + db * db;
    // With a and b equal there is no segment, and the division below would be by zero.
    if (length2 == 0) return false;
    // t is the share of a at the foot of the perpendicular from c: 1 at a, 0 at b. For c grey 128
    // between black a and white b, t = 127/255, about 0.5, and the mixture comes out as grey 128
    // again, so c counts as mixed.
    const double t = ((c.r - b.r) * dr + (c.g - b.g) * dg + (c.b - b.b) * db) / length2;
    // Colours near either end are taken as that end itself with some noise, not as an edge.
    if (t < 0.1 || t > 0.9) return false;
    auto level = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
    const Rgb mix{level(b.r + t * dr), level(b.g + t * dg), level(b.b + t * db)};
    return DeltaE(LabOf(c), LabOf(mix)) <= kMixtureDeltaE;
}

// Serves two purposes: a finished centre holds means, while in Assign and in the mode rounds lab,
// r, g and b hold running sums until they are divided by count.
struct Centre {
    Lab lab;
    double r = 0, g = 0, b = 0;  // mean RGB
    std::size_t count = 0;
};

// The centre nearest `lab`, by the square of the distance (the same order as
// the distance, without the root).
std::size_t Nearest(const Lab& lab, const std::vector<Centre>& centres) {
    auto distance2 = [&lab](const Lab& q) {
        const double dl = lab.l - q.l, da = lab.a - q.a, db = lab.b - q.b;
        return dl * dl + da * da + db * db;
    };
    // The list must not be empty. On equal distances the lower index wins, so of two identical
    // centres the later one gets no samples.
    std::size_t best = 0;
    double bestD = distance2(centres[0].lab);
    for (std::size_t c = 1; c < centres.size(); ++c)
        if (const double d = distance2(centres[c].lab); d < bestD) {
            bestD = d;
            best = c;
        }
    return best;
}

// Adds a sample to the sums of a class.
void Add(Centre& sums, const Lab& lab, Rgb colour) {
    sums.lab.l += lab.l;
    sums.lab.a += lab.a;
    sums.lab.b += lab.b;
    sums.r += colour.r;
    sums.g += colour.g;
    sums.b += colour.b;
    ++sums.count;
}

// Assigns every sample to its nearest centre and moves the centres to their
// means; centres left without samples are dropped.
void Assign(const std::vector<Lab>& labs, std::span<const Rgb> sample, std::vector<Centre>& centres) {
    // The sums are kept apart from centres so that each sample is compared with the same unmoved
    // centres, whatever its place in the sample. labs and sample must run in step, one entry per
    // pixel.
    std::vector<Centre> sums(centres.size());
    for (std::size_t i = 0; i < labs.size(); ++i) Add(sums[Nearest(labs[i], centres)], labs[i], sample[i]);
    std::vector<Centre> moved;
    for (Centre& s : sums) {
        // Dropping empty centres also avoids dividing by zero. With at least one sample, at least
        // one centre remains; the survivors keep their order, but their indices may shift.
        if (s.count == 0) continue;
        const double n = static_cast<double>(s.count);
        s.lab = {s.lab.l / n, s.lab.a / n, s.lab.b / n};
        s.r /= n;
        s.g /= n;
        s.b /= n;
        moved.push_back(s);
    }
    centres = std::move(moved);
}

}  // namespace

std::optional<Rgb> ParseColour(std::string_view text) {
    // One '#' at most is removed; a second one fails as a hex digit. "#1a2B3c" gives 26, 43, 60.
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;
    int v[6];
    for (std::size_t i = 0; i < 6; ++i)
        if ((v[i] = HexDigit(text[i])) < 0) return std::nullopt;
    return Rgb{static_cast<std::uint8_t>(v[0] * 16 + v[1]), static_cast<std::uint8_t>(v[2] * 16 + v[3]),
               static_cast<std::uint8_t>(v[4] * 16 + v[5])};
}

std::string ColourText(Rgb colour) {
    static const char digits[] = "0123456789abcdef";
    std::string text = "#";
    for (const std::uint8_t v : {colour.r, colour.g, colour.b}) {
        text += digits[v >> 4];
        text += digits[v & 15];
    }
    return text;
}

Lab LabOf(Rgb colour) {
    // Each row below is divided by the white point's value, so white gives x, y and z of about 1,
    // hence a lightness of 100 and a and b of about 0. Equal channels therefore come out as
    // neutral grey.
    const auto& lin = LinearTable();
    const double r = lin[colour.r], g = lin[colour.g], b = lin[colour.b];
    // D65 white: X 0.95047, Y 1, Z 1.08883.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    const double fx = LabF(x), fy = LabF(y), fz = LabF(z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double DeltaE(const Lab& p, const Lab& q) {
    const double dl = p.l - q.l, da = p.a - q.a, db = p.b - q.b;
    return std::sqrt(dl * dl + da * da + db * db);
}

// Converts the sample and hands over to the overload below, which callers that already hold the
// Lab values use directly.
std::vector<ColourClass> FindColourClasses(std::span<const Rgb> sample) {
    std::vector<Lab> labs;
    labs.reserve(sample.size());
    for (const Rgb& c : sample) labs.push_back(LabOf(c));
    return FindColourClasses(sample, labs);
}

std::vector<ColourClass> FindColourClasses(std::span<const Rgb> sample, const std::vector<Lab>& labs) {
    if (sample.empty()) return {};

    // Bins of 6 units each way; their local peaks seed the centres.
    constexpr double kBin = 6.0;
    // Packs three bin indices into one key, 8 bits each. This holds because indices are clamped to
    // 0..63, and a neighbour's index reaches 64 at most.
    auto keyOf = [](int l, int a, int b) { return (l << 16) | (a << 8) | b; };
    struct Bin {
        std::size_t count = 0;
        Lab sum;
    };
    std::map<int, Bin> bins;
    for (const Lab& p : labs) {
        const int l = std::clamp(static_cast<int>(std::floor(p.l / kBin)), 0, 63);
        // Lab a and b may be negative, so they are shifted by 128 before binning: a = -10 gives
        // 118 / 6, bin 19.
        const int a = std::clamp(static_cast<int>(std::floor((p.a + 128.0) / kBin)), 0, 63);
        const int b = std::clamp(static_cast<int>(std::floor((p.b + 128.0) / kBin)), 0, 63);
        Bin& bin = bins[keyOf(l, a, b)];
        ++bin.count;
        bin.sum.l += p.l;
        bin.sum.a += p.a;
        bin.sum.b += p.b;
    }
    // The floor of 3 keeps stray pixels of a small sample from seeding a centre. A sample of 1000
    // needs 3 in a bin, one of 16384 needs 32.
    const std::size_t minCount = std::max<std::size_t>(3, static_cast<std::size_t>(kMinShare * sample.size()));
    std::vector<std::pair<std::size_t, Centre>> peaks;
    for (const auto& [key, bin] : bins) {
        if (bin.count < minCount) continue;
        const int l = key >> 16, a = (key >> 8) & 255, b = key & 255;
        bool peak = true;
        // Compares the bin with its up to 26 neighbours and stops at the first that beats it.
        for (int dl = -1; dl <= 1 && peak; ++dl)
            for (int da = -1; da <= 1 && peak; ++da)
                for (int db = -1; db <= 1 && peak; ++db) {
                    if (dl == 0 && da == 0 && db == 0) continue;
                    const int nl = l + dl, na = a + da, nb = b + db;
                    // A negative index would spill into the other fields of the key and find an
                    // unrelated bin.
                    if (nl < 0 || na < 0 || nb < 0) continue;
                    const auto it = bins.find(keyOf(nl, na, nb));
                    if (it == bins.end()) continue;
                    // Ties go to the lower key.
                    if (it->second.count > bin.count || (it->second.count == bin.count && it->first < key))
                        peak = false;
                }
        if (!peak) continue;
        Centre c;
        const double n = static_cast<double>(bin.count);
        // The seed is the mean of the bin's samples, not the bin's middle. Its RGB and count stay
        // 0 until the first Assign fills them.
        c.lab = {bin.sum.l / n, bin.sum.a / n, bin.sum.b / n};
        peaks.push_back({bin.count, c});
    }
    // The fullest peaks come first, so the cut to 24 drops the weakest ones. The cut also bounds
    // the work of Nearest, which tries each centre for each sample.
    std::stable_sort(peaks.begin(), peaks.end(), [](const auto& p, const auto& q) { return p.first > q.first; });
    if (peaks.size() > 24) peaks.resize(24);
    std::vector<Centre> centres;
    for (const auto& p : peaks) centres.push_back(p.second);
    // No bin reached minCount, as with a sample of two pixels. One centre is enough to start,
    // since Assign moves it to the mean of the whole sample.
    if (centres.empty()) {
        Centre c;
        c.lab = labs[0];
        centres.push_back(c);
    }

    // A fixed number of k-means rounds, without a test for convergence. They also fill in the RGB
    // means and counts that the pruning below relies on.
    for (int round = 0; round < 8; ++round) Assign(labs, sample, centres);
    // Merge the closest pair while it is closer than kMergeDeltaE, and give
    // the smallest class away while it is below kMinShare.
    const double total = static_cast<double>(sample.size());
    // Each pass makes one change, reassigns all samples and starts over, because a change can
    // alter the distances and counts the other tests use. Each repeated pass has erased a centre,
    // so the loop ends. Merging is tried first, then the smallest class, then mixtures.
    for (;;) {
        double best = kMergeDeltaE;
        std::size_t bi = 0, bj = 0;
        for (std::size_t i = 0; i < centres.size(); ++i)
            for (std::size_t j = i + 1; j < centres.size(); ++j)
                if (const double d = DeltaE(centres[i].lab, centres[j].lab); d < best) {
                    best = d;
                    bi = i;
                    bj = j;
                }
        // The indices still being equal means no pair was closer than the limit, as j starts above
        // i.
        if (bi != bj) {
            Centre& p = centres[bi];
            const Centre& q = centres[bj];
            const double wp = static_cast<double>(p.count), wq = static_cast<double>(q.count);
            const double n = std::max(1.0, wp + wq);
            // The mean is weighted by count: lightness 50 with 300 samples and 58 with 100 give
            // 52. The RGB means are left alone here, since Assign works them out afresh.
            p.lab = {(p.lab.l * wp + q.lab.l * wq) / n, (p.lab.a * wp + q.lab.a * wq) / n,
                     (p.lab.b * wp + q.lab.b * wq) / n};
            p.count += q.count;
            // bj is above bi, so erasing it leaves the merged centre in place. p and q must not be
            // used after this.
            centres.erase(centres.begin() + static_cast<std::ptrdiff_t>(bj));
            Assign(labs, sample, centres);
            continue;
        }
        auto smallest = std::min_element(centres.begin(), centres.end(),
                                         [](const Centre& p, const Centre& q) { return p.count < q.count; });
        // The last class is kept however small it is, so that the result is not empty.
        if (centres.size() > 1 && static_cast<double>(smallest->count) < kMinShare * total) {
            centres.erase(smallest);
            Assign(labs, sample, centres);
            continue;
        }
        // The edges between two larger classes are mixtures of them, not a
        // colour of the sheet.
        auto rgbOf = [](const Centre& c) {
            return Rgb{static_cast<std::uint8_t>(std::lround(c.r)), static_cast<std::uint8_t>(std::lround(c.g)),
                       static_cast<std::uint8_t>(std::lround(c.b))};
        };
        // The value centres.size() stands for "none found" and also keeps the two outer loops
        // going; the break below leaves the innermost loop only. Both parents must have strictly
        // more samples than the class, so a large printed colour is not dropped for lying between
        // two rarer ones.
        std::size_t mixture = centres.size();
        for (std::size_t c = 0; c < centres.size() && mixture == centres.size(); ++c)
            for (std::size_t a = 0; a < centres.size() && mixture == centres.size(); ++a)
                for (std::size_t b = a + 1; b < centres.size(); ++b)
                    if (a != c && b != c && centres[a].count > centres[c].count &&
                        centres[b].count > centres[c].count &&
                        IsMixture(rgbOf(centres[c]), rgbOf(centres[a]), rgbOf(centres[b]))) {
                        mixture = c;
                        break;
                    }
        if (mixture < centres.size()) {
            centres.erase(centres.begin() + static_cast<std::ptrdiff_t>(mixture));
            Assign(labs, sample, centres);
            continue;
        }
        break;
    }

    // Each centre moves to the mode of its class (the mean of what lies
    // within kMergeDeltaE of it, again and again), away from the edge pixels
    // that the mean takes in: the colour as printed.
    std::vector<Centre> modes = centres;
    std::vector<std::size_t> nearest(labs.size());  // the class of each sample, fixed through the rounds
    for (std::size_t i = 0; i < labs.size(); ++i) nearest[i] = Nearest(labs[i], centres);
    for (int round = 0; round < 4; ++round) {
        std::vector<Centre> sums(modes.size());
        for (std::size_t i = 0; i < labs.size(); ++i) {
            const std::size_t best = nearest[i];
            // Samples too far from the current mode still belong to the class but do not pull its
            // colour.
            if (DeltaE(labs[i], modes[best].lab) > kMergeDeltaE) continue;
            Add(sums[best], labs[i], sample[i]);
        }
        for (std::size_t c = 0; c < modes.size(); ++c) {
            const Centre& m = sums[c];
            // Nothing lay near enough in this round, so the mode stays where it was.
            if (m.count == 0) continue;
            const double n = static_cast<double>(m.count);
            modes[c].lab = {m.lab.l / n, m.lab.a / n, m.lab.b / n};
            modes[c].r = m.r / n;
            modes[c].g = m.g / n;
            modes[c].b = m.b / n;
        }
    }
    // Only the colour is copied back. The count remains that of the last Assign, so shares take in
    // the edge pixels too and add up to 1.
    for (std::size_t c = 0; c < centres.size(); ++c) {
        centres[c].lab = modes[c].lab;
        centres[c].r = modes[c].r;
        centres[c].g = modes[c].g;
        centres[c].b = modes[c].b;
    }

    std::vector<ColourClass> classes;
    for (const Centre& c : centres) {
        ColourClass k;
        k.colour = {static_cast<std::uint8_t>(std::lround(c.r)), static_cast<std::uint8_t>(std::lround(c.g)),
                    static_cast<std::uint8_t>(std::lround(c.b))};
        k.lab = c.lab;
        k.share = static_cast<double>(c.count) / total;
        classes.push_back(k);
    }
    std::stable_sort(classes.begin(), classes.end(),
                     [](const ColourClass& p, const ColourClass& q) { return p.share > q.share; });
    return classes;
}

// Expects at least one ink, as the table loop reads inks_[0]. classes may be empty: the inks are
// then used as given.
InkMembership::InkMembership(const std::vector<ColourClass>& classes, const std::vector<Rgb>& inks) {
    // Each ink is the sheet's class of that colour when there is one close.
    std::vector<bool> isInk(classes.size(), false);
    for (const Rgb& ink : inks) {
        const Lab lab = LabOf(ink);
        std::size_t best = classes.size();
        double bestD = kInkSnapDeltaE;
        for (std::size_t c = 0; c < classes.size(); ++c)
            if (const double d = DeltaE(lab, classes[c].lab); d <= bestD) {
                bestD = d;
                best = c;
            }
        if (best < classes.size()) {
            // Two inks may snap to the same class. inks_ then holds its colour twice, which does
            // not change the smallest distance.
            isInk[best] = true;
            inks_.push_back(classes[best].colour);
        } else {
            inks_.push_back(ink);
        }
    }
    // The other classes, but those that are mixtures of an ink and another
    // class.
    std::vector<Rgb> candidates;
    for (std::size_t c = 0; c < classes.size(); ++c)
        if (!isInk[c]) candidates.push_back(classes[c].colour);
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        bool mixture = false;
        // A candidate is tested against each ink paired with each other candidate, including
        // candidates that are dropped themselves. Mixtures of two non-ink classes are not looked
        // for here.
        for (const Rgb& ink : inks_)
            for (std::size_t o = 0; o < candidates.size() && !mixture; ++o)
                mixture = o != c && IsMixture(candidates[c], ink, candidates[o]);
        if (!mixture) others_.push_back(candidates[c]);
    }
    // The table loop also needs this entry, as it reads others_[0].
    if (others_.empty()) others_.push_back(Rgb{255, 255, 255});  // nothing but ink: the paper is white

    // 64 levels for each of three channels make 2^18 entries, with red in the top six bits of the
    // index, then green, then blue.
    table_.resize(std::size_t{1} << 18);
    for (int r = 0; r < 64; ++r)
        for (int g = 0; g < 64; ++g)
            for (int b = 0; b < 64; ++b) {
                // The middle of the four values that share an entry: index 10 covers 40 to 43 and
                // is rated as 42.
                const Rgb c{static_cast<std::uint8_t>(r * 4 + 2), static_cast<std::uint8_t>(g * 4 + 2),
                            static_cast<std::uint8_t>(b * 4 + 2)};
                double dInk = RgbDistance(c, inks_[0]);
                for (std::size_t i = 1; i < inks_.size(); ++i) dInk = std::min(dInk, RgbDistance(c, inks_[i]));
                double dOther = RgbDistance(c, others_[0]);
                for (std::size_t i = 1; i < others_.size(); ++i) dOther = std::min(dOther, RgbDistance(c, others_[i]));
                // With black ink and white paper, grey 126 has a membership of 129/255 and a level
                // of 126, so it is stroke; the next entry, grey 130, gets level 130 and is
                // background. When both distances are 0 the ink wins.
                const double m = dInk + dOther > 0 ? dOther / (dInk + dOther) : 1.0;
                table_[(static_cast<std::size_t>(r) << 12) | (static_cast<std::size_t>(g) << 6) |
                       static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(255 - std::lround(255.0 * m));
            }
    background_.assign(table_.size() / 64, 0);
    // One bit per entry, 64 to a word: red and green pick the word and blue the bit. It must be
    // built after table_ is complete.
    for (std::size_t i = 0; i < table_.size(); ++i)
        background_[i >> 6] |= static_cast<std::uint64_t>(table_[i] >= kInkThreshold) << (i & 63);
}

void InkMembership::backgroundBits(const std::uint8_t* rgb, std::int32_t width, std::int32_t rows,
                                   std::uint64_t* words) const {
    const std::uint64_t* background = background_.data();
    for (std::int32_t r = 0; r < rows; ++r) {
        // The product is taken in std::size_t so that a large strip does not overflow 32 bits.
        const std::uint8_t* p = rgb + static_cast<std::size_t>(r) * static_cast<std::size_t>(width) * 3;
        for (std::int32_t x = 0; x < width; ++x, p += 3) {
            // The same index as in the table. Colour (200, 100, 50) becomes 50, 25, 12, so index
            // 206412: word 3225, bit 12.
            const std::size_t i = (static_cast<std::size_t>(p[0] >> 2) << 12) |
                                  (static_cast<std::size_t>(p[1] >> 2) << 6) | static_cast<std::size_t>(p[2] >> 2);
            // Bits are only ever set, so words must start with bits 0 to rows - 1 clear. The shift
            // by r is why rows may not exceed 64.
            words[x] |= ((background[i >> 6] >> (i & 63)) & 1) << r;
        }
    }
}

void InkMembership::levels(const std::uint8_t* rgb, std::size_t n, std::uint8_t* out) const {
    const std::uint8_t* table = table_.data();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* p = rgb + 3 * i;
        // This index must stay the same as in level(), backgroundBits and the constructor's fill
        // loop.
        out[i] = table[(static_cast<std::size_t>(p[0] >> 2) << 12) | (static_cast<std::size_t>(p[1] >> 2) << 6) |
                       static_cast<std::size_t>(p[2] >> 2)];
    }
}

namespace {

// Whether a colour lies on the edge between two of the classes (a mixture
// of them, as antialiased edges are).
bool IsEdgeOf(Rgb c, const std::vector<ColourClass>& classes) {
    for (std::size_t a = 0; a < classes.size(); ++a)
        for (std::size_t b = a + 1; b < classes.size(); ++b)
            if (IsMixture(c, classes[a].colour, classes[b].colour)) return true;
    return false;
}

// Whether two sets of classes are the same colours: as many, each of one
// within kMergeDeltaE of one of the other.
bool SameClasses(const std::vector<ColourClass>& p, const std::vector<ColourClass>& q) {
    // Equal size and cover in one direction are not enough: two classes of p may both lie near one
    // of q while another of q has no partner. Hence the check both ways below.
    if (p.size() != q.size()) return false;
    auto covered = [](const std::vector<ColourClass>& from, const std::vector<ColourClass>& by) {
        for (const ColourClass& c : from) {
            bool near = false;
            for (const ColourClass& d : by) near = near || DeltaE(c.lab, d.lab) < kMergeDeltaE;
            if (!near) return false;
        }
        return true;
    };
    return covered(p, q) && covered(q, p);
}

// A target rather than a limit: the stride is rounded down, so a strip of 32767 pixels is sampled
// in full.
constexpr std::size_t kStripSamples = 16384;
// Above this the stored sample is thinned to half, which bounds memory and the cost of each refit.
constexpr std::size_t kMaxSamples = 131072;

}  // namespace

// The inks may be empty for listing classes with learn and finish. classify and membershipFor need
// at least one, since refit builds no membership without it.
InkClassifier::InkClassifier(std::vector<Rgb> inks) : inks_(std::move(inks)) {}

bool InkClassifier::take(const std::uint8_t* rgb, std::size_t n) {
    if (n == 0) return false;
    // Evenly spread, each pixel jittered within its stretch so that the
    // sample does not follow the columns of a grid.
    const std::size_t stride = std::max<std::size_t>(1, n / kStripSamples) * sampleStep_;
    std::size_t taken = 0, unexplained = 0;
    std::vector<Lab> known;
    for (const ColourClass& c : classes_) known.push_back(c.lab);
    for (std::size_t k = 0; k * stride < n; ++k) {
        // The jitter depends on k alone, so the same strips give the same sample and the same
        // classes on each run.
        const std::size_t jitter = static_cast<std::size_t>((k * 2654435761u) >> 7) % stride;
        // The last stretch may be shorter than the stride, and the jitter could then point past
        // the end.
        const std::size_t i = std::min(n - 1, k * stride + jitter);
        const Rgb c{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
        const Lab lab = LabOf(c);
        sample_.push_back(c);
        sampleLabs_.push_back(lab);
        ++taken;
        if (known.empty()) continue;
        double best = DeltaE(lab, known[0]);
        // The search stops at the first class that is near enough, because the exact distance does
        // not matter after that.
        for (std::size_t j = 1; j < known.size() && best > kNewColourDeltaE; ++j)
            best = std::min(best, DeltaE(lab, known[j]));
        // The edge test looks at pairs of classes and is the costlier one, so it runs only for
        // colours far from all the classes.
        if (best > kNewColourDeltaE && !IsEdgeOf(c, classes_)) ++unexplained;
    }
    if (sample_.size() > kMaxSamples) {
        std::size_t kept = 0;
        // Keeps every second entry in place; the write position never passes the read position.
        // Both vectors must be thinned alike to stay in step.
        for (std::size_t i = 0; i < sample_.size(); i += 2, ++kept) {
            sample_[kept] = sample_[i];
            sampleLabs_[kept] = sampleLabs_[i];
        }
        sample_.resize(kept);
        sampleLabs_.resize(kept);
        sampleStep_ *= 2;
    }
    // Nothing is known yet, so the first strip with pixels asks for a fit.
    if (known.empty()) return true;
    // With 16384 samples taken, 32 new ones are enough at patience 1 and 65 at patience 2. The
    // floor of 16 keeps small strips from asking over a few odd pixels.
    return unexplained >=
           std::max<std::size_t>(16, static_cast<std::size_t>(kMinShare * static_cast<double>(patience_ * taken)));
}

void InkClassifier::refit() {
    std::vector<ColourClass> found = FindColourClasses(sample_, sampleLabs_);
    // A new look that finds the classes already known says the colours that
    // asked for it are too few to be a class: the next look needs twice the
    // share (so the classes are not found again for every strip).
    patience_ = SameClasses(found, classes_) ? patience_ * 2 : 1;
    classes_ = std::move(found);
    // This replaces the old membership, so a reference from an earlier membershipFor must not be
    // relied on after a refit.
    if (!inks_.empty()) membership_.emplace(classes_, inks_);
}

const InkMembership& InkClassifier::membershipFor(const std::uint8_t* rgb, std::size_t n) {
    // take stands first so that the strip is sampled in any case. The second test covers an empty
    // first strip: take returns false, and the fit without samples measures the inks against
    // white.
    if (take(rgb, n) || !membership_) refit();
    return *membership_;
}

void InkClassifier::classify(const std::uint8_t* rgb, std::size_t n, std::uint8_t* out) {
    membershipFor(rgb, n).levels(rgb, n, out);
}

void InkClassifier::learn(const std::uint8_t* rgb, std::size_t n) {
    // Between refits classes_ may lag behind the samples, which is why finish is needed at the
    // end.
    if (take(rgb, n)) refit();
}

// Fits once more without asking take, so samples that were too few to ask for a refit count as
// well.
void InkClassifier::finish() { refit(); }

}  // namespace mz
