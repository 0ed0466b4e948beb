// The one rule for the parts of a file name.
#include <gtest/gtest.h>

#include "io/file_names.h"
#include "io/result_files.h"

namespace mz {
namespace {

TEST(FileNames, ExtensionIsTheNamesLastDotOn) {
    struct Case {
        const char* path;
        const char* extension;
        const char* without;
    };
    const Case cases[] = {
        {"map.car", ".car", "map"},
        {"maps/a.v2.CAR", ".CAR", "maps/a.v2"},
        {"maps.d/a", "", "maps.d/a"},
        {"maps.d/", "", "maps.d/"},
        {".car", ".car", ""},
        {"dir/.bis", ".bis", "dir/"},
        {"noext", "", "noext"},
        {"a.", ".", "a"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtensionOf(c.path), c.extension) << c.path;
        EXPECT_EQ(WithoutExtension(c.path), c.without) << c.path;
    }
    EXPECT_TRUE(HasExtension("scan.PNG", ".png"));
    EXPECT_TRUE(HasExtension("x/.BIS", ".bis"));
    EXPECT_FALSE(HasExtension("scan.png.txt", ".png"));
    EXPECT_FALSE(HasExtension("png", ".png"));
    EXPECT_EQ(LowerExtensionOf("a/B.GeoJSON"), ".geojson");
}

// The connection file beside a line file: the line file's name with .kon for
// its extension, or .kon added to a name without one.
TEST(FileNames, ConnectionFileName) {
    EXPECT_EQ(ConnectionFileName("out/map.car"), "out/map.kon");
    EXPECT_EQ(ConnectionFileName("out/map.v2.CAR"), "out/map.v2.kon");
    EXPECT_EQ(ConnectionFileName("out.d/map"), "out.d/map.kon");
    EXPECT_EQ(ConnectionFileName("map.kon"), "map.kon");
}

}  // namespace
}  // namespace mz
