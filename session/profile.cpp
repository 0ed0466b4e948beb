/*
 * Turns the words given to elevate and heights into numbers, or throws a MezorinError quoting the
 * word at fault. The public parsers split a word at its comma or '=' and pass the pieces to
 * ParseNumber, which accepts a piece only as a whole. The results leave mapCoordinates false.
 */
#include "session/profile.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include "document/error.h"

namespace mz {
namespace {

// A number of a profile, the whole word.
std::optional<double> ParseNumber(std::string_view text) {
    double value = 0.0;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes no leading plus, so it is skipped here: "+5" reads as 5.
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    // The end test refuses trailing text such as "12m"; the finite test refuses "inf" and "nan",
    // which from_chars would accept.
    if (ec != std::errc() || end != last || first == last || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::pair<double, double> ParsePoint(const std::string& word, const char* which) {
    // The first comma splits the word, so in "1,2,3" the second piece is "2,3", which is no number
    // and is refused.
    const auto comma = word.find(',');
    if (comma != std::string::npos) {
        const auto x = ParseNumber(std::string_view(word).substr(0, comma));
        const auto y = ParseNumber(std::string_view(word).substr(comma + 1));
        if (x && y) return {*x, *y};
    }
    throw MezorinError(std::string("'elevate': the profile's ") + which + " point '" + word +
                       "' is not X,Y (two numbers and a comma between them, e.g. 120,45.5)");
}

double ParseHeight(const std::string& word, const char* which) {
    if (const auto value = ParseNumber(word)) return *value;
    throw MezorinError(std::string("'elevate': the ") + which + " '" + word + "' is not a number");
}

}  // namespace

Profile ParseProfile(const std::vector<std::string>& words) {
    // The count is checked before the words are indexed below.
    if (words.size() != 4)
        throw MezorinError("'elevate' needs four values: X0,Y0 X1,Y1 START STEP (got " + std::to_string(words.size()) +
                           ")");
    Profile profile;
    std::tie(profile.x0, profile.y0) = ParsePoint(words[0], "first");
    std::tie(profile.x1, profile.y1) = ParsePoint(words[1], "second");
    profile.start = ParseHeight(words[2], "start height");
    profile.step = ParseHeight(words[3], "height step");
    // Compared as numbers, not text, so "1,2" and "1.0,2" count as the same point. The height step
    // is not restricted here: zero and negative values pass.
    if (profile.x0 == profile.x1 && profile.y0 == profile.y1)
        throw MezorinError("'elevate': the profile's two points are the same (" + words[0] +
                           "); it must cross the lines");
    return profile;
}

// Only the '=' is looked for, so "a=b" passes here and is refused by ParseKnownPoint.
bool LooksLikeKnownPoint(const std::string& word) { return word.find('=') != std::string::npos; }

KnownPoint ParseKnownPoint(const std::string& word, const std::string& what) {
    const auto equals = word.find('=');
    const auto comma = word.find(',');
    // The comma must come before the '=', or the length computed for y below would wrap around.
    if (equals != std::string::npos && comma != std::string::npos && comma < equals) {
        const auto x = ParseNumber(std::string_view(word).substr(0, comma));
        // In "1803,525=120" the comma is at 4 and the '=' at 8, so y is the 8 - 4 - 1 = 3
        // characters "525".
        const auto y = ParseNumber(std::string_view(word).substr(comma + 1, equals - comma - 1));
        const auto h = ParseNumber(std::string_view(word).substr(equals + 1));
        if (x && y && h) return KnownPoint{*x, *y, *h, false};
    }
    throw MezorinError(what + ": '" + word + "' is not X,Y=H (a point and its height, e.g. 1803,525=120)");
}

double ParseContourInterval(const std::string& word, const std::string& what) {
    const auto value = ParseNumber(word);
    if (!value) throw MezorinError(what + ": the contour interval '" + word + "' is not a number");
    // NaN cannot arrive here, as ParseNumber has refused it; this turns away zero and negative
    // values.
    if (!(*value > 0)) throw MezorinError(what + ": the contour interval must be above 0, not " + word);
    return *value;
}

HeightsRequest ParseHeightsRequest(const std::vector<std::string>& words) {
    if (words.size() < 2)
        throw MezorinError("'heights' needs the contour interval and at least one known point: STEP X,Y=H ...");
    HeightsRequest request;
    request.step = ParseContourInterval(words[0], "'heights'");
    // Word 0 was the interval. The points keep the order of the words, and repeated ones are kept.
    for (std::size_t i = 1; i < words.size(); ++i) request.known.push_back(ParseKnownPoint(words[i], "'heights'"));
    return request;
}

}  // namespace mz
