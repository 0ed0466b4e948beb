// SVG export. The view box starts half a pixel before the raster, so pixel
// (x, y) covers [x - 0.5, x + 0.5] x [y - 0.5, y + 0.5] and integer coordinates
// are pixel centres, the same coordinates as the DXF and GeoJSON exports.
#include <string>

#include "io/export.h"
#include "io/export_detail.h"

namespace mz {

namespace {

// Turns each three bytes into four digits of six bits, highest bits first, and pads the last group
// with '=' to keep the length a multiple of four. Empty input gives an empty string.
std::string Base64(const std::string& bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters, the exact final
    // length.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Without the unsigned casts a byte above 127 could be sign-extended over the bits of its
        // neighbours.
        const std::uint32_t v = (static_cast<std::uint8_t>(bytes[i]) << 16) |
                                (static_cast<std::uint8_t>(bytes[i + 1]) << 8) |
                                static_cast<std::uint8_t>(bytes[i + 2]);
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two bytes are left, placed as in a full group with zero bits below them. "Ma"
        // (0x4D, 0x61) gives v = 0x4D6100, digits 19, 22 and 4, hence "TWE=".
        std::uint32_t v = static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i])) << 16;
        if (rest == 2) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i + 1])) << 8;
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += rest == 2 ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

void AppendPoint(std::string& out, Hbod2D p) {
    out += std::to_string(p.x);
    out += ',';
    out += std::to_string(p.y);
}

}  // namespace

// Builds the whole document in memory. SVG paints in document order, so the raster lies under the
// lines, the numbers over them and the connections on top. Only numbers and Base64 text are
// inserted, so nothing needs XML escaping.
std::string SvgText(const ExportContent& content) {
    const Hmapa& map = content.map;
    const std::string w = std::to_string(map.width);
    const std::string h = std::to_string(map.height);
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\"";
    // The size equals that of the view box, so one unit is one pixel: with w = 100 the box runs
    // from -0.5 to 99.5 and holds the centres 0 to 99.
    out += " width=\"" + w + "\" height=\"" + h + "\" viewBox=\"-0.5 -0.5 " + w + " " + h + "\">\n";
    out += "<title>Mezorin: " + std::to_string(map.lineCount) + " lines</title>\n";
    if (!content.rasterPng.empty()) {
        // The image fills the view box exactly; with its aspect ratio preserved, a PNG of other
        // proportions would be fitted inside and no longer lie under the lines.
        out +=
            "<image id=\"raster\" x=\"-0.5\" y=\"-0.5\" width=\"" + w + "\" height=\"" + h +
            "\" preserveAspectRatio=\"none\" style=\"image-rendering:pixelated\" xlink:href=\"data:image/png;base64,";
        out += Base64(content.rasterPng);
        out += "\"/>\n";
    }

    // Lines: each a polyline and its number, whose top-left corner sits on the
    // line's second vertex (its first when it has only one), as in the view.
    out += "<g id=\"lines\" fill=\"none\" stroke=\"#ff0000\" stroke-width=\"1\">\n";
    for (std::int32_t n = 0; n < map.lineCount; ++n) {
        const std::vector<Hbod2D> vertices = detail::ExportedVertices(map.lines[static_cast<std::size_t>(n)]);
        // A skipped line leaves a gap in the ids: n stays the line's index in the map, as in the
        // GeoJSON export's "line".
        if (vertices.empty()) continue;
        out += "<polyline id=\"line-" + std::to_string(n) + "\" points=\"";
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            if (i > 0) out += ' ';
            AppendPoint(out, vertices[i]);
        }
        out += "\"/>\n";
    }
    out += "</g>\n";
    out +=
        "<g id=\"labels\" fill=\"#ff0000\" stroke=\"none\" font-family=\"DejaVu Sans, sans-serif\" "
        "font-size=\"13.333\" dominant-baseline=\"hanging\">\n";
    for (std::int32_t n = 0; n < map.lineCount; ++n) {
        const std::vector<Hbod2D> vertices = detail::ExportedVertices(map.lines[static_cast<std::size_t>(n)]);
        if (vertices.empty()) continue;
        const Hbod2D at = vertices[1];
        out += "<text x=\"" + std::to_string(at.x) + "\" y=\"" + std::to_string(at.y) + "\">" + std::to_string(n) +
               "</text>\n";
    }
    out += "</g>\n";

    out += "<g id=\"connections\" fill=\"none\" stroke=\"#00ffff\" stroke-width=\"1\">\n";
    // k and p index connection records, one per line end, not lines.
    for (const auto& [k, p] : ExportedLinks(content.connections)) {
        const Hbod2D a = detail::Shifted(content.connections[k].endPoint);
        const Hbod2D b = detail::Shifted(content.connections[p].endPoint);
        out += "<line x1=\"" + std::to_string(a.x) + "\" y1=\"" + std::to_string(a.y) + "\" x2=\"" +
               std::to_string(b.x) + "\" y2=\"" + std::to_string(b.y) + "\"/>\n";
    }
    out += "</g>\n</svg>\n";
    return out;
}

}  // namespace mz
