// The command line around its outputs: a closed standard output, outputs that
// would destroy their own input, and names that look like options.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "support/cli_run.h"
#include "support/test_files.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using test::Cli;
using test::CliResult;
using test::ReadAll;
using test::TempDir;
using test::WriteAll;

const std::string kSampleBis = MEZORIN_SAMPLES "/hershey_cities.bis";

// The search resumes one character after each match, so overlapping occurrences count too: "aa" is
// found twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Runs the real mezorin-cli with `args`, its standard output a pipe nobody
// reads any more, its standard error into `errFile`; returns the exit status
// (128 + signal when a signal ended it).
int RunWithClosedOutput(const std::vector<std::string>& args, const std::string& errFile) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    ::close(fds[0]);
    // The read end is closed before the fork, so the child inherits no copy of it. Were one still
    // open, writes would land in the pipe's buffer and the closed output would go unnoticed.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        // execv wants an array of mutable char pointers ended by a null. The pointers borrow from
        // `args`, which stays alive until the program image is replaced.
        std::vector<char*> argv{const_cast<char*>(MEZORIN_CLI)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(MEZORIN_CLI, argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A program killed by SIGPIPE (13 on Linux) comes back as 141, and a failed execv as 127, so
    // neither can pass for the expected 0.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

TEST(CommandLineOutput, AClosedStandardOutputDoesNotStopTheWork) {
    TempDir dir;
    const std::string message = "standard output was closed";
    int status = RunWithClosedOutput({"open", kSampleBis, "vectorize", "join", "save", dir.path("one.car")},
                                     dir.path("err-one"));
    std::string err = ReadAll(dir.path("err-one"));
    EXPECT_EQ(status, 0) << err;
    // Exactly one match: the notice must appear, and must not be repeated for later writes.
    EXPECT_EQ(Count(err, message), 1u) << err;
    EXPECT_FALSE(ReadAll(dir.path("one.car")).empty());
    EXPECT_TRUE(fs::exists(dir.path("one.kon")));

    std::vector<std::string> args = {"--batch", dir.path("out"), "--jobs",     "2", "vectorize",
                                     "join",    "save",          "{name}.car", "--"};
    // Four copies of one sample go through two jobs, so each result can be compared with one.car
    // from the single run, and the notice must still appear once for the whole batch.
    for (const char* name : {"a", "b", "c", "d"}) {
        WriteAll(dir.path(std::string(name) + ".bis"), ReadAll(kSampleBis));
        args.push_back(dir.path(std::string(name) + ".bis"));
    }
    status = RunWithClosedOutput(args, dir.path("err-batch"));
    err = ReadAll(dir.path("err-batch"));
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(Count(err, message), 1u) << err;
    for (const char* name : {"a", "b", "c", "d"})
        EXPECT_EQ(ReadAll(dir.path(std::string("out/") + name + ".car")), ReadAll(dir.path("one.car"))) << name;
}

TEST(CommandLineOutput, AnOutputThatIsItsOwnInputIsRefusedBeforeAnythingRuns) {
    TempDir dir;
    const std::string raster = ReadAll(kSampleBis);
    WriteAll(dir.path("in.bis"), raster);
    WriteAll(dir.path("in.kon"), raster);  // a selection file under an odd name
    // The relative target resolves against the link's own directory, so link.bis leads to in.bis
    // beside it.
    fs::create_symlink("in.bis", dir.path("link.bis"));
    // A hard link shares the file but not the path, so comparing names, even resolved ones, would
    // not reveal that they are the same.
    fs::create_hard_link(dir.path("in.bis"), dir.path("hard.bis"));
    fs::create_directory(dir.path("out"));
    // With {name} replaced by "in", the batch case below writes out/in.bis, which through this
    // link is the input itself.
    fs::create_hard_link(dir.path("in.bis"), dir.path("out/in.bis"));

    const std::vector<std::vector<std::string>> refused = {
        {"open", dir.path("in.bis"), "vectorize", "save", dir.path("in.bis")},
        {"open", dir.path("in.bis"), "save-raster", dir.path("./in.bis")},
        {"open", dir.path("in.bis"), "save-raster", dir.path("link.bis")},
        {"open", dir.path("link.bis"), "save-raster", dir.path("hard.bis")},
        {"open", dir.path("in.kon"), "vectorize", "save", dir.path("in.car")},  // in.car's connection file
        {"open", dir.path("in.bis"), "open", dir.path("in.kon"), "save-raster", dir.path("hard.bis")},
        {"--batch", dir.path("out"), "save-raster", "{name}.bis", "--", dir.path("in.bis")},
    };
    for (const auto& args : refused) {
        const CliResult r = Cli(args);
        EXPECT_EQ(r.code, 2) << args[1] << " ... " << args.back();
        EXPECT_NE(r.err.find("would overwrite"), std::string::npos) << r.err;
    }
    // The symbolic and hard links all lead to this one file, so checking it covers a write through
    // any of them.
    EXPECT_EQ(ReadAll(dir.path("in.bis")), raster);
    EXPECT_EQ(ReadAll(dir.path("in.kon")), raster);
    EXPECT_FALSE(fs::exists(dir.path("in.car")));

    // A file written first and opened after is not an input it overwrites;
    // any name will do for a selection file.
    WriteAll(dir.path("later.raster"), "whatever was there");
    // The first save-raster replaces the placeholder text, and the second open has to read that
    // new content for vectorize and save to succeed.
    const CliResult r = Cli({"open", dir.path("in.bis"), "save-raster", dir.path("later.raster"), "open",
                             dir.path("later.raster"), "vectorize", "save", dir.path("later.car")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadAll(dir.path("later.raster")), raster);
}

TEST(CommandLineOutput, ANameBeginningWithADashGetsAHint) {
    TempDir dir;
    WriteAll(dir.path("in.bis"), ReadAll(kSampleBis));
    for (const char* command : {"save", "save-raster"}) {
        // The name is passed bare, since a directory in front of it would hide the leading dash.
        const CliResult r = Cli({"open", dir.path("in.bis"), "vectorize", command, "-x.car"});
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("'./-x.car'"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("'--'"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace mz
