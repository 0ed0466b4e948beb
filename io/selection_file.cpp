#include "io/selection_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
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
// The block is read and unpacked a piece at a time, never held whole: at most
// this many bits per piece (a band of rows, or part of one very long row).
// A piece of 2^23 bits (1 MiB) holds 64 rows of rasters up to 131072 pixels
// wide, so that each column is written a cache line at a time.
constexpr std::int64_t kChunkBits = std::int64_t{1} << 23;
// Bytes readable past the last byte a piece needs: the unpacker loads 8 bytes
// at a time.
constexpr std::size_t kSlack = 16;

std::int32_t ReadInt32LE(const std::uint8_t* p) {
    const std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                            (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return static_cast<std::int32_t>(v);
}

void WriteInt32LE(std::string& out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint64_t LoadLE64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

// Transposes the 8 x 8 bit matrix whose byte r is row r (bit c of it column c):
// afterwards byte c holds column c, bit r of it row r.
std::uint64_t Transpose8x8(std::uint64_t m) {
    m = (m & 0xAA55AA55AA55AA55ull) | ((m & 0x00AA00AA00AA00AAull) << 7) | ((m >> 7) & 0x00AA00AA00AA00AAull);
    m = (m & 0xCCCC3333CCCC3333ull) | ((m & 0x0000CCCC0000CCCCull) << 14) | ((m >> 14) & 0x0000CCCC0000CCCCull);
    m = (m & 0xF0F0F0F00F0F0F0Full) | ((m & 0x00000000F0F0F0F0ull) << 28) | ((m >> 28) & 0x00000000F0F0F0F0ull);
    return m;
}

// Transposes the 64 x 64 bit matrix whose word r is row r (bit c of it column
// c): afterwards word c holds column c, bit r of it row r. Each step swaps the
// off-diagonal blocks of every block twice its size.
void Transpose64x64(std::uint64_t* a) {
    std::uint64_t m = 0x00000000FFFFFFFFull;
    for (int j = 32; j != 0; j >>= 1, m ^= m << j)
        for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
            const std::uint64_t t = ((a[k] >> j) ^ a[k | j]) & m;
            a[k] ^= t << j;
            a[k | j] ^= t;
        }
}

// The 64 bits of the block from bit index k (k >= 0) on, in block order.
std::uint64_t Load64Bits(const std::uint8_t* bits, std::int64_t k) {
    const std::uint8_t* p = bits + (k >> 3);
    const auto s = static_cast<unsigned>(k & 7);
    const std::uint64_t v = LoadLE64(p) >> s;
    return s == 0 ? v : v | (static_cast<std::uint64_t>(p[8]) << (64 - s));
}

// Unpacks the pixels of rows y0 .. y1 - 1 and columns x0 .. x1 - 1 into the
// grid. A band of 64 rows that fills a word of every column goes through
// 64 x 64 bit-matrix transposes, which give 64 columns a whole word each. `bits` holds the block from bit index `first`
// (a multiple of 8) on, with kSlack readable bytes past the last one needed. Blocks of 8 columns by up to 8 rows go
// through one bit-matrix transpose, which gives each of the 8 columns its rows as one byte; the columns left over at
// the right go pixel by pixel.
void UnpackRect(const std::uint8_t* bits, std::int64_t first, PixelGrid& grid, std::int32_t y0, std::int32_t y1,
                std::int32_t x0, std::int32_t x1) {
    const std::int64_t width = grid.width();
    auto bit = [&](std::int32_t x, std::int32_t y) {
        const std::int64_t k = static_cast<std::int64_t>(y) * width + x - first;
        return static_cast<std::uint8_t>((bits[k >> 3] >> (k & 7)) & 1u);
    };
    std::int32_t x = x0;
    if (grid.bitsPerColumn() == 1) {
        // One row with packed columns: the block's bits are the grid's.
        for (; x1 - x >= 64; x += 64)
            PutColumnBits(grid.words(), grid.bitIndex(x, 0), Load64Bits(bits, static_cast<std::int64_t>(x) - first),
                          64);
    }
    if (y1 - y0 == 64 && (y0 & 63) == 0) {
        std::uint64_t m[64];
        for (; x1 - x >= 64; x += 64) {
            std::int64_t k = static_cast<std::int64_t>(y0) * width + x - first;
            for (int r = 0; r < 64; ++r, k += width) m[r] = Load64Bits(bits, k);
            Transpose64x64(m);
            for (int c = 0; c < 64; ++c) grid[x + c].put(y0, m[c], 64);
        }
    }
    for (; x1 - x >= 8; x += 8) {
        for (std::int32_t y = y0; y < y1; y += 8) {
            const std::int32_t rows = std::min(8, y1 - y);
            std::int64_t k = static_cast<std::int64_t>(y) * width + x - first;
            std::uint64_t m = 0;
            for (int r = 0; r < rows; ++r, k += width) m |= ((LoadLE64(bits + (k >> 3)) >> (k & 7)) & 0xFFu) << (8 * r);
            m = Transpose8x8(m);
            for (int c = 0; c < 8; ++c) grid[x + c].put(y, (m >> (8 * c)) & 0xFFu, rows);
        }
    }
    for (; x < x1; ++x)
        for (std::int32_t y = y0; y < y1; ++y) grid[x][y] = bit(x, y);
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
        throw MezorinError(Message(MZ_TEXT("Message", "%1 is not a valid selection file: negative raster size %2 x %3"),
                                   Quoted(name), h.width, h.height));
    h.blockSize = SelectionBlockSize(h.width, h.height);
    if (h.blockSize < 0)
        throw MezorinError(Message(MZ_TEXT("Message",
                                           "%1 is not a valid selection file: a raster of %2 x %3 pixels "
                                           "exceeds the limit of 2147483647 pixels"),
                                   Quoted(name), h.width, h.height));
    return h;
}

[[noreturn]] void ThrowTruncated(const std::string& name, const Header& h, std::int64_t have) {
    throw MezorinError(
        Message(MZ_TEXT("Message", "%1 is truncated: a raster of %2 x %3 pixels needs %4 bytes, the file has %5"),
                Quoted(name), h.width, h.height, kHeaderSize + h.blockSize, have));
}

// Where the bit block comes from: read(dst, n) delivers up to n further bytes
// of it (fewer only at its end) and throws MezorinError on a read error.
class BlockSource {
public:
    virtual ~BlockSource() = default;
    virtual std::size_t read(std::uint8_t* dst, std::size_t n) = 0;
};

// Fills `grid` from the bit block a piece at a time, one progress step per
// row, and consumes the whole block (the bits and bytes that hold no pixel
// included). A block shorter than the header says is refused.
void UnpackBlock(BlockSource& source, const Header& h, const std::string& name, PixelGrid& grid, Progress& progress) {
    const std::int32_t width = h.width;
    const std::int32_t height = h.height;
    progress.setPosition(0);
    progress.setMax(height);

    std::int64_t consumed = 0;  // bytes of the block taken from the source
    if (width > 0 && height > 0) {
        std::int64_t bandRows = kChunkBits / width;
        if (bandRows >= kBandRows)
            bandRows = kBandRows;
        else if (bandRows >= 8)
            bandRows &= ~std::int64_t{7};
        else if (bandRows < 1)
            bandRows = 1;
        const std::int64_t segment = bandRows == 1 ? std::min<std::int64_t>(width, kChunkBits) : width;

        const std::size_t capacity = static_cast<std::size_t>(kChunkBits / 8) + 1 + kSlack;
        std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[capacity]());
        if (!buffer) throw MezorinError(Message(MZ_TEXT("Message", "not enough memory to read %1"), Quoted(name)));
        std::int64_t bufferFirst = 0;  // block byte held in buffer[0]
        // Makes the block bytes covering bits [from, to) available in the buffer.
        auto load = [&](std::int64_t from, std::int64_t to) {
            const std::int64_t firstByte = from >> 3;
            const std::int64_t endByte = (to + 7) >> 3;
            const std::int64_t keep = consumed - firstByte;  // 0, or the byte shared with the previous piece
            if (keep > 0)
                std::memmove(buffer.get(), buffer.get() + (firstByte - bufferFirst), static_cast<std::size_t>(keep));
            bufferFirst = firstByte;
            const auto want = static_cast<std::size_t>(endByte - consumed);
            const std::size_t got = source.read(buffer.get() + keep, want);
            consumed += static_cast<std::int64_t>(got);
            if (got < want) ThrowTruncated(name, h, kHeaderSize + consumed);
        };

        for (std::int32_t y0 = 0; y0 < height; y0 += static_cast<std::int32_t>(bandRows)) {
            const auto y1 = static_cast<std::int32_t>(std::min<std::int64_t>(height, y0 + bandRows));
            for (std::int64_t xa = 0; xa < width; xa += segment) {
                const std::int64_t xb = std::min<std::int64_t>(width, xa + segment);
                const std::int64_t row0 = static_cast<std::int64_t>(y0) * width;
                const std::int64_t row1 = static_cast<std::int64_t>(y1 - 1) * width;
                load(row0 + xa, row1 + xb);
                UnpackRect(buffer.get(), bufferFirst * 8, grid, y0, y1, static_cast<std::int32_t>(xa),
                           static_cast<std::int32_t>(xb));
            }
            // One step per row; the maximum is the height, so the steps never
            // wrap and the band's rows can be counted at once.
            progress.setPosition(y1);
        }
    } else {
        progress.setPosition(height);
    }

    // The rest of the block holds no pixel; it must be there all the same.
    std::uint8_t scrap[256];
    while (consumed < h.blockSize) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(h.blockSize - consumed, sizeof scrap));
        const std::size_t got = source.read(scrap, want);
        consumed += static_cast<std::int64_t>(got);
        if (got < want) ThrowTruncated(name, h, kHeaderSize + consumed);
    }
}

class MemorySource : public BlockSource {
public:
    MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t read(std::uint8_t* dst, std::size_t n) override {
        const std::size_t got = std::min(n, size_ - pos_);
        if (got > 0) std::memcpy(dst, data_ + pos_, got);
        pos_ += got;
        return got;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

class FileSource : public BlockSource {
public:
    FileSource(std::FILE* file, const std::string& path) : file_(file), path_(path) {}
    std::size_t read(std::uint8_t* dst, std::size_t n) override {
        const std::size_t got = std::fread(dst, 1, n, file_);
        if (got < n && std::ferror(file_)) {
            const int err = errno;
            throw MezorinError(Message(MZ_TEXT("Message", "cannot read %1: %2"), Quoted(path_), ErrnoMessage(err)));
        }
        return got;
    }

private:
    std::FILE* file_;
    const std::string& path_;
};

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
        throw MezorinError(
            Message(MZ_TEXT("Message", "%1 is too short for a selection file: %2 bytes, the header alone needs 8"),
                    Quoted(name), size));
    const Header h = CheckHeader(data, name);
    const auto have = static_cast<std::int64_t>(size) - kHeaderSize;
    if (have < h.blockSize) ThrowTruncated(name, h, static_cast<std::int64_t>(size));
    PixelGrid grid(h.width, h.height);
    MemorySource source(data + kHeaderSize, static_cast<std::size_t>(have));
    UnpackBlock(source, h, name, grid, progress);
    InstallRaster(std::move(grid), session);
}

void ReadSelectionFile(const std::string& path, Session& session, Progress& progress) {
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        const int err = errno;
        throw MezorinError(Message(MZ_TEXT("Message", "cannot open %1: %2"), Quoted(path), ErrnoMessage(err)));
    }
    struct stat st {};
    if (::fstat(::fileno(file.get()), &st) != 0) st.st_mode = 0;
    if (S_ISDIR(st.st_mode))
        throw MezorinError(Message(MZ_TEXT("Message", "cannot open %1: it is a folder"), Quoted(path)));

    std::uint8_t headerBytes[kHeaderSize];
    const std::size_t got = std::fread(headerBytes, 1, sizeof headerBytes, file.get());
    if (std::ferror(file.get())) {
        const int err = errno;
        throw MezorinError(Message(MZ_TEXT("Message", "cannot read %1: %2"), Quoted(path), ErrnoMessage(err)));
    }
    if (got < sizeof headerBytes)
        throw MezorinError(
            Message(MZ_TEXT("Message", "%1 is too short for a selection file: %2 bytes, the header alone needs 8"),
                    Quoted(path), got));
    const Header h = CheckHeader(headerBytes, path);
    // A short regular file is refused before memory for its raster is taken.
    if (S_ISREG(st.st_mode) && st.st_size < kHeaderSize + h.blockSize)
        ThrowTruncated(path, h, static_cast<std::int64_t>(st.st_size));

    // The grid is filled as the block is read; the session is touched only
    // once the whole block has been read.
    PixelGrid grid(h.width, h.height);
    FileSource source(file.get(), path);
    UnpackBlock(source, h, path, grid, progress);
    file.reset();
    InstallRaster(std::move(grid), session);
}

void WriteSelectionFile(const std::string& path, const PixelGrid& pixels) {
    const std::int32_t width = pixels.width();
    const std::int32_t height = pixels.height();
    const std::int64_t blockSize = SelectionBlockSize(width, height);
    if (blockSize < 0)
        throw MezorinError(Message(MZ_TEXT("Message", "cannot write %1: the raster is too large"), Quoted(path)));
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(kHeaderSize + blockSize));
    WriteInt32LE(bytes, height);
    WriteInt32LE(bytes, width);
    bytes.resize(static_cast<std::size_t>(kHeaderSize + blockSize), '\0');
    auto* block = reinterpret_cast<std::uint8_t*>(bytes.data() + kHeaderSize);
    for (std::int32_t y0 = 0; y0 < height; y0 += kBandRows) {
        const std::int32_t y1 = std::min(height, y0 + kBandRows);
        for (std::int32_t x = 0; x < width; ++x) {
            const PixelGrid::ConstColumn column = pixels[x];
            std::size_t k =
                static_cast<std::size_t>(y0) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
            for (std::int32_t y = y0; y < y1; ++y, k += static_cast<std::size_t>(width))
                if (column[y] != 0) block[k >> 3] = static_cast<std::uint8_t>(block[k >> 3] | (1u << (k & 7)));
        }
    }
    WriteFileAtomically(path, bytes);
}

}  // namespace mz
