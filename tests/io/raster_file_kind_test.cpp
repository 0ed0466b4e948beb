// Which reader "Otevřít" gives a file: image signatures and the .bis name.
#include <gtest/gtest.h>

#include "io/raster_file_kind.h"
#include "support/test_files.h"

namespace mz {
namespace {

using test::TempDir;

// The same detection is tested twice, first on bytes in memory and then through files on disk,
// where the name counts as well.
TEST(RasterFileKind, SignaturesAndTheBisName) {
    struct Case {
        std::string bytes;
        RasterFileKind kind;
    };
    // Rows holding a zero byte give their length, because a string built from a bare literal would
    // stop there: "II*\0" would lose its fourth byte. The Selection rows include near misses, such
    // as RIFF without WEBP at offset 8, so a partial match must not count.
    const std::vector<Case> cases = {
        {std::string("\x89PNG\r\n\x1a\n", 8), RasterFileKind::Png},
        {"\xff\xd8\xff\xe0", RasterFileKind::Jpeg},
        {std::string("II*\0", 4), RasterFileKind::Tiff},
        {std::string("MM\0*", 4), RasterFileKind::Tiff},
        {"BM", RasterFileKind::Bmp},
        {"P4\n", RasterFileKind::Pnm},
        {"P5 ", RasterFileKind::Pnm},
        {"GIF89a", RasterFileKind::Gif},
        {"GIF87a", RasterFileKind::Gif},
        {std::string("RIFF\x10\0\0\0WEBPVP8L", 16), RasterFileKind::WebP},
        {std::string("\0\0\0\x0cjP  \r\n\x87\n", 12), RasterFileKind::Jpeg2000},
        {"\xff\x4f\xff\x51", RasterFileKind::Jpeg2000},
        {"<VRTDataset rasterXSize", RasterFileKind::Vrt},
        {std::string("RIFF\x10\0\0\0WAVE", 12), RasterFileKind::Selection},
        {"GIF90a", RasterFileKind::Selection},
        // A selection file 12624 rows high starts with "P1" and two zero bytes.
        {std::string("P1\0\0\x10\0\0\0", 8), RasterFileKind::Selection},
        {"P7\n", RasterFileKind::Selection},
        {std::string("\x89PNG", 4), RasterFileKind::Selection},
        {"", RasterFileKind::Selection},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RasterFileKindOfBytes(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()), c.kind)
            << c.bytes;
    // Both files hold the same two bytes, which the table maps to Bmp, so only the name can make
    // the answers differ: .BIS wins over the content, in capitals too.
    TempDir dir;
    test::WriteAll(dir.path("a.BIS"), "BM");
    test::WriteAll(dir.path("a.bmp"), "BM");
    EXPECT_EQ(RasterFileKindOf(dir.path("a.BIS")), RasterFileKind::Selection);
    EXPECT_EQ(RasterFileKindOf(dir.path("a.bmp")), RasterFileKind::Bmp);
    // A path that does not exist gives Selection and does not throw.
    EXPECT_EQ(RasterFileKindOf(dir.path("none")), RasterFileKind::Selection);
}

}  // namespace
}  // namespace mz
