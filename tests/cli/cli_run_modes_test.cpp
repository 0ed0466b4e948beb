// The command line's ways of running and printing: the whole job from IN
// [OUT], --quiet and --verbose, --json summaries, "-" as standard output, and
// the progress bar cleared before a message.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "io/selection_file.h"
#include "session/console.h"
#include "session/terminal_progress.h"
#include "support/cli_run.h"
#include "support/test_files.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using test::Cli;
using test::CliResult;
using test::Lines;
using test::ReadAll;
using test::TempDir;
using test::WriteAll;

// MEZORIN_SAMPLES has to expand to a string literal, because it is joined to the file name as two
// adjacent literals. The tests below read the sample's bytes from here and write them into their
// own TempDir, so every run takes a copy as its input and puts its outputs beside that copy.
const std::string kSampleBis = MEZORIN_SAMPLES "/volcano_c10.bis";

// Runs in `dir` as the current folder, and back.
class InFolder {
public:
    // The old folder is stored by the member initializer before the body changes folder; the other
    // order would store `dir` itself. If `dir` can't be entered, current_path throws, the object
    // is never constructed and the process stays where it was.
    explicit InFolder(const std::string& dir) : before_(fs::current_path()) { fs::current_path(dir); }
    // The current folder belongs to the whole process, so leaving it changed would shift relative
    // paths in later tests. Declare an InFolder after the TempDir it enters: locals are destroyed
    // in reverse order, so the process leaves the folder before the TempDir's destructor runs.
    ~InFolder() { fs::current_path(before_); }

private:
    fs::path before_;
};

// The newline is dropped and a final one adds no empty element: "a\nb\n" gives {"a", "b"}, and ""
// gives an empty vector. Callers that use back() or an index therefore need at least one line of
// output.
std::vector<std::string> SplitLines(const std::string& s) {
    std::vector<std::string> lines;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The N of "Počet chyb N" in `out`.
int ErrorCount(const std::string& out) {
    const std::string key = "Počet chyb ";
    const std::size_t at = out.find(key);
    // A missing message gives -1, which no real count equals. stoi stops at the first character
    // that is not a digit, so the output after the number does no harm: "Počet chyb 12\nwrote x"
    // gives 12.
    return at == std::string::npos ? -1 : std::stoi(out.substr(at + key.size()));
}

// The real program with its standard output read through a pipe and its
// standard error into a file.
struct Piped {
    // The exit status, or -1 when the pipe could not be opened or the process ended in some way
    // other than a normal exit.
    int code;
    std::string out;
    std::string err;
};

// Starts the built executable through the shell, so that "-" really means the standard output of a
// separate process. Each argument is put in single quotes, which keeps spaces and `$` literal but
// means that an argument must not contain a single quote itself.
Piped RunPiped(const std::vector<std::string>& args, const TempDir& dir) {
    std::string command = "'" + std::string(MEZORIN_CLI) + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    // Each call with the same TempDir reuses the file "stderr", so the text of an earlier run
    // survives only in the Piped that was returned for it.
    command += " 2>'" + dir.path("stderr") + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, {}, {}};
    std::string out;
    char buffer[65536];
    // The byte count is passed to append, so output with zero bytes in it, such as a raster or a
    // PNG, is kept whole. The loop ends when fread returns 0.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    // pclose waits for the program to end. The error file is read after it, on the next line; read
    // earlier, it could still lack the last messages. The value is a wait status, which has to be
    // taken apart with WIFEXITED and WEXITSTATUS to get the exit code.
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, ReadAll(dir.path("stderr"))};
}

// Makes reference files with the commands spelled out, then runs the short form IN OUT and
// compares the results byte by byte. That ties the short form to the list open, vectorize,
// complete, join, followed by save or export according to the ending of OUT.
TEST(WholeJob, InAndOutWithoutCommandsRunTheWholeJob) {
    TempDir dir;
    WriteAll(dir.path("map.bis"), ReadAll(kSampleBis));
    ASSERT_EQ(Cli({"open", dir.path("map.bis"), "vectorize", "complete", "join", "save", dir.path("ref.car"), "export",
                   dir.path("ref.svg")})
                  .code,
              0);

    const CliResult car = Cli({dir.path("map.bis"), dir.path("out.car")});
    ASSERT_EQ(car.code, 0) << car.err;
    const std::vector<std::string> said = SplitLines(car.out);
    // An ASSERT, because the lines below index said[0] to said[3] and would read past the end if
    // fewer came out.
    ASSERT_EQ(said.size(), 4u) << car.out;
    EXPECT_EQ(said[0], "Hotovo");
    // rfind with position 0 can match at index 0 alone, so this asks whether the line starts with
    // the text; the same form is used for other prefixes in these tests.
    EXPECT_EQ(said[1].rfind("complete: ", 0), 0u) << said[1];
    EXPECT_NE(said[1].find("% of the ink's length"), std::string::npos) << said[1];
    EXPECT_EQ(said[2].rfind("Počet chyb ", 0), 0u) << said[2];
    // OUT names the .car file alone, but the job also writes the .kon file of the same stem, and
    // the message has to name both.
    EXPECT_EQ(said[3], "wrote " + dir.path("out.car") + " and " + dir.path("out.kon"));
    EXPECT_EQ(ReadAll(dir.path("out.car")), ReadAll(dir.path("ref.car")));
    EXPECT_EQ(ReadAll(dir.path("out.kon")), ReadAll(dir.path("ref.kon")));

    const CliResult exported = Cli({dir.path("map.bis"), dir.path("out.svg")});
    ASSERT_EQ(exported.code, 0) << exported.err;
    EXPECT_FALSE(ReadAll(dir.path("out.svg")).empty());
    EXPECT_EQ(ReadAll(dir.path("out.svg")), ReadAll(dir.path("ref.svg")));

    // Without OUT: IN's name in the current folder, as the last line says.
    fs::create_directory(dir.path("here"));
    // Takes effect until the end of the test, so the run below sees "here" as its current folder.
    // The other paths come from dir.path, and the last check looks for the result through the full
    // path.
    const InFolder here(dir.path("here"));
    const CliResult plain = Cli({dir.path("map.bis")});
    ASSERT_EQ(plain.code, 0) << plain.err;
    // Drops the six characters of "wrote ", which leaves the name as the program printed it.
    const std::string written = SplitLines(plain.out).back().substr(6);
    EXPECT_TRUE(written == "map.gpkg" || written == "map.geojson") << plain.out;
    // An empty parent path means that the message gives a bare name, with no folder in front of
    // it.
    EXPECT_EQ(fs::path(written).parent_path(), fs::path());
    EXPECT_TRUE(fs::is_regular_file(dir.path("here/" + written)));
}

// Each case must end with exit code 2 and exactly one line on standard error that contains the
// given words. A folder gets the same answer as a missing file, since existing is not enough for
// IN: it has to be a file.
TEST(WholeJob, WordsThatAreNeitherCommandsNorAJobAreUsageErrors) {
    TempDir dir;
    WriteAll(dir.path("map.bis"), ReadAll(kSampleBis));
    fs::create_directory(dir.path("folder"));
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{dir.path("missing.bis")}, "neither a command nor an existing file"},
        {{dir.path("folder")}, "neither a command nor an existing file"},
        {{dir.path("map.bis"), "vectorize", "join"}, "start the commands with 'open "},
        {{dir.path("map.bis"), dir.path("out.txt")}, "OUT must end in .car"},
        {{"-"}, "needs OUT"},
        {{dir.path("map.bis"), "-"}, "needs --format"},
    };
    for (const auto& c : cases) {
        const CliResult r = Cli(c.args);
        EXPECT_EQ(r.code, 2) << c.says;
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // The case with out.txt has a good input, so the missing file shows that the ending of OUT is
    // refused before anything is written.
    EXPECT_FALSE(fs::exists(dir.path("out.txt")));
}

// Covers --quiet on a good run, on a failing run and on a batch, then --verbose, then both
// together. The exit code must stay the same under --quiet, because it is then the one sign of
// success: a good run prints nothing on either stream.
TEST(QuietAndVerbose, QuietLeavesOnlyErrorsVerboseAddsTimes) {
    TempDir dir;
    WriteAll(dir.path("map.bis"), ReadAll(kSampleBis));
    WriteAll(dir.path("bad.bis"), "xx");

    const CliResult quiet = Cli({"-q", dir.path("map.bis"), dir.path("q.car")});
    EXPECT_EQ(quiet.code, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
    EXPECT_TRUE(fs::exists(dir.path("q.kon")));

    const CliResult failed = Cli({"--quiet", "open", dir.path("bad.bis"), "vectorize"});
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(failed.out, "");
    EXPECT_NE(failed.err.find("bad.bis"), std::string::npos) << failed.err;

    const CliResult batch = Cli({"-q", "--batch", dir.path("out"), "vectorize", "save", "{name}.car", "--",
                                 dir.path("map.bis"), dir.path("bad.bis")});
    EXPECT_EQ(batch.code, 1);
    EXPECT_EQ(batch.out, "");
    // Of the two files in the batch just bad.bis leaves a line; the "ok" line of map.bis is held
    // back, though its output is written.
    EXPECT_EQ(Lines(batch.err), 1) << batch.err;
    EXPECT_TRUE(fs::exists(dir.path("out/map.car")));

    const CliResult verbose = Cli({"-v", "open", dir.path("map.bis"), "vectorize", "join"});
    EXPECT_EQ(verbose.code, 0);
    EXPECT_EQ(Lines(verbose.out), 2);  // the messages as always
    // The times go to standard error, one line per command in the order they ran, which leaves
    // standard output the same as without -v.
    const std::vector<std::string> times = SplitLines(verbose.err);
    ASSERT_EQ(times.size(), 3u) << verbose.err;
    const char* commands[] = {"open", "vectorize", "join"};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string prefix = std::string("mezorin-cli: ") + commands[i] + ": ";
        // A time line looks like "mezorin-cli: join: 0.01 s". The prefix is asserted first because
        // the next line cuts the string after it and hands the rest to stod, which throws when no
        // number follows. stod itself stops at the space before the "s".
        ASSERT_EQ(times[i].substr(0, prefix.size()), prefix) << times[i];
        EXPECT_GE(std::stod(times[i].substr(prefix.size())), 0.0);
        EXPECT_EQ(times[i].substr(times[i].size() - 2), " s");
    }

    // The two options contradict each other, so the pair is a usage error and the job does not
    // start.
    const CliResult both = Cli({"-q", "-v", dir.path("map.bis"), dir.path("x.car")});
    EXPECT_EQ(both.code, 2);
    EXPECT_FALSE(fs::exists(dir.path("x.car")));
}

// Compares the numbers in the JSON objects with numbers worked out on their own from the written
// .car and .kon files and from the text messages of a plain run, so a summary that is well formed
// but wrong does not pass.
TEST(JsonSummary, OneObjectPerFileThatAgreesWithTheFiles) {
    TempDir dir;
    WriteAll(dir.path("map.bis"), ReadAll(kSampleBis));
    WriteAll(dir.path("small.bis"), test::SelectionBytes({"......", ".####.", "......"}));
    WriteAll(dir.path("bad.bis"), "xx");
    const CliResult plain = Cli({"open", dir.path("map.bis"), "vectorize", "join"});
    ASSERT_EQ(plain.code, 0);

    // A single run: each open and the commands after it is one file.
    const CliResult r = Cli({"--json", "open", dir.path("map.bis"), "vectorize", "join", "save", dir.path("a.car"),
                             "export", dir.path("a.svg"), "open", dir.path("small.bis"), "save-raster",
                             dir.path("s.bis"), "open", dir.path("bad.bis"), "vectorize"});
    // The failed third file sets the exit code to 1 for the whole run, yet the objects of the two
    // files before it must still be printed, and the failed one gets an object too.
    EXPECT_EQ(r.code, 1);
    const std::vector<std::string> lines = SplitLines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    // The parsed objects are const, and nlohmann's const operator[] needs the key to exist. The
    // is_null checks below therefore rely on the program writing a null for a value it does not
    // have, rather than leaving the key out.
    const auto first = nlohmann::json::parse(lines[0]);
    const auto second = nlohmann::json::parse(lines[1]);
    const auto third = nlohmann::json::parse(lines[2]);

    EXPECT_EQ(first["file"], dir.path("map.bis"));
    EXPECT_EQ(first["ok"], true);
    const std::string car = ReadAll(dir.path("a.car"));
    EXPECT_EQ(first["lines"], (Lines(car) - 1) / 2);  // the size, then two records a line
    // The links of the .kon file: its partner column, each link once.
    std::vector<int> partner;
    std::istringstream kon(ReadAll(dir.path("a.kon")));
    for (std::string line; std::getline(kon, line);) {
        std::istringstream fields(line);
        std::string field;
        // Each getline overwrites `field`, so after five rounds it holds the fifth column. stoi
        // ignores whatever follows the digits, such as a carriage return at the end of the record.
        for (int column = 0; column < 5; ++column) std::getline(fields, field, '\t');
        partner.push_back(std::stoi(field));
    }
    int connections = 0;
    for (int k = 0; k < static_cast<int>(partner.size()); ++k) {
        const int p = partner[static_cast<std::size_t>(k)];
        // The partner is the index of another record, counted from 0, and a negative one means no
        // link. If 2 and 5 name each other, the link is counted at k = 2 because 2 < 5, and
        // skipped at k = 5 because partner[2] is 5. If 5 names 2 but 2 names 7, the link from 5
        // counts at k = 5 because partner[2] is not 5.
        if (p >= 0 && (k < p || partner[static_cast<std::size_t>(p)] != k)) ++connections;
    }
    // Without this the comparison below could hold as 0 == 0 and show nothing.
    EXPECT_GT(connections, 0);
    EXPECT_EQ(first["connections"], connections);
    EXPECT_EQ(first["unjoined_ends"], ErrorCount(plain.out));
    EXPECT_TRUE(first["ink_covered"].is_null());  // no complete ran
    EXPECT_GE(first["seconds"].get<double>(), 0.0);
    // JSON arrays compare element by element, so the order counts as well: the files stand in the
    // order of the commands, with the .kon file straight after its .car file.
    EXPECT_EQ(first["written"], nlohmann::json({dir.path("a.car"), dir.path("a.kon"), dir.path("a.svg")}));
    EXPECT_FALSE(first.contains("error"));

    EXPECT_EQ(second["file"], dir.path("small.bis"));
    // This file was opened and saved as a raster but not vectorized, so there are no lines to
    // count. The summary must say null here, which differs from a count of 0.
    EXPECT_TRUE(second["lines"].is_null());
    EXPECT_TRUE(second["unjoined_ends"].is_null());
    EXPECT_EQ(second["written"], nlohmann::json({dir.path("s.bis")}));

    EXPECT_EQ(third["file"], dir.path("bad.bis"));
    EXPECT_EQ(third["ok"], false);
    EXPECT_NE(third["error"].get<std::string>().find("open: "), std::string::npos) << third;
    EXPECT_NE(r.err.find("bad.bis"), std::string::npos);  // the error is still on standard error

    // A batch: one object per FILE, the failed one included.
    const CliResult batch = Cli({"--json", "--batch", dir.path("out"), "vectorize", "join", "save", "{name}.car", "--",
                                 dir.path("map.bis"), dir.path("small.bis"), dir.path("bad.bis")});
    EXPECT_EQ(batch.code, 1);
    // Keyed by file name so that the test does not depend on the order in which the batch prints
    // its objects. Two objects for the same file would fall together here, and the size check
    // below would then find too few.
    std::map<std::string, nlohmann::json> byFile;
    for (const std::string& line : SplitLines(batch.out)) {
        const auto object = nlohmann::json::parse(line);
        byFile[object["file"].get<std::string>()] = object;
    }
    ASSERT_EQ(byFile.size(), 3u) << batch.out;
    EXPECT_EQ(byFile[dir.path("map.bis")]["unjoined_ends"], first["unjoined_ends"]);
    EXPECT_EQ(byFile[dir.path("map.bis")]["written"],
              nlohmann::json({dir.path("out/map.car"), dir.path("out/map.kon")}));
    EXPECT_EQ(byFile[dir.path("small.bis")]["ok"], true);
    EXPECT_EQ(byFile[dir.path("bad.bis")]["ok"], false);

    // The whole job completes: the shares of the ink's length covered.
    const CliResult whole = Cli({"--json", dir.path("map.bis"), dir.path("w.car")});
    ASSERT_EQ(whole.code, 0) << whole.err;
    const auto job = nlohmann::json::parse(SplitLines(whole.out).at(0));
    ASSERT_TRUE(job["ink_covered"].is_number()) << job;
    ASSERT_TRUE(job["traced_covered"].is_number()) << job;
    // The shares are fractions of 1, not per cent. The sample must reach at least 0.9 for the ink,
    // and the traced share can't exceed the ink share.
    EXPECT_LE(job["ink_covered"].get<double>(), 1.0);
    EXPECT_GE(job["ink_covered"].get<double>(), 0.9);
    EXPECT_LE(job["traced_covered"].get<double>(), job["ink_covered"].get<double>());
    // `first` came from vectorize and join without complete, so the extra lines here are the ones
    // the completing step added.
    EXPECT_GT(job["lines"].get<int>(), first["lines"].get<int>());
}

// A format of one layer a file makes four files; the summary, the last line of
// the whole job and the check against overwriting the input name each of them.
TEST(JsonSummary, AMapExportOfOneLayerAFileNamesEachFile) {
    // The macro is tested in an ordinary `if`, so it must be defined as a value such as 0 or 1,
    // and the rest of the body is compiled in either case.
    if (!MEZORIN_HAVE_GDAL_EXPORTS) GTEST_SKIP() << "map exports need GDAL";
    TempDir dir;
    WriteAll(dir.path("map.bis"), ReadAll(kSampleBis));
    // The layer name goes between the stem and the ending: out.shp becomes out_lines.shp and so
    // on. The order of this list matters, because it is compared with the "written" array below.
    std::vector<std::string> layers;
    for (const char* layer : {"lines", "connections", "merged", "unjoined_ends"})
        layers.push_back(dir.path(std::string("out_") + layer + ".shp"));

    const CliResult json = Cli({"--json", dir.path("map.bis"), dir.path("out.shp")});
    ASSERT_EQ(json.code, 0) << json.err;
    const auto summary = nlohmann::json::parse(SplitLines(json.out).at(0));
    EXPECT_EQ(summary["written"], nlohmann::json(layers));
    for (const std::string& file : layers) EXPECT_TRUE(fs::is_regular_file(file)) << file;

    const CliResult plain = Cli({dir.path("map.bis"), dir.path("again.shp")});
    ASSERT_EQ(plain.code, 0) << plain.err;
    EXPECT_EQ(SplitLines(plain.out).back(),
              "wrote " + dir.path("again_lines.shp") + ", " + dir.path("again_connections.shp") + ", " +
                  dir.path("again_merged.shp") + " and " + dir.path("again_unjoined_ends.shp"));

    // An input that a layer file would replace is refused before anything runs.
    WriteAll(dir.path("in_lines.shp"), ReadAll(kSampleBis));
    const CliResult over = Cli({"open", dir.path("in_lines.shp"), "vectorize", "join", "export", dir.path("in.shp")});
    EXPECT_NE(over.code, 0);
    EXPECT_NE(over.err.find("would overwrite the input file"), std::string::npos) << over.err;
    EXPECT_EQ(ReadAll(dir.path("in_lines.shp")), ReadAll(kSampleBis));
}

// --format svg names the program's own SVG, for a file of any name too.
TEST(WholeJob, FormatSvgWritesTheProgramsOwnSvgWhateverTheName) {
    TempDir dir;
    WriteAll(dir.path("map.bis"), ReadAll(kSampleBis));
    // Both exports run in one call on the same lines, so the two files can differ only through
    // their names, and the comparison below can ask for equal bytes.
    const CliResult r = Cli({"--format", "svg", "open", dir.path("map.bis"), "vectorize", "join", "export",
                             dir.path("ref.svg"), "export", dir.path("map.drawing")});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string svg = ReadAll(dir.path("map.drawing"));
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u) << svg.substr(0, 80);
    EXPECT_EQ(svg, ReadAll(dir.path("ref.svg")));
}

// Runs the real program through a pipe and reads its standard output back as GeoJSON, as a raster,
// as SVG and, with the Qt tests on, as PNG. A single message mixed into the data would break the
// parsing or the byte comparison.
TEST(StandardOutput, OneFileToStandardOutputReadsBack) {
    TempDir dir;
    WriteAll(dir.path("map.bis"), ReadAll(kSampleBis));
    const CliResult counts = Cli({"--json", "open", dir.path("map.bis"), "vectorize", "join"});
    ASSERT_EQ(counts.code, 0) << counts.err;
    // Parses the whole output rather than its first line, so any text beside the one JSON object
    // would make it throw.
    const auto summary = nlohmann::json::parse(counts.out);

    // With GDAL the map export's GeoJSON, longitude and latitude: it needs
    // a coordinate system.
    WriteAll(dir.path("map.wld"), "10\n0\n0\n-10\n1335833.89\n6446275.84\n");
    std::vector<std::string> args{"--format",  "GeoJSON", "open",   dir.path("map.bis"),
                                  "vectorize", "join",    "export", "-"};
    if (MEZORIN_HAVE_GDAL_EXPORTS) args.insert(args.begin(), {"--srs", "EPSG:3857"});
    const Piped geojson = RunPiped(args, dir);
    ASSERT_EQ(geojson.code, 0) << geojson.err;
    // A line feature per line, one per connection: the program's own GeoJSON
    // ("kind"), or the map export's four layers in one ("layer").
    const auto collection = nlohmann::json::parse(geojson.out);
    int lines = 0, connections = 0;
    for (const auto& feature : collection["features"]) {
        const auto& properties = feature["properties"];
        // value() returns "" for a missing property, so one expression fits both shapes of
        // GeoJSON. The condition is a bool and adds 1 or 0 to the count.
        lines += properties.value("kind", "") == "line" || properties.value("layer", "") == "lines";
        connections += properties.value("kind", "") == "connection" || properties.value("layer", "") == "connections";
    }
    EXPECT_EQ(lines, summary["lines"]);
    EXPECT_EQ(connections, summary["connections"]);
    // The messages moved to standard error.
    EXPECT_NE(geojson.err.find("Hotovo\n"), std::string::npos) << geojson.err;
    EXPECT_NE(geojson.err.find("Počet chyb "), std::string::npos) << geojson.err;
    // The child process has the same current folder as the test, so a program that took "-" for a
    // file name would have left a file here.
    EXPECT_FALSE(fs::exists("-"));

    const Piped raster = RunPiped({"open", dir.path("map.bis"), "save-raster", "-"}, dir);
    ASSERT_EQ(raster.code, 0) << raster.err;
    // Compared inside EXPECT_TRUE so that a failure prints the size instead of two binary files.
    EXPECT_TRUE(raster.out == ReadAll(kSampleBis)) << raster.out.size() << " bytes";

    const Piped whole = RunPiped({"--format", "svg", dir.path("map.bis"), "-"}, dir);
    ASSERT_EQ(whole.code, 0) << whole.err;
    EXPECT_EQ(whole.out.substr(0, 5), "<?xml");
    EXPECT_EQ(whole.err.find("wrote"), std::string::npos);

#if MEZORIN_HAVE_QT_TESTS
    const Piped png = RunPiped({"open", dir.path("map.bis"), "render", "-"}, dir);
    ASSERT_EQ(png.code, 0) << png.err;
    // The checks below read the bytes up to index 23, so the output must be longer than that
    // before they run.
    ASSERT_GT(png.out.size(), 24u);
    EXPECT_EQ(png.out.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // The header's size is the raster's.
    const std::string bis = ReadAll(kSampleBis);
    // PNG stores its numbers with the high byte first: 00 00 04 B0 is 4 * 256 + 176 = 1200. The
    // cast to unsigned char is needed because a plain char may be signed, and a byte of 0x80 or
    // more would then spread its sign over the higher bits.
    auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(png.out[at]) << 24) | (static_cast<unsigned char>(png.out[at + 1]) << 16) |
               (static_cast<unsigned char>(png.out[at + 2]) << 8) | static_cast<unsigned char>(png.out[at + 3]);
    };
    // The .bis header has the low byte first: F4 01 00 00 is 244 + 256 = 500. It also gives the
    // height before the width, so the offsets below are crossed: the PNG has its width at 16 and
    // its height at 20.
    auto le32 = [&](std::size_t at) {
        return static_cast<unsigned char>(bis[at]) | (static_cast<unsigned char>(bis[at + 1]) << 8) |
               (static_cast<unsigned char>(bis[at + 2]) << 16) | (static_cast<unsigned char>(bis[at + 3]) << 24);
    };
    EXPECT_EQ(be32(16), le32(4));  // width
    EXPECT_EQ(be32(20), le32(0));  // height
#endif
}

// Each case is refused with exit code 2 and an empty standard output, so a reader at the other end
// of a pipe does not receive half a result. The last case is refused because the summary and the
// raster would share one stream.
TEST(StandardOutput, WhatCannotGoToStandardOutputIsRefused) {
    TempDir dir;
    WriteAll(dir.path("map.bis"), ReadAll(kSampleBis));
    const std::string in = dir.path("map.bis");
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"open", in, "vectorize", "save", "-"}, "'save' writes two files"},
        {{"open", in, "vectorize", "export", "-"}, "needs --format"},
        // A program without GDAL refuses any other format before it looks at the name.
        {{"--format", "GPKG", "open", in, "vectorize", "export", "-"},
         MEZORIN_HAVE_GDAL_EXPORTS ? "needs --format svg, dxf or geojson" : "need GDAL"},
        {{"--format", "svg", "open", in, "save-raster", "-", "vectorize", "export", "-"}, "only one command"},
        {{"--json", "open", in, "save-raster", "-"}, "--json"},
    };
    for (const auto& c : cases) {
        const CliResult r = Cli(c.args);
        EXPECT_EQ(r.code, 2) << c.says;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

// Writes into a C stream, so that the bar and the messages land in one file
// in the order they were printed.
class FileBuffer : public std::streambuf {
public:
    // Sets no put area, so each character written to the stream goes straight to overflow and on
    // into the FILE. The stream then holds nothing back, and its text keeps its place among what
    // the bar prints through the same FILE.
    explicit FileBuffer(std::FILE* file) : file_(file) {}

protected:
    // For EOF there is no character to write, and 0 reports success. Otherwise the result of fputc
    // is passed on, so a failed write returns EOF and the ostream marks itself bad.
    int overflow(int c) override { return c == EOF ? 0 : std::fputc(c, file_); }

private:
    // Borrowed: the caller closes it, and must not write through the stream afterwards.
    std::FILE* file_;
};

// Calls RunOnConsole directly, because the bar has to be handed in through ConsoleOptions. The
// bar, the messages and the errors all end in one file, which is then searched for what stands
// right before each message.
TEST(ConsoleProgress, TheBarIsClearedBeforeAMessageOrAnError) {
    TempDir dir;
    WriteAll(dir.path("map.bis"), ReadAll(kSampleBis));
    WriteAll(dir.path("bad.bis"), "xx");
    std::FILE* terminal = std::fopen(dir.path("terminal").c_str(), "w+");
    ASSERT_NE(terminal, nullptr);
    FileBuffer buffer(terminal);
    std::ostream stream(&buffer);
    TerminalProgress bar(terminal, true);
    ConsoleOptions console;
    console.progress = &bar;

    // The steps below open, vectorize and join, and render nothing, so empty answers are enough
    // here.
    struct NoImages : ImageSupport {
        std::optional<PixelGrid> readImage(const std::string&, RasterFileKind, Progress&) override { return {}; }
        std::string rasterPng(const PixelGrid&) override { return {}; }
        void renderView(const std::string&, const Session&) override {}
    } images;
    // The last open fails on purpose: it yields the error message to look for and the return value
    // 1.
    const std::vector<CommandStep> steps = {{Command::Open, dir.path("map.bis")},
                                            {Command::Vectorize, {}},
                                            {Command::Join, {}},
                                            {Command::Open, dir.path("bad.bis")}};
    EXPECT_EQ(RunOnConsole(steps, images, {}, console, "mezorin-cli", stream, stream), 1);
    // Closing flushes the C buffer; the file is read by name on the next line and could otherwise
    // lack its end.
    std::fclose(terminal);
    const std::string text = ReadAll(dir.path("terminal"));
    ASSERT_NE(text.find('%'), std::string::npos) << "no bar was drawn";
    // A carriage return followed by the terminal sequence that erases to the end of the line.
    const std::string cleared = "\r\033[K";
    for (const std::string line : {"Hotovo\n", "Počet chyb ", "mezorin-cli: open: "}) {
        const std::size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        // What precedes the line is the end of a line or a cleared bar.
        EXPECT_TRUE(at == 0 || text[at - 1] == '\n' ||
                    (at >= cleared.size() && text.substr(at - cleared.size(), cleared.size()) == cleared))
            << line;
    }
}

}  // namespace
}  // namespace mz
