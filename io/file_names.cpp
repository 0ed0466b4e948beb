/*
 * Cuts a path's name at its last dot and lists the files in a folder that share a stem.
 * ExtensionOf makes the cut for the other extension functions, so they agree on it; NamesBeside
 * takes its stem from std::filesystem and compares it through Lowered. The returned string views
 * point into the caller's path, which must outlive them.
 */
#include "io/file_names.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace mz {

std::string_view ExtensionOf(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return path.substr(dot);
}

std::string Lowered(std::string_view name) {
    std::string text(name);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string LowerExtensionOf(std::string_view path) { return Lowered(ExtensionOf(path)); }

bool HasExtension(std::string_view path, std::string_view extension) { return LowerExtensionOf(path) == extension; }

std::string_view WithoutExtension(std::string_view path) {
    return path.substr(0, path.size() - ExtensionOf(path).size());
}

std::vector<std::string> NamesBeside(const std::string& path, bool& complete) {
    std::vector<std::string> names;
    const std::filesystem::path file(path);
    const std::string own = file.filename().string();
    // The dot ends the stem: for map.car, "map." matches MAP.tfw but not map2.tfw.
    const std::string stem = Lowered(file.stem().string()) + ".";
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name != own && Lowered(name).rfind(stem, 0) == 0) names.push_back(it->path().string());
    }
    // An error in opening the folder or in a step ends the loop; names found until then are still
    // returned.
    complete = !ec;
    return names;
}

}  // namespace mz
