#include "document/georeference.h"

#include <cmath>
#include <limits>

namespace mz {

std::optional<Message> WhyUnusableTransform(const std::array<double, 6>& t, std::int32_t width, std::int32_t height) {
    auto beyondRange = [] {
        return Message(MZ_TEXT("Message", "its transform puts the raster's corners beyond the range of numbers"));
    };
    auto noArea = [] {
        return Message(MZ_TEXT("Message",
                               "its transform puts every pixel on one line or one point (pixels of no area), "
                               "so map coordinates cannot be turned back into pixels"));
    };
    for (const double c : t)
        if (!std::isfinite(c))
            return Message(MZ_TEXT("Message", "a coefficient of its transform is not a finite number"));
    const double det = t[1] * t[5] - t[2] * t[4];
    if (!std::isfinite(det)) return beyondRange();
    // The inverse's coefficients are t[k] / det: all finite.
    bool finite = det != 0;
    for (const double c : {t[5] / det, t[2] / det, t[1] / det, t[4] / det}) finite = finite && std::isfinite(c);
    if (!finite) return noArea();
    // The raster's corners to map coordinates and back to pixels.
    const double eps = std::numeric_limits<double>::epsilon();
    const double w = width, h = height;
    for (const double col : {0.0, w})
        for (const double row : {0.0, h}) {
            const double x = t[0] + col * t[1] + row * t[2];
            const double y = t[3] + col * t[4] + row * t[5];
            if (!std::isfinite(x) || !std::isfinite(y)) return beyondRange();
            const double dx = x - t[0], dy = y - t[3];
            if (!std::isfinite((t[5] * dx - t[2] * dy) / det) || !std::isfinite((t[1] * dy - t[4] * dx) / det))
                return beyondRange();
            // How far rounding can take a point of the raster turned back into
            // pixels (largest at a corner, as |dx| and |dy| are): beyond a
            // thousandth of a pixel, as with pixels a hundred orders of
            // magnitude longer than wide, the pixels are as good as of no area.
            const double errorX = eps * (std::abs(t[5] * dx) + std::abs(t[2] * dy)) / std::abs(det);
            const double errorY = eps * (std::abs(t[1] * dy) + std::abs(t[4] * dx)) / std::abs(det);
            if (!(errorX <= 1e-3 && errorY <= 1e-3)) return noArea();
        }
    return std::nullopt;
}

}  // namespace mz
