/*
 * Chooses an export writer from a file name's extension or an explicit format and writes the text
 * it returns. The helpers in detail and ExportedLinks prepare shifted vertices, end state names
 * and links without duplicates.
 */
#include "io/export.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "document/progress.h"
#include "io/export_detail.h"
#include "io/export_formats.h"
#include "io/file_names.h"
#include "io/file_util.h"
#include "io/result_files.h"

namespace mz {

namespace detail {

Hbod2D Shifted(Hbod2D p) { return {p.x + kExportShift, p.y + kExportShift}; }

std::vector<Hbod2D> ExportedVertices(const Hcara& line) {
    std::vector<Hbod2D> out;
    // One extra place for the repeated vertex of a one-point line.
    out.reserve(line.points.size() + 1);
    for (const Hbod2D& p : line.points) out.push_back(Shifted(p));
    if (out.size() == 1) out.push_back(out.front());
    return out;
}

std::string EndStateText(std::int32_t state) {
    if (state == FreeEnd) return "free";
    if (state == EdgeEnd) return "edge";
    return std::to_string(state);
}

}  // namespace detail

// A known extension such as .gpkg also gives nothing, since its row has no own format.
std::optional<ExportFormat> ExportFormatOf(const std::string& path) {
    const ExportFormatRow* row = ExportFormatRowFor(path);
    return row != nullptr ? row->own : std::nullopt;
}

// Records 1 and 4 naming each other give (1, 4) once, at k = 1; record 3 naming 1 without being
// named back gives (3, 1). A record naming itself gives nothing, and a partner beyond the records
// throws from at().
std::vector<std::pair<std::int32_t, std::int32_t>> ExportedLinks(const ConnectionTable& table) {
    std::vector<std::pair<std::int32_t, std::int32_t>> links;
    for (std::int32_t k = 0; k < table.connectionCount; ++k) {
        const std::int32_t p = table.records.at(static_cast<std::size_t>(k)).partner;
        if (p < 0) continue;
        const bool linksBack = table.records.at(static_cast<std::size_t>(p)).partner == k;
        if (p > k || !linksBack) links.emplace_back(k, p);
    }
    return links;
}

void ExportResult(const std::string& path, const ExportContent& content) {
    const std::optional<ExportFormat> format = ExportFormatOf(path);
    if (!format)
        throw MezorinError(Message(MZ_TEXT("Message", "cannot export to %1: the name must end in %2 or %3"),
                                   Quoted(path), ExportExtensionsAndLast(false).first,
                                   ExportExtensionsAndLast(false).second));
    ExportResult(path, *format, content);
}

// The text is complete before WriteFileAtomically is called, so an exception while building it
// leaves an existing file alone.
void ExportResult(const std::string& path, ExportFormat format, const ExportContent& content) {
    switch (format) {
        case ExportFormat::Svg: WriteFileAtomically(path, SvgText(content)); break;
        case ExportFormat::Dxf: WriteFileAtomically(path, DxfText(content)); break;
        case ExportFormat::GeoJson: WriteFileAtomically(path, GeoJsonText(content)); break;
    }
}

}  // namespace mz
