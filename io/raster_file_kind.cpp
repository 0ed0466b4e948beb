/*
 * Tells the kind of an image file from its first bytes. RasterFileKindOf settles a ".bis" name by
 * its extension and otherwise reads the head of the file for RasterFileKindOfBytes, which compares
 * it with one signature after another. Selection doubles as the answer for whatever is not
 * recognised, so it does not prove that the file is a valid selection file.
 */
#include "io/raster_file_kind.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "io/file_names.h"

namespace mz {

namespace {

// Spelled out so that the answer does not depend on the locale, as that of std::isspace does.
bool IsPnmSpace(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// Each test checks n before it looks at the bytes, so a short or empty input falls through to
// Selection.
RasterFileKind RasterFileKindOfBytes(const std::uint8_t* d, std::size_t n) {
    static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n >= 8 && std::memcmp(d, kPng, 8) == 0) return RasterFileKind::Png;
    if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return RasterFileKind::Jpeg;
    // Classic TIFF (42) and BigTIFF (43), in either byte order.
    if (n >= 4 && d[0] == 'I' && d[1] == 'I' && (d[2] == 42 || d[2] == 43) && d[3] == 0) return RasterFileKind::Tiff;
    if (n >= 4 && d[0] == 'M' && d[1] == 'M' && d[2] == 0 && (d[3] == 42 || d[3] == 43)) return RasterFileKind::Tiff;
    if (n >= 2 && d[0] == 'B' && d[1] == 'M') return RasterFileKind::Bmp;
    // P1 to P6 followed by white space, as every Netpbm file begins.
    if (n >= 3 && d[0] == 'P' && d[1] >= '1' && d[1] <= '6' && IsPnmSpace(d[2])) return RasterFileKind::Pnm;
    if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0)) return RasterFileKind::Gif;
    // Bytes 4 to 7 hold the RIFF chunk size, which varies from file to file, and are not compared.
    if (n >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WEBP", 4) == 0) return RasterFileKind::WebP;
    // The JP2 signature box, or a bare JPEG 2000 codestream (SOC, then SIZ).
    static constexpr std::uint8_t kJp2[12] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    if (n >= 12 && std::memcmp(d, kJp2, 12) == 0) return RasterFileKind::Jpeg2000;
    if (n >= 4 && d[0] == 0xFF && d[1] == 0x4F && d[2] == 0xFF && d[3] == 0x51) return RasterFileKind::Jpeg2000;
    // Matches only at the very first byte; an XML declaration or white space before the tag gives
    // Selection.
    if (n >= 11 && std::memcmp(d, "<VRTDataset", 11) == 0) return RasterFileKind::Vrt;
    return RasterFileKind::Selection;
}

RasterFileKind RasterFileKindOf(const std::string& path) {
    // The name must be tested before the contents, since a selection file starts with its height
    // and not with a signature: a little-endian height of 19778 is the bytes 42 4D 00 00, which
    // would pass for "BM".
    if (HasExtension(path, ".bis")) return RasterFileKind::Selection;
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    // No error is raised here for a file that cannot be opened.
    if (!file) return RasterFileKind::Selection;
    std::uint8_t head[kRasterSignatureBytes];
    const std::size_t got = std::fread(head, 1, sizeof head, file.get());
    return RasterFileKindOfBytes(head, got);
}

std::string_view RasterFileKindName(RasterFileKind kind) {
    switch (kind) {
        case RasterFileKind::Selection: return "bis";
        case RasterFileKind::Png: return "png";
        case RasterFileKind::Jpeg: return "jpeg";
        case RasterFileKind::Tiff: return "tiff";
        case RasterFileKind::Bmp: return "bmp";
        case RasterFileKind::Pnm: return "pnm";
        case RasterFileKind::Gif: return "gif";
        case RasterFileKind::WebP: return "webp";
        case RasterFileKind::Jpeg2000: return "jp2";
        case RasterFileKind::Vrt: return "vrt";
    }
    // Reached only by a value outside the enumerators above.
    return "?";
}

}  // namespace mz
