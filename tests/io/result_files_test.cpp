/*
 * Checks the exact text of the line file and the connection file, and how SaveResult puts the pair
 * on disk. The text tests fill an Hmapa or a ConnectionTable in memory and compare the result with
 * literal strings, so a changed tab, line ending or digit fails. The save tests work in a
 * temporary folder, read the files back and look for anything left over or wrongly created.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <locale>
#include <numbers>

#include "document/progress.h"
#include "io/result_files.h"
#include "support/test_files.h"

namespace mz {
namespace {

using test::ReadAll;
using test::TempDir;
using test::WriteAll;

// The first row is height, then width. Each line then takes two rows: a header whose second number
// is the point count, and the coordinates, with a tab after every number including the last.
TEST(LineFile, ExampleByteForByte) {
    Hmapa map;
    map.height = 100;
    map.width = 200;
    Hcara& line = map.addLine();
    line.addPoint(3, 4);
    line.addPoint(5, 6);
    EXPECT_EQ(LineFileText(map), "100\t200\r\n0\t2\t0\t-1\r\n3\t4\t5\t6\t\r\n");
}

// A line without points still writes its coordinate row, left empty, so the two rows per line
// hold. The header ends with the tag, which is -1 unless set.
TEST(LineFile, EmptyMapAndLineWithoutPoints) {
    Hmapa map;
    map.height = 7;
    map.width = 9;
    EXPECT_EQ(LineFileText(map), "7\t9\r\n");
    map.addLine();
    Hcara& flagged = map.addLine();
    flagged.flag = true;
    flagged.tag = 12;
    flagged.addPoint(-1, 0);
    EXPECT_EQ(LineFileText(map), "7\t9\r\n0\t0\t0\t-1\r\n\r\n1\t1\t1\t12\r\n-1\t0\t\r\n");
}

// A full circle is 400 gon, so 1 radian is 200 / pi = 63.66197..., written with six significant
// digits as 63.662. Trailing zeros are dropped: 0.0636620 becomes 0.063662. An angle just below
// the full circle rounds up to 400 and is not folded to 0.
TEST(ConnectionFile, GonExamples) {
    struct Case {
        double radians;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0.0, "0"},
        {std::numbers::pi / 2, "100"},
        {std::numbers::pi, "200"},
        {1.0, "63.662"},
        {3 * std::numbers::pi / 2, "300"},
        {static_cast<double>(static_cast<float>(2 * std::numbers::pi - 1e-7)), "400"},
        {0.001, "0.063662"},
    };
    for (const auto& c : cases) {
        ConnectionTable table;
        table.records.resize(1);
        table.records[0].angle = c.radians;
        table.connectionCount = 1;
        EXPECT_EQ(ConnectionFileText(table), std::string("0\t0\t0\t") + c.text + "\t-1\t0\t0\t-1\r\n") << c.radians;
    }
    EXPECT_DOUBLE_EQ(RadiansToGon(std::numbers::pi), 200.0);
}

// Each row starts with the record's index, which is not stored in the record; the fields follow in
// order, the angle in gon. With a count of 0 the text is empty although three records exist.
TEST(ConnectionFile, RecordsInOrderWithAllFields) {
    ConnectionTable table;
    table.records.resize(3);
    table.records[0] = {{10, 20}, std::numbers::pi, 1, 40, 0, 1};
    table.records[1] = {{10, 60}, 0.0, 0, 40, 1, 0};
    table.records[2] = {{-5, 7}, std::numbers::pi / 2, EdgeEnd, 0, 1, -1};
    table.connectionCount = 2;  // only the records in use are written
    EXPECT_EQ(ConnectionFileText(table), "0\t10\t20\t200\t1\t40\t0\t1\r\n1\t10\t60\t0\t0\t40\t1\t0\r\n");
    table.connectionCount = 0;
    EXPECT_EQ(ConnectionFileText(table), "");
}

TEST(ResultFiles, NumbersIgnoreTheUserLocale) {
    const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
    std::locale old = std::locale::global(std::locale::classic());
    try {
        // An empty name asks for the locale set in the environment, and the constructor throws
        // when the system does not have it; the test then goes on with the classic one.
        std::locale::global(std::locale(""));
    } catch (const std::exception&) {
    }
    Hmapa map;
    map.height = 1234567;
    map.width = 2;
    ConnectionTable table;
    table.records.resize(1);
    table.records[0].angle = 1.0;
    table.connectionCount = 1;
    EXPECT_EQ(LineFileText(map), "1234567\t2\r\n");
    EXPECT_EQ(ConnectionFileText(table), "0\t0\t0\t63.662\t-1\t0\t0\t-1\r\n");
    // Both locales belong to the whole process, so later tests would inherit them.
    std::locale::global(old);
    std::setlocale(LC_ALL, "C");
    (void)german;
}

// Only the last dot after the last slash counts: the one in /data/v1.2/map belongs to a folder, so
// .kon is appended. A trailing dot is an extension of its own, so "map." does not become
// "map..kon".
TEST(ConnectionFileName, ReplacesTheExtensionOfTheFileNameOnly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"map1.car", "map1.kon"}, {"/data/maps/map1.car", "/data/maps/map1.kon"},
        {"a.b.car", "a.b.kon"},   {"/data/v1.2/map", "/data/v1.2/map.kon"},
        {"./map", "./map.kon"},   {"map.", "map.kon"},
        {"map", "map.kon"},       {"/x.y/z.txt", "/x.y/z.kon"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ConnectionFileName(in), out) << in;
}

Hmapa SmallMap() {
    Hmapa map;
    map.height = 10;
    map.width = 20;
    map.addLine().addPoint(1, 2);
    return map;
}

TEST(SaveResult, WritesBothFilesAndReplacesEarlierOnes) {
    TempDir dir;
    ConnectionTable table;
    WriteAll(dir.path("out.car"), "old");
    WriteAll(dir.path("out.kon"), "old");
    // The table has no connections, yet out.kon must be replaced by an empty file; otherwise the
    // old ends would stay beside the new lines.
    SaveResult(dir.path("out.car"), SmallMap(), table);
    EXPECT_EQ(ReadAll(dir.path("out.car")), "10\t20\r\n0\t1\t0\t-1\r\n1\t2\t\r\n");
    EXPECT_EQ(ReadAll(dir.path("out.kon")), "");
    EXPECT_TRUE(std::filesystem::exists(dir.path("out.kon")));
    // no temporary files are left behind
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.root()), std::filesystem::directory_iterator()), 2);
}

// The connection file name of out.kon is out.kon again, so both halves would go to one file. The
// save must throw before it creates anything.
TEST(SaveResult, RefusesANameWhoseConnectionFileIsItself) {
    TempDir dir;
    ConnectionTable table;
    try {
        SaveResult(dir.path("out.kon"), SmallMap(), table);
        ADD_FAILURE() << "accepted";
    } catch (const MezorinError& e) {
        EXPECT_NE(std::string(e.what()).find("out.kon"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path("out.kon")));
}

TEST(SaveResult, AFailedSaveKeepsTheEarlierResult) {
    TempDir dir;
    ConnectionTable table;
    WriteAll(dir.path("out.car"), "earlier lines");
    // The connection file cannot be written: a folder stands in its place.
    std::filesystem::create_directory(dir.path("out.kon"));
    EXPECT_THROW(SaveResult(dir.path("out.car"), SmallMap(), table), MezorinError);
    EXPECT_EQ(ReadAll(dir.path("out.car")), "earlier lines");
    EXPECT_THROW(SaveResult(dir.path("missing/out.car"), SmallMap(), table), MezorinError);
    // The two entries are out.car and the out.kon folder: neither failed save leaves a temporary,
    // and the second does not create the missing folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.root()), std::filesystem::directory_iterator()), 2);
}

}  // namespace
}  // namespace mz
