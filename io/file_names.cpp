#include "io/file_names.h"

#include <cctype>

namespace mz {

std::string_view ExtensionOf(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return path.substr(dot);
}

std::string LowerExtensionOf(std::string_view path) {
    std::string extension(ExtensionOf(path));
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

bool HasExtension(std::string_view path, std::string_view extension) { return LowerExtensionOf(path) == extension; }

std::string_view WithoutExtension(std::string_view path) {
    return path.substr(0, path.size() - ExtensionOf(path).size());
}

}  // namespace mz
