/*
 * Checks how bit-packed selection files are read into a Session and written back. A file is two
 * 32-bit numbers, height before width, followed by a block with one bit per pixel, row after row
 * without padding between rows. Most tests build such bytes, run them through ReadSelectionFile or
 * ReadSelectionBytes, and compare the resulting grid with expected rows of text or with the bits
 * themselves. Bad input must end in a MezorinError and leave the session as it was, so those tests
 * fill the session first and inspect it after the throw.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <random>
#include <thread>

#include "document/session.h"
#include "io/selection_file.h"
#include "support/test_files.h"

namespace mz {
namespace {

using test::ReadAll;
using test::SelectionBytes;
using test::TempDir;
using test::WriteAll;

// Height comes first, as in the file: Header(2, 3) describes a raster 3 wide and 2 high.
std::string Header(std::int32_t height, std::int32_t width) {
    std::string s;
    test::AppendInt32(s, height);
    test::AppendInt32(s, width);
    return s;
}

// Draws the grid with '#' for a 0 bit and '.' for a 1 bit. The grid is indexed column first,
// g[x][y], while the strings run row by row. Height 0 gives no strings at all, whatever the width.
std::vector<std::string> Rows(const PixelGrid& g) {
    std::vector<std::string> rows;
    for (std::int32_t y = 0; y < g.height(); ++y) {
        std::string row;
        for (std::int32_t x = 0; x < g.width(); ++x) row += g[x][y] == 0 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Callers pass temporary strings and look at the grid afterwards, so the session must not keep
// pointers into bytes.
Session Load(const std::string& bytes) {
    Session s;
    Progress p;
    ReadSelectionBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), "mem", s, p);
    return s;
}

struct LayoutCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> rows;
};

TEST(SelectionFile, BitLayoutExamples) {
    // The block takes width * height / 8 + 1 bytes, so one byte is needed even for 0x0. In "5x3
    // mixed", 0x20 sets bit 5 and 0x81 sets bits 8 and 15: bit 5 is x = 0 of row 1, bit 8 is x = 3
    // of row 1, and bit 15 lies past the last pixel. The explicit string lengths keep zero bytes
    // that a plain literal would end at.
    const std::vector<LayoutCase> cases = {
        // width 3, height 2: bits 1,0,1,0,0,1 -> 0x25
        {"3x2", Header(2, 3) + std::string("\x25", 1), {".#.", "##."}},
        // row 1 starts at bit 4 of byte 0; the second byte holds no pixel
        {"4x2", Header(2, 4) + std::string("\xF0\xFF", 2), {"####", "...."}},
        // 15 pixels in two bytes; row 1 runs from bit 5 of byte 0 to bit 1 of byte 1
        {"5x3", Header(3, 5) + std::string("\xE0\x83", 2), {"#####", ".....", "#####"}},
        {"5x3 mixed", Header(3, 5) + std::string("\x20\x81", 2), {"#####", ".##.#", "#####"}},
        {"0x0", Header(0, 0) + std::string("\xFF", 1), {}},
        {"7x0", Header(0, 7) + std::string("\x00", 1), {}},
    };
    for (const auto& c : cases) {
        Session s = Load(c.bytes);
        EXPECT_EQ(Rows(s.pixels), c.rows) << c.name;
        EXPECT_EQ(s.theMap.height, static_cast<std::int32_t>(c.rows.size())) << c.name;
        EXPECT_EQ(s.pixels.height(), s.theMap.height) << c.name;
        EXPECT_EQ(s.pixels.width(), s.theMap.width) << c.name;
    }
}

TEST(SelectionFile, OpenDropsEarlierWorkButNotTheThinningCycle) {
    TempDir dir;
    WriteAll(dir.path("a.bis"), SelectionBytes({"#..", "..#"}));
    Session s;
    s.theMap.addLine();
    s.connections.records.resize(2);
    s.connections.connectionCount = 2;
    s.thinningCount = 3;
    Progress p;
    ReadSelectionFile(dir.path("a.bis"), s, p);
    EXPECT_EQ(s.theMap.lineCount, 0);
    EXPECT_TRUE(s.theMap.lines.empty());
    EXPECT_EQ(s.connections.connectionCount, 0);
    EXPECT_EQ(s.thinningCount, 3);
    EXPECT_EQ(Rows(s.pixels), (std::vector<std::string>{"#..", "..#"}));
    // The bar counts rows: this raster is 3 wide and 2 high, and reading ends at 2 of 2.
    EXPECT_EQ(p.max(), 2);
    EXPECT_EQ(p.position(), 2);
}

// Every kind of bad file gives a message naming the file and leaves the
// session exactly as it was.
TEST(SelectionFile, BadFilesLeaveTheSessionUnchanged) {
    TempDir dir;
    struct Bad {
        const char* name;
        std::string bytes;  // empty name: no file is created
        const char* expected;
    };
    // Two cases sit right at a limit. 16 x 16 needs 256 / 8 + 1 = 33 bytes and gets 32; 65536 x
    // 32768 is 2147483648 pixels, one more than allowed.
    const std::vector<Bad> cases = {
        {"missing.bis", "", "No such file"},
        {"empty.bis", "\x01", "too short"},
        {"short-header.bis", std::string("\x02\x00\x00\x00\x03\x00", 6), "too short"},
        {"no-block.bis", Header(2, 3), "truncated"},
        {"short-block.bis", Header(16, 16) + std::string(32, '\xFF'), "truncated"},
        {"negative-height.bis", Header(-1, 5) + std::string(8, '\0'), "negative"},
        {"negative-width.bis", Header(5, -7) + std::string(8, '\0'), "negative"},
        {"overflow.bis", Header(65536, 32768) + std::string(8, '\0'), "2147483647"},
        {"overflow-max.bis", Header(2147483647, 2147483647) + std::string(8, '\0'), "2147483647"},
    };
    WriteAll(dir.path("good.bis"), SelectionBytes({"#.#.", "....", "##.."}));
    for (const auto& c : cases) {
        // Empty bytes mean the path is never created, which tests the failure to open. That is why
        // "empty.bis" still carries one byte.
        if (!c.bytes.empty()) WriteAll(dir.path(c.name), c.bytes);
        Session s;
        Progress p;
        ReadSelectionFile(dir.path("good.bis"), s, p);
        s.theMap.addLine().addPoint(1, 2);
        s.connections.records.resize(2);
        s.connections.connectionCount = 2;
        // Comparing the address as well as the contents catches a reader that swaps in another
        // grid with equal pixels.
        const std::uint64_t* gridBefore = s.pixels.words();
        try {
            ReadSelectionFile(dir.path(c.name), s, p);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const MezorinError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(dir.path(c.name)), std::string::npos) << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
        }
        EXPECT_EQ(s.pixels.words(), gridBefore) << c.name;
        EXPECT_EQ(Rows(s.pixels), (std::vector<std::string>{"#.#.", "....", "##.."})) << c.name;
        EXPECT_EQ(s.theMap.width, 4) << c.name;
        EXPECT_EQ(s.theMap.height, 3) << c.name;
        EXPECT_EQ(s.theMap.lineCount, 1) << c.name;
        EXPECT_EQ(s.connections.connectionCount, 2) << c.name;
    }
}

TEST(SelectionFile, AFolderIsRefused) {
    TempDir dir;
    Session s;
    Progress p;
    // On POSIX systems a directory can often be opened for reading and fails only at the first
    // read, so a successful open proves nothing.
    EXPECT_THROW(ReadSelectionFile(dir.root().string(), s, p), MezorinError);
    EXPECT_EQ(s.theMap.width, 0);
}

TEST(SelectionFile, ExtraBytesAfterTheBlockAreIgnored) {
    Session s = Load(SelectionBytes({"#.", ".#"}) + "trailing");
    EXPECT_EQ(Rows(s.pixels), (std::vector<std::string>{"#.", ".#"}));
}

// Reading then writing gives the same bytes for files whose unused bits are 0.
TEST(SelectionFile, WriteIsTheInverseOfRead) {
    TempDir dir;
    // The last two so wide that the grid packs its columns.
    const std::vector<std::pair<int, int>> sizes = {{0, 0},  {1, 1},   {8, 1},    {1, 8},       {3, 5},      {7, 9},
                                                    {64, 3}, {3, 200}, {131, 67}, {200003, 11}, {9000011, 1}};
    // The seed moves on with every raster, so no two share one.
    std::uint32_t seed = 1;
    for (auto [w, h] : sizes) {
        for (double ink : {0.0, 0.3, 1.0}) {
            const std::string bytes = test::RandomSelectionBytes(w, h, ink, seed++);
            WriteAll(dir.path("in.bis"), bytes);
            Session s;
            Progress p;
            ReadSelectionFile(dir.path("in.bis"), s, p);
            WriteSelectionFile(dir.path("out.bis"), s.pixels);
            EXPECT_EQ(ReadAll(dir.path("out.bis")), bytes) << w << "x" << h << " ink " << ink;
        }
    }
}

TEST(SelectionFile, WriteSetsUnusedBitsToZeroAndReportsUnwritableFolders) {
    TempDir dir;
    Session s = Load(Header(1, 3) + std::string("\xFF", 1));  // high bits set but unused
    WriteSelectionFile(dir.path("out.bis"), s.pixels);
    // Width 3 uses bits 0 to 2 only, so 0xFF comes back as 0x07.
    EXPECT_EQ(ReadAll(dir.path("out.bis")), Header(1, 3) + std::string("\x07", 1));
    EXPECT_THROW(WriteSelectionFile(dir.path("no/such/folder/out.bis"), s.pixels), MezorinError);
}

// The reader against the rule read literally (pixel (x, y) is bit y*W + x of
// the block) on random blocks, the unused bits random too: narrow and wide
// rasters, row starts at every bit offset, and rows too long to be read in
// one piece (over eight million pixels; the grid then packs its columns),
// through a file and from memory.
TEST(SelectionFile, RandomBlocksMatchTheBitRule) {
    TempDir dir;
    std::mt19937 rng(7);
    std::vector<std::pair<std::int32_t, std::int32_t>> sizes = {{1, 1},       {8, 8},       {9, 17},     {64, 64},
                                                                {65, 129},    {3000, 70},   {20011, 53}, {200003, 11},
                                                                {1100007, 2}, {9000011, 1}, {1, 70000}};
    for (int i = 0; i < 24; ++i)
        sizes.emplace_back(static_cast<std::int32_t>(rng() % 90 + 1), static_cast<std::int32_t>(rng() % 90 + 1));
    for (auto [w, h] : sizes) {
        std::string bytes = Header(h, w);
        // For 9 x 17 this is 153 / 8 + 1 = 20 bytes, with the last pixel in bit 0 of byte 19. For
        // 8 x 8 it is 9 bytes, the last one holding no pixel.
        const std::size_t block = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) / 8 + 1;
        for (std::size_t i = 0; i < block; ++i) bytes.push_back(static_cast<char>(rng()));
        // Taken only once bytes has its full length, because push_back may move the buffer. The 8
        // skips the header.
        const auto* bits = reinterpret_cast<const std::uint8_t*>(bytes.data()) + 8;
        WriteAll(dir.path("r.bis"), bytes);
        Session fromFile;
        Progress p;
        ReadSelectionFile(dir.path("r.bis"), fromFile, p);
        EXPECT_EQ(p.position(), h);
        const Session fromMemory = Load(bytes);
        // Mismatches are counted and checked once per size; an expectation per pixel could print
        // millions of failures.
        std::size_t wrong = 0;
        // The cast gives both pointers the same type, without which the element type of the list
        // can't be deduced.
        for (const Session* s : {static_cast<const Session*>(&fromFile), &fromMemory}) {
            // A wrong size must end the test here, or the loops below would index outside the
            // grid.
            ASSERT_EQ(s->pixels.width(), w);
            ASSERT_EQ(s->pixels.height(), h);
            for (std::int32_t y = 0; y < h; ++y)
                for (std::int32_t x = 0; x < w; ++x) {
                    // With w = 9, pixel (2, 1) is bit 11, found as bit 3 of byte 1.
                    const std::size_t k =
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
                    wrong += s->pixels[x][y] != ((bits[k >> 3] >> (k & 7)) & 1);
                }
        }
        EXPECT_EQ(wrong, 0u) << w << " x " << h;
    }
}

// A block that ends early is only found out while reading when the file's
// size is not known in advance (a pipe): the session must stay as it was.
TEST(SelectionFile, PipeEndingEarlyLeavesTheSessionUnchanged) {
    TempDir dir;
    const std::string fifo = dir.path("pipe.bis");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string full = test::RandomSelectionBytes(300, 200, 0.5, 3);
    // 300 x 200 is 60000 bits, so the block has 7501 bytes and its last one holds no pixel. The
    // first cut drops just that byte and must still be refused; the last cut leaves a single byte
    // of the block.
    for (std::size_t cut : {full.size() - 1, std::size_t{8} + 3000, std::size_t{9}}) {
        // Opening a pipe for writing waits until someone opens it for reading, so the writer needs
        // a thread of its own.
        std::thread writer([&] { WriteAll(fifo, full.substr(0, cut)); });
        Session s = Load(SelectionBytes({"#.", ".#"}));
        Progress p;
        try {
            ReadSelectionFile(fifo, s, p);
            ADD_FAILURE() << "accepted a block cut at " << cut;
        } catch (const MezorinError& e) {
            EXPECT_NE(std::string(e.what()).find("truncated"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(fifo), std::string::npos) << e.what();
        }
        // Must come before the end of the loop body: the thread refers to cut, and destroying an
        // unjoined thread terminates the program.
        writer.join();
        EXPECT_EQ(Rows(s.pixels), (std::vector<std::string>{"#.", ".#"}));
    }
}

TEST(SelectionFile, BlockSize) {
    // The division rounds down before 1 is added: 6 pixels give 1 byte, 8 give 2, and 2147483647
    // give 268435455 + 1. A negative side or a product above 2147483647 gives -1.
    EXPECT_EQ(SelectionBlockSize(3, 2), 1);
    EXPECT_EQ(SelectionBlockSize(4, 2), 2);
    EXPECT_EQ(SelectionBlockSize(0, 0), 1);
    EXPECT_EQ(SelectionBlockSize(2147483647, 1), 268435456);
    EXPECT_EQ(SelectionBlockSize(65536, 32768), -1);
    EXPECT_EQ(SelectionBlockSize(-1, 2), -1);
}

}  // namespace
}  // namespace mz
