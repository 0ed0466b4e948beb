#include "document/georeference.h"

#include <cmath>

namespace mz {

std::optional<Message> WhyUnusableTransform(const std::array<double, 6>& t, std::int32_t width, std::int32_t height) {
    for (const double c : t)
        if (!std::isfinite(c))
            return Message(MZ_TEXT("Message", "a coefficient of its transform is not a finite number"));
    const double det = t[1] * t[5] - t[2] * t[4];
    // The inverse's coefficients are t[k] / det: all finite, and not all zero.
    const double inverse[] = {t[5] / det, t[2] / det, t[1] / det, t[4] / det};
    bool finite = std::isfinite(det) && det != 0;
    for (const double c : inverse) finite = finite && std::isfinite(c);
    if (!finite)
        return Message(MZ_TEXT("Message",
                               "its transform puts every pixel on one line or one point (pixels of no area), "
                               "so map coordinates cannot be turned back into pixels"));
    // The raster's corners, and the map origin taken back to pixels.
    const double w = width, h = height;
    for (const double col : {0.0, w})
        for (const double row : {0.0, h}) {
            const double x = t[0] + col * t[1] + row * t[2];
            const double y = t[3] + col * t[4] + row * t[5];
            if (!std::isfinite(x) || !std::isfinite(y))
                return Message(
                    MZ_TEXT("Message", "its transform puts the raster's corners beyond the range of numbers"));
            const double dx = x - t[0], dy = y - t[3];
            if (!std::isfinite((t[5] * dx - t[2] * dy) / det) || !std::isfinite((t[1] * dy - t[4] * dx) / det))
                return Message(
                    MZ_TEXT("Message", "its transform puts the raster's corners beyond the range of numbers"));
        }
    return std::nullopt;
}

}  // namespace mz
