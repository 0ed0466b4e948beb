// Points ("bod": Hbod2D, Hbod3D), traced lines ("čára": Hcara) and the map ("mapa": Hmapa).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

namespace mz {

class MessageSink;

// End codes shared by the line end states and the connection records.
inline constexpr std::int32_t FreeEnd = -1;  // end inside the picture that needs a partner
inline constexpr std::int32_t EdgeEnd = -3;  // end leading out of the picture; needs none

struct Hbod2D {
    std::int32_t x = 0;  // a point of the raster ("bod"): its column
    std::int32_t y = 0;  // row, growing downward
    friend bool operator==(const Hbod2D&, const Hbod2D&) = default;
};

struct Hbod3D {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
};

// A line ("čára"): one traced polyline with its end directions and states, a record of .car.
struct Hcara {
    std::int32_t tag = -1;
    bool flag = false;
    std::int32_t pointCount = 0;  // always points.size()
    std::uint32_t reserved1 = 0;
    std::uint32_t reserved2 = 0;
    float startAngle = 0.0f;  // radians, direction leaving the first point outward
    float endAngle = 0.0f;    // radians, direction leaving the last point outward
    std::int32_t startState = FreeEnd;
    std::int32_t endState = FreeEnd;
    std::int32_t minX = 999999;
    std::int32_t minY = 999999;
    std::int32_t maxX = 0;
    std::int32_t maxY = 0;
    std::vector<Hbod2D> points;

    // Appends a vertex unless it equals the last one; keeps the bounding box.
    void addPoint(std::int32_t x, std::int32_t y);
    // Vertex i, or (0, 0) for an index outside 0 .. pointCount-1.
    Hbod2D point(std::int32_t i) const {
        if (i < 0 || i >= pointCount) return {};
        return points[static_cast<std::size_t>(i)];
    }
};

// The map ("mapa"), the document: every traced line and the raster size, the whole .car file.
struct Hmapa {
    std::vector<Hcara> lines;
    std::vector<Hbod3D> points3D;  // never filled
    std::int32_t lineCount = 0;    // always lines.size()
    std::int32_t reserved = 0;
    std::int32_t height = 0;
    std::int32_t width = 0;

    // Appends a new empty line and returns it (the current line).
    Hcara& addLine();
    // Line i. An index not below lineCount shows "chyba 201" through `messages`
    // and then throws std::out_of_range.
    const Hcara& line(std::int32_t i, MessageSink& messages) const;
};

// Line file body: the size line, then a header line and a points line per line.
// Every text line ends with CR LF.
std::ostream& operator<<(std::ostream& os, Hbod2D p);
std::ostream& operator<<(std::ostream& os, const Hcara& line);
std::ostream& operator<<(std::ostream& os, const Hmapa& map);

}  // namespace mz
