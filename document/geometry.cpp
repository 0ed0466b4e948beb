/*
 * Builds up lines and the map piece by piece and writes them as tab-separated text. Adding a point
 * or a line also raises its count, and reading and writing go by these counts, so they must stay
 * in step with the vectors.
 */
#include "document/geometry.h"

#include <ostream>
#include <stdexcept>
#include <string>

#include "document/progress.h"

namespace mz {

namespace {
constexpr char kEol[] = "\r\n";
}

void Hcara::addPoint(std::int32_t x, std::int32_t y) {
    if (pointCount > 0 && points.back().x == x && points.back().y == y) return;
    points.push_back({x, y});
    if (x < minX) minX = x;
    if (x > maxX) maxX = x;
    if (y < minY) minY = y;
    if (y > maxY) maxY = y;
    ++pointCount;
}

Hcara& Hmapa::addLine() {
    lines.emplace_back();
    ++lineCount;
    // The next addLine may move the lines in memory, so this reference holds only until then.
    return lines.back();
}

const Hcara& Hmapa::line(std::int32_t i, MessageSink& messages) const {
    if (i < 0 || i >= lineCount) {
        messages.showMessage("chyba 201");
        throw std::out_of_range("line index " + std::to_string(i) + " out of range (" + std::to_string(lineCount) +
                                " lines)");
    }
    return lines[static_cast<std::size_t>(i)];
}

std::ostream& operator<<(std::ostream& os, Hbod2D p) { return os << p.x << '\t' << p.y; }

std::ostream& operator<<(std::ostream& os, const Hcara& line) {
    os << '\t' << line.pointCount << '\t' << (line.flag ? 1 : 0) << '\t' << line.tag << kEol;
    // The tab after each point also ends the row; the map's operator adds the line break.
    for (const Hbod2D& p : line.points) os << p << '\t';
    return os;
}

std::ostream& operator<<(std::ostream& os, const Hmapa& map) {
    os << map.height << '\t' << map.width << kEol;
    for (std::int32_t n = 0; n < map.lineCount; ++n) os << n << map.lines[static_cast<std::size_t>(n)] << kEol;
    return os;
}

}  // namespace mz
