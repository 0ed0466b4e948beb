// Helpers for tests: temporary folders, raw selection files, reading files back.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace mz::test {

// A fresh folder below the system's temporary folder, removed with the object.
class TempDir {
public:
    // mkdtemp overwrites the X's of the pattern in place, so it gets a writable, null-terminated
    // copy instead of the string itself.
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mezorin-test-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        path_ = ::mkdtemp(buf.data());
    }
    // A failed removal ends up in `ec` and is dropped, because an exception leaving a destructor
    // would end the test program.
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // Not copyable: two objects would own one folder, and the first destroyed would delete it
    // under the other.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& root() const { return path_; }

private:
    std::filesystem::path path_;
};

// A file that can't be opened reads as an empty string.
inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Low byte first on any host: 258 gives 02 01 00 00. Going through unsigned, -1 gives four FF
// bytes.
inline void AppendInt32(std::string& s, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// Selection file bytes for `rows` (each a string of '#' stroke and '.' background).
inline std::string SelectionBytes(const std::vector<std::string>& rows) {
    const auto height = static_cast<std::int32_t>(rows.size());
    // The first row sets the width; the others must be at least as long, since the loop below
    // indexes them unchecked.
    const auto width = height > 0 ? static_cast<std::int32_t>(rows[0].size()) : 0;
    std::string s;
    AppendInt32(s, height);
    AppendInt32(s, width);
    // One byte more than the whole bytes: 8 cells take 2 bytes, no cells 1.
    std::string block(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) / 8 + 1, '\0');
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            if (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] != '#') {
                // Bits run on across rows without padding: at width 10, cell (3, 1) is k = 13, bit
                // 5 of byte 1. A set bit means background.
                const std::size_t k =
                    static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
                block[k >> 3] = static_cast<char>(block[k >> 3] | (1 << (k & 7)));
            }
    return s + block;
}

// Selection bytes of a random raster with stroke probability `ink`; unused bits 0.
inline std::string RandomSelectionBytes(std::int32_t width, std::int32_t height, double ink, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::bernoulli_distribution stroke(ink);
    std::vector<std::string> rows(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '.'));
    for (auto& row : rows)
        for (auto& c : row) c = stroke(rng) ? '#' : '.';
    // Without rows SelectionBytes would write width 0; this keeps the width asked for.
    if (height == 0) {
        std::string s;
        AppendInt32(s, 0);
        AppendInt32(s, width);
        return s + std::string(1, '\0');
    }
    return SelectionBytes(rows);
}

}  // namespace mz::test
