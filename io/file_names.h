// The parts of a file's name: its extension and what comes before it. One
// rule for the whole program: the extension is the name's last dot and what
// follows it (".car" of "map.v2.car", and of a name that is only ".car"); a
// name without a dot has none. Folders in the path do not count.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mz {

// The extension of the name in `path`, as written (".CAR"), or "".
std::string_view ExtensionOf(std::string_view path);

// The extension in lower case (".car"), or "".
std::string LowerExtensionOf(std::string_view path);

// Whether the name's extension is `extension` (".car"; given in lower case)
// in any case.
bool HasExtension(std::string_view path, std::string_view extension);

// `name` with its ASCII letters in lower case: names compared in any case
// (a file's stem against the names beside it).
std::string Lowered(std::string_view name);

// `path` without the extension of its name ("maps/a.car" -> "maps/a").
std::string_view WithoutExtension(std::string_view path);

// The files beside `path` that an image library may read with it: the names
// in its folder that begin with its stem and a dot, in any case (NAME.tfw,
// NAME.EXT.aux.xml, NAME.prj), but its own, as paths. `complete` is false
// when the folder could not be read to its end.
std::vector<std::string> NamesBeside(const std::string& path, bool& complete);

}  // namespace mz
