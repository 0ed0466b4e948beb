#include "io/selection_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>

#include "io/file_util.h"
#include "io/result_files.h"

namespace mz {

namespace {

constexpr std::int64_t kHeaderSize = 8;
// Rows unpacked together: the block is read row-major and the grid written
// column-major, so a band of rows keeps both sides in cache.
constexpr std::int32_t kBandRows = 64;

std::int32_t ReadInt32LE(const std::uint8_t* p) {
    const std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                            (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return static_cast<std::int32_t>(v);
}

void WriteInt32LE(std::string& out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

struct Header {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int64_t blockSize = 0;
};

Header CheckHeader(const std::uint8_t* bytes, const std::string& name) {
    Header h;
    h.height = ReadInt32LE(bytes);
    h.width = ReadInt32LE(bytes + 4);
    if (h.height < 0 || h.width < 0)
        throw MezorinError(Quoted(name) + " is not a valid selection file: negative raster size " +
                           std::to_string(h.width) + " x " + std::to_string(h.height));
    h.blockSize = SelectionBlockSize(h.width, h.height);
    if (h.blockSize < 0)
        throw MezorinError(Quoted(name) + " is not a valid selection file: a raster of " + std::to_string(h.width) +
                           " x " + std::to_string(h.height) + " pixels exceeds the limit of 2147483647 pixels");
    return h;
}

[[noreturn]] void ThrowTruncated(const std::string& name, const Header& h, std::int64_t have) {
    throw MezorinError(Quoted(name) + " is truncated: a raster of " + std::to_string(h.width) + " x " +
                       std::to_string(h.height) + " pixels needs " + std::to_string(kHeaderSize + h.blockSize) +
                       " bytes, the file has " + std::to_string(have));
}

// Fills `grid` from the bit block, one progress step per row.
void Unpack(const std::uint8_t* block, PixelGrid& grid, Progress& progress) {
    const std::int32_t width = grid.width();
    const std::int32_t height = grid.height();
    progress.setPosition(0);
    progress.setMax(height);
    if (width == 0) {
        progress.setPosition(height);
        return;
    }
    for (std::int32_t y0 = 0; y0 < height; y0 += kBandRows) {
        const std::int32_t y1 = std::min(height, y0 + kBandRows);
        // One step per row; the maximum is the height, so the steps never wrap
        // and the band's rows can be counted at once.
        progress.setPosition(y1);
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* column = grid[x];
            std::size_t k = static_cast<std::size_t>(y0) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
            for (std::int32_t y = y0; y < y1; ++y, k += static_cast<std::size_t>(width))
                column[y] = static_cast<std::uint8_t>((block[k >> 3] >> (k & 7)) & 1u);
        }
    }
}

}  // namespace

std::int64_t SelectionBlockSize(std::int32_t width, std::int32_t height) {
    if (width < 0 || height < 0) return -1;
    const std::int64_t bits = static_cast<std::int64_t>(width) * static_cast<std::int64_t>(height);
    if (bits > std::numeric_limits<std::int32_t>::max()) return -1;
    return bits / 8 + 1;
}

void ReadSelectionBytes(const std::uint8_t* data, std::size_t size, const std::string& name, Session& session,
                        Progress& progress) {
    if (size < static_cast<std::size_t>(kHeaderSize))
        throw MezorinError(Quoted(name) + " is too short for a selection file: " + std::to_string(size) +
                           " bytes, the header alone needs 8");
    const Header h = CheckHeader(data, name);
    const auto have = static_cast<std::int64_t>(size) - kHeaderSize;
    if (have < h.blockSize) ThrowTruncated(name, h, static_cast<std::int64_t>(size));
    PixelGrid grid(h.width, h.height);
    Unpack(data + kHeaderSize, grid, progress);
    InstallRaster(std::move(grid), session);
}

void ReadSelectionFile(const std::string& path, Session& session, Progress& progress) {
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        const int err = errno;
        throw MezorinError("cannot open " + Quoted(path) + ": " + ErrnoText(err));
    }
    struct stat st {};
    if (::fstat(::fileno(file.get()), &st) != 0) st.st_mode = 0;
    if (S_ISDIR(st.st_mode))
        throw MezorinError("cannot open " + Quoted(path) + ": it is a folder");

    std::uint8_t headerBytes[kHeaderSize];
    const std::size_t got = std::fread(headerBytes, 1, sizeof headerBytes, file.get());
    if (std::ferror(file.get())) {
        const int err = errno;
        throw MezorinError("cannot read " + Quoted(path) + ": " + ErrnoText(err));
    }
    if (got < sizeof headerBytes)
        throw MezorinError(Quoted(path) + " is too short for a selection file: " + std::to_string(got) +
                           " bytes, the header alone needs 8");
    const Header h = CheckHeader(headerBytes, path);
    // A short regular file is refused before memory for its raster is taken.
    if (S_ISREG(st.st_mode) && st.st_size < kHeaderSize + h.blockSize)
        ThrowTruncated(path, h, static_cast<std::int64_t>(st.st_size));

    // Everything is allocated and read before the session is touched.
    const auto blockSize = static_cast<std::size_t>(h.blockSize);
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[blockSize]);
    if (!block)
        throw MezorinError("not enough memory to read " + Quoted(path) + " (" + std::to_string(h.width) + " x " +
                           std::to_string(h.height) + " pixels)");
    PixelGrid grid(h.width, h.height);
    const std::size_t read = std::fread(block.get(), 1, blockSize, file.get());
    if (read < blockSize) {
        if (std::ferror(file.get())) {
            const int err = errno;
            throw MezorinError("cannot read " + Quoted(path) + ": " + ErrnoText(err));
        }
        ThrowTruncated(path, h, kHeaderSize + static_cast<std::int64_t>(read));
    }
    file.reset();

    Unpack(block.get(), grid, progress);
    InstallRaster(std::move(grid), session);
}

void WriteSelectionFile(const std::string& path, const PixelGrid& pixels) {
    const std::int32_t width = pixels.width();
    const std::int32_t height = pixels.height();
    const std::int64_t blockSize = SelectionBlockSize(width, height);
    if (blockSize < 0) throw MezorinError("cannot write " + Quoted(path) + ": the raster is too large");
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(kHeaderSize + blockSize));
    WriteInt32LE(bytes, height);
    WriteInt32LE(bytes, width);
    bytes.resize(static_cast<std::size_t>(kHeaderSize + blockSize), '\0');
    auto* block = reinterpret_cast<std::uint8_t*>(bytes.data() + kHeaderSize);
    for (std::int32_t y0 = 0; y0 < height; y0 += kBandRows) {
        const std::int32_t y1 = std::min(height, y0 + kBandRows);
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint8_t* column = pixels[x];
            std::size_t k = static_cast<std::size_t>(y0) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
            for (std::int32_t y = y0; y < y1; ++y, k += static_cast<std::size_t>(width))
                if (column[y] != 0) block[k >> 3] = static_cast<std::uint8_t>(block[k >> 3] | (1u << (k & 7)));
        }
    }
    WriteFileAtomically(path, bytes);
}

}  // namespace mz
