// Which reader a file given to "Otevřít" goes to. Selection files have no
// signature, so the choice is made like this:
//  - a name ending in ".bis" (any case) is always a selection file;
//  - any other file is an image when its first bytes carry the signature of
//    one of the image types below, and a selection file otherwise.
// The signatures are checked here rather than by asking every installed image
// plugin, because some image types (TGA, WBMP, ICO) accept almost any bytes and
// would claim selection files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mz {

enum class RasterFileKind { Selection, Png, Jpeg, Tiff, Bmp, Pnm, Gif, WebP, Jpeg2000, Vrt };

// The most first bytes of a file that RasterFileKindOfBytes looks at.
inline constexpr std::size_t kRasterSignatureBytes = 16;

// The kind told by the first bytes of a file (at most kRasterSignatureBytes);
// Selection when no image signature matches.
RasterFileKind RasterFileKindOfBytes(const std::uint8_t* data, std::size_t size);

// The kind of the file at `path` by the rule above. A file that cannot be read
// counts as a selection file, so that the selection reader reports the problem.
RasterFileKind RasterFileKindOf(const std::string& path);

// The image type's short name as image readers know it ("png", "jpeg", "tiff",
// "bmp", "pbm"/"pgm"/"ppm" are all "pnm" here, "gif", "webp", "jp2", "vrt"),
// or "bis".
std::string_view RasterFileKindName(RasterFileKind kind);

}  // namespace mz
