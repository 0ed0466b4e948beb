// Reads an SVG or DXF export back through tests/support/read_export.py (XML
// parser, ezdxf) and returns the geometry it found. Needs the macros
// MEZORIN_PYTHON3 and MEZORIN_READ_EXPORT.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace mz::test {

struct ExportReading {
    int status = -1;
    nlohmann::json json;
    std::string raw;  // the reader's output, for failure messages
};

inline ExportReading ReadExportBack(const std::string& path) {
    ExportReading r;
    const std::string command =
        std::string("'") + MEZORIN_PYTHON3 + "' '" + MEZORIN_READ_EXPORT + "' '" + path + "' 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return r;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.raw.append(buffer, n);
    r.status = ::pclose(pipe);
    if (r.status == 0) r.json = nlohmann::json::parse(r.raw, nullptr, false);
    return r;
}

// Points as the reader reports them: [[x, y], ...].
inline nlohmann::json PointsJson(const std::vector<std::pair<int, int>>& points) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& [x, y] : points) out.push_back({x, y});
    return out;
}

}  // namespace mz::test
