// What elevate and heights are given, and the words they are given in on the
// command line: a profile across contour lines, points of known height and
// the contour interval.
#pragma once

#include <string>
#include <vector>

namespace mz {

// A profile across contour lines: from (x0, y0) to (x1, y1), the first line
// crossed at height `start`, each next one `step` higher. The points are
// pixels of the image (x right, y down, integers at pixel centres; the
// raster's at scale 1) or, when `mapCoordinates`, map coordinates.
struct Profile {
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    double start = 0.0;
    double step = 0.0;
    bool mapCoordinates = false;
};

// The profile of `elevate` from its four words "X0,Y0" "X1,Y1" "START"
// "STEP". Throws MezorinError saying which word is wrong and how.
Profile ParseProfile(const std::vector<std::string>& words);

// A point of known height on or next to a contour: pixels of the image (the
// raster's at scale 1) or, when `mapCoordinates`, map coordinates.
struct KnownPoint {
    double x = 0.0;
    double y = 0.0;
    double height = 0.0;
    bool mapCoordinates = false;
};

// What `heights` works from: the contour interval and the known points.
struct HeightsRequest {
    double step = 0.0;
    std::vector<KnownPoint> known;
};

// "X,Y=H" (--known and the words of `heights`). Throws MezorinError saying
// what is wrong, `what` naming the word's place ("--known", "'heights'").
KnownPoint ParseKnownPoint(const std::string& word, const std::string& what);
// A contour interval, a number above 0. Throws MezorinError.
double ParseContourInterval(const std::string& word, const std::string& what);
// The words of `heights`: STEP, then X,Y=H ... (at least one).
HeightsRequest ParseHeightsRequest(const std::vector<std::string>& words);
// Whether `word` has the form of a known point (it holds '=').
bool LooksLikeKnownPoint(const std::string& word);

}  // namespace mz
