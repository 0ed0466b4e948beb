// The colours of a printed sheet and which of them is the ink to trace.
//
// A colour sheet (a topographic map: brown contours, blue streams, a green
// tint, a black grid) is a few printed colours and the paper, plus the
// mixtures of them that scanning and antialiasing make at every edge. The
// classes are found in CIELAB, where distances follow what the eye tells
// apart: the sample's colours are binned, the local peaks of the bins seed a
// k-means, and classes closer than kMergeDeltaE are merged.
//
// The membership of a pixel in the ink is measured in RGB, where the edge
// pixels of a stroke are mixtures: with d_ink the distance to the nearest
// ink colour and d_other the distance to the nearest other class,
//     membership = d_other / (d_ink + d_other)
// which is the share of the ink in a pixel mixed of the ink and a class (so a
// pixel is stroke when at least half ink, and a thin line keeps its width)
// and 1 or 0 for the pure colours. A class that is itself a mixture of an ink
// and another class (the edge pixels of a common stroke form one) is not a
// class of its own for this. The levels handed to the threshold are
// 255 - round(255 * membership), so stroke is a level below kInkThreshold,
// as dark strokes are below the luminance threshold.
//
// The classes are learned from the image as it is read, strip by strip from
// the top: the first strip's sample gives them, and a strip whose sample has
// a share of colours far from every class (kNewColourDeltaE) and from the
// edges between two classes learns again from all the samples so far. A new
// look that finds the same classes doubles the share the next one needs, so
// thin strokes of a colour too rare to be a class do not ask at every strip.
// So the image is read once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mz {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// "#rrggbb" (the '#' may be left out; either case); nothing when it is not.
std::optional<Rgb> ParseColour(std::string_view text);
// "#rrggbb" in lower case.
std::string ColourText(Rgb colour);

struct Lab {
    double l = 0.0;
    double a = 0.0;
    double b = 0.0;
};

// sRGB (D65) to CIELAB.
Lab LabOf(Rgb colour);
// CIE76 colour difference.
double DeltaE(const Lab& p, const Lab& q);

// Classes closer than this are one.
inline constexpr double kMergeDeltaE = 12.0;
// A sampled colour this far from every class is new.
inline constexpr double kNewColourDeltaE = 18.0;
// An ink colour given by the user is the sheet's class of that colour when
// one is this close (the printed ink as scanned), and itself otherwise.
inline constexpr double kInkSnapDeltaE = 24.0;
// A colour this near the mixture of two others is an edge between them.
inline constexpr double kMixtureDeltaE = 10.0;
// Stroke: membership level below this.
inline constexpr int kInkThreshold = 128;

struct ColourClass {
    Rgb colour;          // the mean of its sampled pixels
    Lab lab;             // the centre in CIELAB
    double share = 0.0;  // of the sampled pixels, 0..1
};

// The colour classes of a sample of pixels, largest share first; classes
// below kMinShare of the sample, and those that are mixtures of two larger
// ones (the edges between them), are given to their nearest neighbours.
inline constexpr double kMinShare = 0.002;
std::vector<ColourClass> FindColourClasses(std::span<const Rgb> sample);
// The same, with the sample's colours in CIELAB (LabOf of each) at hand.
std::vector<ColourClass> FindColourClasses(std::span<const Rgb> sample, const std::vector<Lab>& labs);

// The membership of colours in the ink colours, against a set of classes;
// a table over 64 levels a channel.
class InkMembership {
public:
    InkMembership(const std::vector<ColourClass>& classes, const std::vector<Rgb>& inks);
    // 255 - round(255 * membership) of an 8-bit colour.
    std::uint8_t level(Rgb colour) const {
        return table_[(static_cast<std::size_t>(colour.r >> 2) << 12) | (static_cast<std::size_t>(colour.g >> 2) << 6) |
                      static_cast<std::size_t>(colour.b >> 2)];
    }
    // The levels of n pixels of interleaved RGB.
    void levels(const std::uint8_t* rgb, std::size_t n, std::uint8_t* out) const;
    // Whether each pixel of `rows` (at most 64) rows of `width` pixels of
    // interleaved RGB is background (a level of kInkThreshold or more): bit r
    // of words[x] is set for pixel (x, r), the other bits are left as they are.
    void backgroundBits(const std::uint8_t* rgb, std::int32_t width, std::int32_t rows, std::uint64_t* words) const;
    // The ink colours as used (snapped to the sheet's classes) and the other
    // classes the membership is measured against.
    const std::vector<Rgb>& inks() const { return inks_; }
    const std::vector<Rgb>& others() const { return others_; }

private:
    std::vector<std::uint8_t> table_;
    std::vector<std::uint64_t> background_;  // a bit of table_ >= kInkThreshold for each entry
    std::vector<Rgb> inks_;
    std::vector<Rgb> others_;
};

// Learns the classes strip by strip as described above and gives each
// strip's levels. Feed the strips of an image in order from the top.
class InkClassifier {
public:
    explicit InkClassifier(std::vector<Rgb> inks);
    // The levels of one strip of n pixels of interleaved RGB.
    void classify(const std::uint8_t* rgb, std::size_t n, std::uint8_t* out);
    // Learns from one strip as classify does and gives the membership its
    // levels are measured by.
    const InkMembership& membershipFor(const std::uint8_t* rgb, std::size_t n);
    // Only learns from a strip (for listing the classes); finish() then
    // finds the classes of all the strips.
    void learn(const std::uint8_t* rgb, std::size_t n);
    void finish();
    // The classes found so far, largest share first.
    const std::vector<ColourClass>& classes() const { return classes_; }

private:
    // Takes the strip's sample; true when it has new colours.
    bool take(const std::uint8_t* rgb, std::size_t n);
    void refit();

    std::vector<Rgb> inks_;
    std::vector<Rgb> sample_;
    std::vector<Lab> sampleLabs_;  // LabOf of each of sample_
    std::size_t sampleStep_ = 1;   // keeps every sampleStep_-th pixel of what is taken
    std::size_t patience_ = 1;     // new colours must be this many times kMinShare of a strip
    std::vector<ColourClass> classes_;
    std::optional<InkMembership> membership_;
};

}  // namespace mz
