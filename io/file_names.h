// The parts of a file's name: its extension and what comes before it. One
// rule for the whole program: the extension is the name's last dot and what
// follows it (".car" of "map.v2.car", and of a name that is only ".car"); a
// name without a dot has none. Folders in the path do not count.
#pragma once

#include <string>
#include <string_view>

namespace mz {

// The extension of the name in `path`, as written (".CAR"), or "".
std::string_view ExtensionOf(std::string_view path);

// The extension in lower case (".car"), or "".
std::string LowerExtensionOf(std::string_view path);

// Whether the name's extension is `extension` (".car"; given in lower case)
// in any case.
bool HasExtension(std::string_view path, std::string_view extension);

// `path` without the extension of its name ("maps/a.car" -> "maps/a").
std::string_view WithoutExtension(std::string_view path);

}  // namespace mz
