// A made-up colour sheet for the window's tests: brown contours 3 px wide,
// with an antialiased edge row each side (60 % brown, so stroke), on a green
// tint, crossed by a blue stream 3 px wide.
#pragma once

#include <QImage>

namespace mz::test {

inline constexpr QRgb kSheetTint = 0xffd4e8c0;
inline constexpr QRgb kSheetBrown = 0xff8b4513;
inline constexpr QRgb kSheetBlue = 0xff1e5ad2;
inline constexpr int kSheetWidth = 140;
inline constexpr int kSheetHeight = 105;
// The rows where the brown lines start, their columns, and the blue's first column.
inline constexpr int kBrownRows[] = {20, 60};
inline constexpr int kBrownFrom = 5;
inline constexpr int kBrownTo = 135;
inline constexpr int kBlueColumn = 90;

inline QImage ColourSheet() {
    QImage sheet(kSheetWidth, kSheetHeight, QImage::Format_RGB32);
    sheet.fill(kSheetTint);
    auto edge = [](int ink, int ground) { return (6 * ink + 4 * ground + 5) / 10; };
    const QRgb soft = qRgb(edge(qRed(kSheetBrown), qRed(kSheetTint)), edge(qGreen(kSheetBrown), qGreen(kSheetTint)),
                           edge(qBlue(kSheetBrown), qBlue(kSheetTint)));
    for (const int y0 : kBrownRows)
        for (int x = kBrownFrom; x < kBrownTo; ++x) {
            sheet.setPixel(x, y0 - 1, soft);
            for (int y = y0; y < y0 + 3; ++y) sheet.setPixel(x, y, kSheetBrown);
            sheet.setPixel(x, y0 + 3, soft);
        }
    for (int y = 0; y < kSheetHeight; ++y)
        for (int x = kBlueColumn; x < kBlueColumn + 3; ++x) sheet.setPixel(x, y, kSheetBlue);
    return sheet;
}

}  // namespace mz::test
