/*
 * Runs the command line on lists of arguments and checks the exit code, the messages and the files
 * that come out. Code 2 stands for a list refused before anything ran, code 1 for a run or batch
 * in which something failed, and 0 for success, so many tests pair the code with files that must
 * or must not exist. Inputs are mostly small rasters written into a TempDir of the test's own.
 * Other tests hold the command table returned by AllCommands against the help text and the README,
 * whose table can be rewritten from the same rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "cli/command_line.h"
#include "session/commands.h"
#include "support/cli_run.h"
#include "support/test_files.h"

namespace mz {
namespace {

using test::ReadAll;
using test::SelectionBytes;
using test::TempDir;
using test::WriteAll;

using test::Cli;
using test::CliResult;
using test::Lines;

// The comparison takes in the whole file, header included, so reading and writing a raster must be
// exact inverses and not merely keep the same pixels.
TEST(CommandLine, OpenThenSaveRasterRoundTrips) {
    TempDir dir;
    const std::string bytes = test::RandomSelectionBytes(37, 23, 0.4, 7);
    WriteAll(dir.path("in.bis"), bytes);
    const CliResult r = Cli({"open", dir.path("in.bis"), "save-raster", dir.path("out.bis")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadAll(dir.path("out.bis")), bytes);
}

// The input is a good raster, so the refusals come from checking the list itself. Each case has
// one fault and must give exit code 2 and a single line that contains the words in `mentions`,
// such as the name of the command at fault.
TEST(CommandLine, OrderIsCheckedBeforeAnythingRuns) {
    TempDir dir;
    WriteAll(dir.path("in.bis"), SelectionBytes({"#.#", "..."}));
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // The order rules start again at each open: after "vectorize join open", a join is refused
    // because the newly opened raster has not been vectorized. In a batch the commands are counted
    // from 1 without an open, so in "vectorize join join" the second join is command 3. Two inputs
    // a/x.bis and b/x.png share the stem x and would both write x.bis, and the TempDir itself as
    // output folder would put in.bis onto the input.
    const std::vector<Case> cases = {
        {{}, "no commands"},
        {{"repair"}, "'repair'"},
        {{"open", dir.path("in.bis"), "join"}, "'join'"},
        {{"open", dir.path("in.bis"), "save", dir.path("x.car")}, "'save'"},
        {{"open", dir.path("in.bis"), "vectorize", "repair"}, "'repair'"},
        {{"open", dir.path("in.bis"), "vectorize", "vectorize"}, "'vectorize'"},
        {{"open", dir.path("in.bis"), "vectorize", "join", "open", dir.path("in.bis"), "join"}, "'join'"},
        {{"save-raster", dir.path("y.bis")}, "'save-raster'"},
        {{"open"}, "needs a file name"},
        {{"open", dir.path("in.bis"), "frobnicate"}, "unknown command 'frobnicate'"},
        {{"--bogus"}, "--bogus"},
        {{"open", dir.path("in.bis"), "export", dir.path("x.svg")}, "'export'"},
        {{"open", dir.path("in.bis"), "vectorize", "export", dir.path("x.txt")},
         "'export' needs a name ending in .svg"},
        {{"--format", "NoSuchFormat", "open", dir.path("in.bis")}, "--format"},
        {{"--simplify", "-1", "open", dir.path("in.bis")}, "--simplify"},
        {{"--min-length", "abc", "open", dir.path("in.bis")}, "--min-length"},
        {{"open", dir.path("in.bis"), "vectorize", "elevate", "1,2", "3,4", "100", "10"}, "'elevate'"},
        {{"open", dir.path("in.bis"), "vectorize", "join", "elevate", "1,2", "3,4", "100"}, "four values"},
        {{"open", dir.path("in.bis"), "vectorize", "join", "elevate", "1;2", "3,4", "100", "10"}, "first point '1;2'"},
        {{"open", dir.path("in.bis"), "vectorize", "join", "elevate", "1,2", "3,4", "x", "10"}, "start height 'x'"},
        {{"open", dir.path("in.bis"), "vectorize", "join", "elevate", "1,2", "1,2", "0", "10"}, "the same"},
        {{"render", dir.path("x.png")}, "'render'"},
        {{"open", dir.path("in.bis"), "render", dir.path("x.jpg")}, "ending in .png"},
        {{"--threshold", "256", "open", dir.path("in.bis")}, "--threshold"},
        {{"--jobs", "2", "open", dir.path("in.bis")}, "--batch"},
        {{"--batch", dir.path("out"), "--jobs", "0", "repair", "--", dir.path("in.bis")}, "--jobs"},
        {{"--batch", dir.path("out"), "--", dir.path("in.bis")}, "no commands"},
        {{"--batch", dir.path("out"), "repair"}, "after '--'"},
        {{"--batch", dir.path("out"), "open", dir.path("in.bis"), "--", dir.path("in.bis")}, "leave 'open' out"},
        {{"--batch", dir.path("out"), "vectorize", "join", "join", "--", dir.path("in.bis")}, "(command 3)"},
        {{"--batch", dir.path("out"), "save-raster", "x.bis", "--", dir.path("in.bis")}, "must contain {name}"},
        {{"--batch", dir.path("out"), "save-raster", "a/{name}.bis", "--", dir.path("in.bis")}, "without '/'"},
        {{"--batch", dir.path("out"), "save-raster", "{name}.bis", "--", dir.path("in.bis"), dir.path("in.bis")},
         "given twice"},
        {{"--batch", dir.path("out"), "save-raster", "{name}.bis", "--", dir.path("a/x.bis"), dir.path("b/x.png")},
         "would both write"},
        {{"--batch", dir.path(""), "save-raster", "{name}.bis", "--", dir.path("in.bis")}, "overwrite an input"},
    };
    for (const auto& c : cases) {
        const CliResult r = Cli(c.args);
        EXPECT_EQ(r.code, 2) << c.mentions;
        // One fault gives one line, so the first problem found ends the check and no usage text
        // follows it.
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    }
    // Nothing ran: the first open of a refused list wrote nothing.
    const CliResult r = Cli({"open", dir.path("in.bis"), "save-raster", dir.path("y.bis"), "join"});
    // The first two commands are fine and just the final join breaks the order, so the missing
    // y.bis shows that the list is checked to its end before the first command runs.
    EXPECT_EQ(r.code, 2);
    EXPECT_FALSE(std::filesystem::exists(dir.path("y.bis")));
}

// One command list writing one file twice, by whatever name, is refused
// before anything runs: the second write would silently destroy the first
// (save's connection file turned into a raster).
TEST(CommandLine, AFileWrittenTwiceIsAUsageErrorBeforeAnythingRuns) {
    TempDir dir;
    WriteAll(dir.path("in.bis"), SelectionBytes({"#.#", "..."}));
    std::filesystem::create_directory(dir.path("sub"));
    WriteAll(dir.path("existing.svg"), "earlier");
    // Two names for one existing file, neither of them a link to the other. Comparing path texts,
    // even with links resolved, can't tell that they are the same.
    std::filesystem::create_hard_link(dir.path("existing.svg"), dir.path("hard.svg"));
    // The target is relative to the folder of the link, and sub/real.bis does not exist yet. The
    // check must therefore follow a link whose target is still missing, since writing through it
    // would create that file.
    std::filesystem::create_symlink("sub/real.bis", dir.path("link.bis"));
    // These words make commands 1 and 2, so the first command of a tail is command 3 in the
    // messages.
    const std::vector<std::string> run{"open", dir.path("in.bis"), "vectorize"};
    // Works on a copy of `run`, so each case starts from the same two commands.
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> args = run;
        args.insert(args.end(), tail.begin(), tail.end());
        return args;
    };
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // save with a.car also writes a.kon, a name that does not appear among the arguments. In the
    // first case open, vectorize and save are commands 1 to 3, so the clashing save-raster is
    // command 4; with the two swapped it is command 3. In the batch there is no open to count, so
    // vectorize, save, save-raster ends at 3 as well.
    const std::vector<Case> cases = {
        {with({"save", dir.path("a.car"), "save-raster", dir.path("a.kon")}), "'save-raster' (command 4)"},
        {with({"save-raster", dir.path("a.kon"), "save", dir.path("a.car")}), "'save-raster' (command 3) writes"},
        {with({"save", dir.path("a.car"), "join", "save", dir.path("a.car")}), "again"},
        {with({"save-raster", dir.path("r.bis"), "save-raster", dir.path("sub/../r.bis")}), "the same file as"},
        {with({"save-raster", dir.path("sub/real.bis"), "save-raster", dir.path("link.bis")}), "the same file as"},
        {with({"export", dir.path("existing.svg"), "export", dir.path("hard.svg")}), "hard.svg"},
        {{"--batch", dir.path("out"), "vectorize", "save", "{name}.car", "save-raster", "{name}.kon", "--",
          dir.path("in.bis")},
         "(command 3)"},
    };
    for (const auto& c : cases) {
        const CliResult r = Cli(c.args);
        EXPECT_EQ(r.code, 2) << c.mentions;
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    }
    // One call in the table would have been enough to create each of these, so their absence shows
    // that none of the lists began to run. The batch must not have made its output folder either.
    EXPECT_FALSE(std::filesystem::exists(dir.path("a.car")));
    EXPECT_FALSE(std::filesystem::exists(dir.path("a.kon")));
    EXPECT_FALSE(std::filesystem::exists(dir.path("r.bis")));
    EXPECT_FALSE(std::filesystem::exists(dir.path("sub/real.bis")));
    EXPECT_FALSE(std::filesystem::exists(dir.path("out")));
    // The old content is still there, so checking the two names did not open the file for writing.
    EXPECT_EQ(ReadAll(dir.path("existing.svg")), "earlier");

    // Streams may be written more than once.
    const CliResult devices = Cli(with({"save-raster", "/dev/null", "save-raster", "/dev/null"}));
    EXPECT_EQ(devices.code, 0) << devices.err;
}

// Separates failures while running from refusals beforehand. The second open can be judged only by
// reading the file, so it fails with code 1 after a.bis has been written; that file stays, and the
// commands after the failure do not run.
TEST(CommandLine, AFailingCommandStopsTheRunAndKeepsEarlierFiles) {
    TempDir dir;
    WriteAll(dir.path("in.bis"), SelectionBytes({"#.#", "..."}));
    WriteAll(dir.path("bad.bis"), "xx");
    const CliResult r = Cli({"open", dir.path("in.bis"), "save-raster", dir.path("a.bis"), "open", dir.path("bad.bis"),
                             "save-raster", dir.path("b.bis")});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(dir.path("bad.bis")), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path("a.bis")));
    EXPECT_FALSE(std::filesystem::exists(dir.path("b.bis")));

    const CliResult missing = Cli({"open", dir.path("missing.bis")});
    // A missing input counts as a failure of the run, with code 1, while the missing output folder
    // below is a usage error with code 2.
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("missing.bis"), std::string::npos);
    // A folder that is not there is found before anything runs.
    const CliResult unwritable = Cli({"open", dir.path("in.bis"), "save-raster", dir.path("no/dir/x.bis")});
    EXPECT_EQ(unwritable.code, 2);
    EXPECT_NE(unwritable.err.find("no/dir/x.bis"), std::string::npos);
}

// The thinning side cycle belongs to the session: a new open does not restart it.
TEST(CommandLine, ThinningSideCycleGoesOnAcrossOpen) {
    TempDir dir;
    // A field of 10 by 10 empty cells, with a filled square of 5 by 5 cells in rows and columns 2
    // to 6.
    std::vector<std::string> rows(10, std::string(10, '.'));
    for (int y = 2; y < 7; ++y) rows[static_cast<std::size_t>(y)].replace(2, 5, "#####");
    WriteAll(dir.path("in.bis"), SelectionBytes(rows));
    // Gives the square without one column or one row; -1 matches no coordinate and leaves that
    // direction alone. expect(-1, 6) clears row 6, and expect(6, -1) clears column 6 from top to
    // bottom.
    auto expect = [&](int dropX, int dropY) {
        auto r = rows;
        for (int y = 2; y < 7; ++y)
            for (int x = 2; x < 7; ++x)
                if (x == dropX || y == dropY) r[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = '.';
        return SelectionBytes(r);
    };
    ASSERT_EQ(Cli({"open", dir.path("in.bis"), "thin", "save-raster", dir.path("1.bis")}).code, 0);
    EXPECT_EQ(ReadAll(dir.path("1.bis")), expect(-1, 6));  // first run: bottom row
    // The second open loads the full square again, so the bottom row is back and a single thin has
    // worked on it. Had the cycle begun again with the open, the result would be the same as
    // 1.bis. It does begin again with each call of Cli, or this run would not start from the
    // bottom side.
    ASSERT_EQ(
        Cli({"open", dir.path("in.bis"), "thin", "open", dir.path("in.bis"), "thin", "save-raster", dir.path("2.bis")})
            .code,
        0);
    EXPECT_EQ(ReadAll(dir.path("2.bis")), expect(6, -1));  // second run, after a new open: right column
}

// The whole job on a real sample: the messages, consistent files, and the same
// result from a second run in the same session.
TEST(CommandLine, WholeJobOnTheSample) {
    TempDir dir;
    // The sample is opened in place, since the outputs go to a TempDir and nothing is written
    // beside it.
    const std::string sample = std::string(MEZORIN_SAMPLES) + "/hershey_cities.bis";
    const CliResult r = Cli({"open", sample, "repair", "vectorize", "join", "save", dir.path("a.car"), "open", sample,
                             "repair", "vectorize", "join", "save", dir.path("b.car")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Two messages for each of the two opens: one from vectorize and one from join.
    ASSERT_EQ(Lines(r.out), 4);
    EXPECT_EQ(r.out.substr(0, 7), "Hotovo\n");
    // The newline in front makes sure that the message starts a line of its own.
    EXPECT_NE(r.out.find("\nPočet chyb "), std::string::npos);
    const std::string car = ReadAll(dir.path("a.car"));
    const std::string kon = ReadAll(dir.path("a.kon"));
    // Nothing that the first pass leaves behind in the session may change the second one, so both
    // pairs of files must have equal bytes.
    EXPECT_EQ(car, ReadAll(dir.path("b.car")));
    EXPECT_EQ(kon, ReadAll(dir.path("b.kon")));
    // The file begins with the size of the raster; the ten characters are 3 digits, a tab, 4
    // digits and CR LF.
    EXPECT_EQ(car.substr(0, 10), "500\t1200\r\n");
    // Two records per line; every text line ends in CR LF.
    const int carLines = Lines(car);
    // Rules out a nearly empty result, for which the comparisons below would hold without saying
    // much.
    EXPECT_GT(carLines, 100);
    // Both files have one line per record, and the .car file has the size line in addition: 201
    // lines there go with 200 here.
    EXPECT_EQ(Lines(kon), carLines - 1);
    EXPECT_EQ(static_cast<int>(std::count(kon.begin(), kon.end(), '\r')), Lines(kon));
}

TEST(CommandLine, HelpDocumentsTheOptionsAndFormats) {
    const CliResult r = Cli({"--help"});
    EXPECT_EQ(r.code, 0);
    // A list kept by hand, so new options have to be added here; the commands themselves are
    // checked from their table in the next test. The word that is missing is named in the failure.
    for (const char* word :
         {"--batch",    "--simplify", "--min-length", "--format",     "--map",  "unjoined_ends", "RFC 7946",
          "GeoPackage", "--jobs",     "--threshold",  "--svg-raster", "{name}", ".svg",          ".dxf",
          ".geojson",   "(+2, +2)",   "y downward",   "Otsu",         "Hotovo", "Počet chyb",    "Exit status"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

// Every row of the command table is in --help (its word, what follows it and
// its caption) and in the README's table of commands (its word, and its
// caption in the window's column).
TEST(CommandTable, EveryRowIsInTheHelpAndTheReadme) {
    const std::string help = Cli({"--help"}).out;
    std::vector<std::string> readmeRows;
    {
        std::istringstream readme(ReadAll(MEZORIN_README));
        for (std::string line; std::getline(readme, line);)
            if (line.starts_with("| ")) readmeRows.push_back(line);
    }
    for (const CommandInfo& info : AllCommands()) {
        const std::string word(info.word);
        std::string usage = "\n  " + word;
        if (!info.usage.empty()) usage += " " + std::string(info.usage);
        std::size_t at = help.find(usage);
        // The match has to end at a space or a newline, otherwise "save" would be found inside
        // "save-raster". When it does not, the search goes on one character later. A match at the
        // very end of the text is fine to test, since indexing a string at its size gives a null
        // character.
        while (at != std::string::npos && help[at + usage.size()] != ' ' && help[at + usage.size()] != '\n')
            at = help.find(usage, at + 1);
        ASSERT_NE(at, std::string::npos) << word << " is not in --help";
        // The entry runs up to the next line that begins with two spaces, or to the end of the
        // text if there is none. A continuation line indented further ends it too, so the caption
        // must stand on the entry's first line.
        const std::string entry = help.substr(at, help.find("\n  ", at + 1) - at);
        if (!info.caption.empty()) {
            EXPECT_NE(entry.find("\"" + std::string(info.caption) + "\": "), std::string::npos) << entry;
        }
        const auto row = std::find_if(readmeRows.begin(), readmeRows.end(), [&](const std::string& line) {
            const auto cell = line.find(" | `" + word);
            // The 4 is the length of " | `", so the character tested is the one after the word. A
            // space means that arguments follow and a backtick that the word stands alone;
            // anything else, such as the hyphen in "save-raster", belongs to a longer word.
            return cell != std::string::npos &&
                   (line[cell + 4 + word.size()] == ' ' || line[cell + 4 + word.size()] == '`');
        });
        ASSERT_NE(row, readmeRows.end()) << word << " is not in the README's table of commands";
        // Cuts out the first cell: it starts after "| " and ends at the first " | ". For "| ab |
        // `x` |" that is found at 4, so 4 - 2 = 2 characters are taken, "ab".
        const std::string window = row->substr(2, row->find(" | ") - 2);
        if (info.caption.empty()) {
            EXPECT_EQ(window, "—") << word;
        } else {
            EXPECT_NE(window.find(info.caption), std::string::npos) << word;
        }
    }
}

// The README's table of commands as the rows make it: the window's control
// (a button's caption, or the menu and its item's), the words of the command
// line and the row's summary.
std::string CommandTableMarkdown() {
    std::string table = "| window | command line | what it does |\n|---|---|---|\n";
    for (const CommandInfo& info : AllCommands()) {
        // Stays a dash for a command with no control in the window; the test above expects the
        // same dash for a row without a caption.
        std::string window = "—";
        // The button is asked first, so a command that has both a button and a menu item is listed
        // under its caption alone.
        if (!info.button.empty()) {
            window = info.caption;
        } else if (!info.caption.empty()) {
            // The menu titles as the window shows them. A new MenuGroup needs a row here: a group
            // that is not listed leaves the dash in the table, as if the command had no control.
            const std::pair<MenuGroup, const char*> menus[] = {{MenuGroup::File, "Soubor"},
                                                               {MenuGroup::Filter, "Filtr"},
                                                               {MenuGroup::Lines, "Čáry"},
                                                               {MenuGroup::Edit, "Úpravy"}};
            for (const auto& [group, name] : menus)
                if (group == info.menu) window = std::string(name) + " → " + std::string(info.menuCaption());
        }
        std::string words(info.word);
        if (!info.usage.empty()) words += " " + std::string(info.usage);
        // The text must match the README byte for byte, so spacing and the final newline count.
        // The search in EveryRowIsInTheHelpAndTheReadme relies on this layout as well.
        table += "| " + window + " | `" + words + "` | " + std::string(info.summary) + " |\n";
    }
    return table;
}

// The README's table of commands is the one the rows make; with
// MEZORIN_UPDATE_README set (the target update_readme) it is rewritten so.
TEST(CommandTable, TheReadmesTableIsMadeFromTheRows) {
    const std::string readme = ReadAll(MEZORIN_README);
    const std::string head = "| window | command line | what it does |\n";
    // The table is found by its heading line, so that line must stay the same here, in
    // CommandTableMarkdown and in the README.
    const std::size_t begin = readme.find(head);
    ASSERT_NE(begin, std::string::npos) << "the README has no table of commands";
    std::size_t end = begin;
    // Moves line by line for as long as a line starts with '|', so the table ends at the first
    // line that does not. `end` is at the start of a line or at the end of the text, also when the
    // last row has no newline after it.
    while (end < readme.size() && readme[end] == '|') {
        const std::size_t line = readme.find('\n', end);
        end = line == std::string::npos ? readme.size() : line + 1;
    }
    const std::string made = CommandTableMarkdown();
    if (std::getenv("MEZORIN_UPDATE_README") != nullptr) {
        // Just the part from begin to end is replaced, so the text around the table is kept. The
        // return skips the comparison, because `readme` still holds the old text and would fail
        // it.
        WriteAll(MEZORIN_README, readme.substr(0, begin) + made + readme.substr(end));
        return;
    }
    EXPECT_EQ(readme.substr(begin, end - begin), made)
        << "the README's table of commands differs from the rows: build the target update_readme";
}

}  // namespace
}  // namespace mz

namespace mz {
namespace {

using test::ReadAll;
using test::TempDir;
using test::WriteAll;

// A final newline adds no empty line at the end, so the size equals the number of lines printed.
// The unnamed namespace keeps this function local to its source file, so the one of the same name
// in cli_run_modes_test.cpp does not clash with it when the tests are linked together.
std::vector<std::string> SplitLines(const std::string& s) {
    std::vector<std::string> lines;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Runs the same batch of six files with one, two and seven jobs and holds each output against a
// run of that file alone. Files handled at the same time must therefore not affect one another,
// and the number of jobs must not change a result.
TEST(Batch, EveryFileOnItsOwnAndABadOneDoesNotStopTheOthers) {
    TempDir dir;
    std::vector<std::string> inputs;
    for (int i = 0; i < 5; ++i) {
        inputs.push_back(dir.path("in" + std::to_string(i) + ".bis"));
        // The arguments differ for every file, so an output written under the wrong name would not
        // match its reference.
        WriteAll(inputs.back(), test::RandomSelectionBytes(20 + i, 9 + 2 * i, 0.3, static_cast<std::uint32_t>(i)));
    }
    const std::string bad = dir.path("bad.bis");
    WriteAll(bad, "xx");
    // One job, fewer jobs than files and more jobs than files.
    for (const char* jobs : {"1", "2", "7"}) {
        SCOPED_TRACE(jobs);
        const std::string out = dir.path(std::string("out") + jobs);  // created by the batch
        std::vector<std::string> args = {"--batch",         out,           "--jobs",     jobs,
                                         "thin-auto",       "save-raster", "{name}.bis", "save-raster",
                                         "{name}-copy.bis", "--"};
        // The bad file is third of the six, with good ones before and after it, so stopping at the
        // failure would leave outputs missing.
        args.insert(args.end(), inputs.begin(), inputs.begin() + 2);
        args.push_back(bad);
        args.insert(args.end(), inputs.begin() + 2, inputs.end());
        const CliResult r = Cli(args);
        EXPECT_EQ(r.code, 1);

        // One line per file: the five good ones on out, the bad one on err.
        const std::vector<std::string> done = SplitLines(r.out);
        ASSERT_EQ(done.size(), 5u) << r.out;
        ASSERT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(bad + ": open: "), std::string::npos) << r.err;
        // Files may finish in any order, so it is not known which counter stands on the error
        // line. The counters of both streams are collected into one string, six characters from
        // each line, which covers "[3/6]" and the character after it. Each number from 1 to 6 must
        // then turn up somewhere; six lines can supply them all only if none is repeated.
        std::string counters = r.err.substr(r.err.find('['), 6);
        for (const std::string& line : done) counters += line.substr(0, 6);
        for (int k = 1; k <= 6; ++k) EXPECT_NE(counters.find("[" + std::to_string(k) + "/6]"), std::string::npos);

        // Each output is what the same commands give in a run of their own.
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const std::string name = "in" + std::to_string(i);
            EXPECT_NE(r.out.find(inputs[i] + ": ok ("), std::string::npos) << r.out;
            // Overwritten in every round, so it must be read before the next input's run; the
            // comparisons below do that.
            const std::string single = dir.path("single.bis");
            ASSERT_EQ(Cli({"open", inputs[i], "thin-auto", "save-raster", single}).code, 0);
            EXPECT_NE(ReadAll(single), ReadAll(inputs[i])) << name;  // the filter did something
            EXPECT_EQ(ReadAll(out + "/" + name + ".bis"), ReadAll(single)) << name;
            // Two save-raster commands in one list: the second must see the same raster, so saving
            // must not change it.
            EXPECT_EQ(ReadAll(out + "/" + name + "-copy.bis"), ReadAll(single)) << name;
        }
        EXPECT_FALSE(std::filesystem::exists(out + "/bad.bis"));
    }

    // With no failing file the exit code is 0 and standard error stays empty. Together with the
    // runs above this shows that the 1 came from the bad file.
    const CliResult good = Cli({"--batch", dir.path("good"), "save-raster", "{name}.bis", "--", inputs[0], inputs[1]});
    EXPECT_EQ(good.code, 0) << good.err;
    EXPECT_EQ(good.err, "");
}

// A plain file already has the name of the output folder, so the folder can't be created. That
// comes out when the batch starts and not while its arguments are checked, which is why the code
// is 1 and not 2. The message has to name the path.
TEST(Batch, AnOutputFolderThatCannotBeMadeFailsTheRun) {
    TempDir dir;
    WriteAll(dir.path("in.bis"), test::SelectionBytes({"#."}));
    WriteAll(dir.path("file"), "");
    const CliResult r = Cli({"--batch", dir.path("file"), "save-raster", "{name}.bis", "--", dir.path("in.bis")});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(dir.path("file")), std::string::npos) << r.err;
}

}  // namespace
}  // namespace mz
