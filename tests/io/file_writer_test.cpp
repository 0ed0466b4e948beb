// The one writer of output files: what it replaces, what it writes into, what
// it refuses, and that a pair of files is replaced together.
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include "document/progress.h"
#include "io/file_util.h"
#include "io/result_files.h"
#include "support/test_files.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using test::ReadAll;
using test::TempDir;
using test::WriteAll;

// The names in `dir`, sorted.
std::vector<std::string> Entries(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.root())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The message of the MezorinError `write` throws ("" when it throws none).
std::string ErrorOf(const std::function<void()>& write) {
    try {
        write();
    } catch (const MezorinError& e) {
        return e.what();
    }
    return "";
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

Hmapa MapOfHeight(std::int32_t height) {
    Hmapa map;
    map.height = height;
    map.width = 5;
    map.addLine().addPoint(1, 2);
    return map;
}

// A table of `n` records, so that the .kon has n lines.
ConnectionTable TableOf(std::int32_t n) {
    ConnectionTable table;
    table.records.resize(static_cast<std::size_t>(n));
    table.connectionCount = n;
    return table;
}

TEST(FileWriter, WritesThroughSymbolicLinksAndKeepsThem) {
    TempDir dir;
    fs::create_directory(dir.path("real"));
    WriteAll(dir.path("real/old.svg"), "old");
    fs::create_symlink("real/old.svg", dir.path("to-old.svg"));
    fs::create_symlink("real/new.svg", dir.path("dangling.svg"));
    fs::create_symlink("to-old.svg", dir.path("chain.svg"));

    for (const char* name : {"to-old.svg", "dangling.svg", "chain.svg"}) {
        WriteFileAtomically(dir.path(name), std::string("via ") + name);
        EXPECT_TRUE(fs::is_symlink(dir.path(name))) << name;
        EXPECT_EQ(ReadAll(dir.path(name)), std::string("via ") + name);
    }
    EXPECT_EQ(ReadAll(dir.path("real/old.svg")), "via chain.svg");
    EXPECT_EQ(ReadAll(dir.path("real/new.svg")), "via dangling.svg");

    fs::create_symlink("loop-b", dir.path("loop-a"));
    fs::create_symlink("loop-a", dir.path("loop-b"));
    const std::string why = ErrorOf([&] { WriteFileAtomically(dir.path("loop-a"), "x"); });
    EXPECT_TRUE(Contains(why, "loop-a") && Contains(why, std::strerror(ELOOP))) << why;
    EXPECT_EQ(Entries(dir),
              (std::vector<std::string>{"chain.svg", "dangling.svg", "loop-a", "loop-b", "real", "to-old.svg"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path("real")), fs::directory_iterator()), 2);
}

TEST(FileWriter, WritesIntoDevicesAndFifosInPlace) {
    TempDir dir;
    if (::mknod(dir.path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        ::mknod(dir.path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "cannot make device nodes here: " << std::strerror(errno);

    WriteFileAtomically(dir.path("null"), "into the void");
    EXPECT_TRUE(fs::is_character_file(dir.path("null")));

    const std::string why = ErrorOf([&] { WriteFileAtomically(dir.path("full"), "no room"); });
    EXPECT_TRUE(Contains(why, "full") && Contains(why, std::strerror(ENOSPC))) << why;
    EXPECT_TRUE(fs::is_character_file(dir.path("full")));

    // A save whose line file is a device: the device gets the lines, the
    // connection file is written as usual.
    SaveResult(dir.path("null"), MapOfHeight(3), TableOf(1));
    EXPECT_TRUE(fs::is_character_file(dir.path("null")));
    EXPECT_EQ(ReadAll(dir.path("null.kon")), "0\t0\t0\t0\t-1\t0\t0\t-1\r\n");

    ASSERT_EQ(::mkfifo(dir.path("pipe").c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = ReadAll(dir.path("pipe")); });
    WriteFileAtomically(dir.path("pipe"), std::string(100000, 'p'));
    reader.join();
    EXPECT_EQ(received, std::string(100000, 'p'));
    EXPECT_TRUE(fs::is_fifo(dir.path("pipe")));
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"full", "null", "null.kon", "pipe"}));

    // A pipe without a name, as a shell's `|` gives the standard output,
    // reached through /proc/self/fd and a link to it (as /dev/stdout is).
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    fs::create_symlink("/proc/self/fd/" + std::to_string(ends[1]), dir.path("stdout"));
    std::string piped;
    std::thread drain([&] {
        char buf[4096];
        for (ssize_t n; (n = ::read(ends[0], buf, sizeof buf)) > 0;) piped.append(buf, static_cast<std::size_t>(n));
    });
    const std::string failure = ErrorOf([&] { WriteFileAtomically(dir.path("stdout"), std::string(100000, 's')); });
    ::close(ends[1]);
    drain.join();
    ::close(ends[0]);
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(piped == std::string(100000, 's')) << piped.size() << " bytes";
    EXPECT_TRUE(fs::is_symlink(dir.path("stdout")));
}

TEST(FileWriter, RefusesFoldersSocketsAndOneFileUnderTwoNames) {
    TempDir dir;
    fs::create_directory(dir.path("folder.car"));
    std::string why = ErrorOf([&] { WriteFileAtomically(dir.path("folder.car"), "x"); });
    EXPECT_TRUE(Contains(why, "folder.car") && Contains(why, "folder")) << why;

    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = dir.path("sock.car");
    if (sockPath.size() < sizeof addr.sun_path) {
        std::strcpy(addr.sun_path, sockPath.c_str());
        ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        why = ErrorOf([&] { WriteFileAtomically(sockPath, "x"); });
        EXPECT_TRUE(Contains(why, "sock.car") && Contains(why, "socket")) << why;
        fs::remove(sockPath);
    }
    ::close(sock);

    // The connection file is a link to the line file: saving would leave one
    // file holding half the pair.
    WriteAll(dir.path("pair.car"), "lines");
    fs::create_symlink("pair.car", dir.path("pair.kon"));
    why = ErrorOf([&] { SaveResult(dir.path("pair.car"), MapOfHeight(3), TableOf(1)); });
    EXPECT_TRUE(Contains(why, "same file")) << why;
    EXPECT_EQ(ReadAll(dir.path("pair.car")), "lines");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"folder.car", "pair.car", "pair.kon"}));
}

TEST(FileWriter, KeepsModeOwnerAndGroupAndLeavesOtherHardLinksAlone) {
    TempDir dir;
    WriteAll(dir.path("out.geojson"), "old");
    ASSERT_EQ(::chmod(dir.path("out.geojson").c_str(), 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(dir.path("out.geojson").c_str(), 1234, 5678), 0);
    }
    fs::create_hard_link(dir.path("out.geojson"), dir.path("other-name.geojson"));

    WriteFileAtomically(dir.path("out.geojson"), "new");
    struct stat st {};
    ASSERT_EQ(::stat(dir.path("out.geojson").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 5678u);
    }
    EXPECT_EQ(ReadAll(dir.path("out.geojson")), "new");
    EXPECT_EQ(ReadAll(dir.path("other-name.geojson")), "old");

    // A new file gets the mode the umask allows.
    const mode_t old = ::umask(027);
    WriteFileAtomically(dir.path("fresh.dxf"), "x");
    ::umask(old);
    ASSERT_EQ(::stat(dir.path("fresh.dxf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Runs `body` in a child process as the unprivileged user "nobody" (uid and
// gid 65534) when this process is root, as itself otherwise; the child's exit
// status is `body`'s result.
int AsUnprivileged(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                                 ::setresuid(65534, 65534, 65534) != 0))
            ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

TEST(FileWriter, RefusesFilesTheUserMayNotWrite) {
    TempDir dir;
    ASSERT_EQ(::chmod(dir.root().c_str(), 0777), 0);
    const bool root = ::geteuid() == 0;
    // Someone else's read-only file in a folder the user may write.
    WriteAll(dir.path("theirs.svg"), "theirs");
    ASSERT_EQ(::chmod(dir.path("theirs.svg").c_str(), 0444), 0);
    // A pair whose line file the user may write, but not the connection file.
    WriteAll(dir.path("mixed.car"), "old lines");
    WriteAll(dir.path("mixed.kon"), "old ends");
    ASSERT_EQ(::chmod(dir.path("mixed.car").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir.path("mixed.kon").c_str(), 0444), 0);
    if (root) {
        ASSERT_EQ(::chown(dir.path("mixed.car").c_str(), 65534, 65534), 0);
    }

    const int status = AsUnprivileged([&] {
        const std::string denied = std::strerror(EACCES);
        std::string why = ErrorOf([&] { WriteFileAtomically(dir.path("theirs.svg"), "mine"); });
        if (!Contains(why, "theirs.svg") || !Contains(why, denied)) return 1;
        why = ErrorOf([&] { SaveResult(dir.path("mixed.car"), MapOfHeight(3), TableOf(1)); });
        if (!Contains(why, "mixed.kon") || !Contains(why, denied)) return 2;
        return 0;
    });
    if (status == 99) GTEST_SKIP() << "cannot drop to an unprivileged user";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadAll(dir.path("theirs.svg")), "theirs");
    EXPECT_EQ(ReadAll(dir.path("mixed.car")), "old lines");
    EXPECT_EQ(ReadAll(dir.path("mixed.kon")), "old ends");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"mixed.car", "mixed.kon", "theirs.svg"}));
}

// Sets or clears the immutable flag; false when the file system or the user
// cannot.
bool SetImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

TEST(FileWriter, AnImmutableConnectionFileStopsTheSaveBeforeEitherFileIsReplaced) {
    TempDir dir;
    WriteAll(dir.path("out.car"), "old lines");
    WriteAll(dir.path("out.kon"), "old ends");
    if (!SetImmutable(dir.path("out.kon"), true))
        GTEST_SKIP() << "the immutable flag is not available here (needs root and a file system that has it)";
    const std::string why = ErrorOf([&] { SaveResult(dir.path("out.car"), MapOfHeight(3), TableOf(1)); });
    SetImmutable(dir.path("out.kon"), false);
    EXPECT_TRUE(Contains(why, "out.kon") && Contains(why, std::strerror(EPERM))) << why;
    EXPECT_EQ(ReadAll(dir.path("out.car")), "old lines");
    EXPECT_EQ(ReadAll(dir.path("out.kon")), "old ends");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"out.car", "out.kon"}));
}

// Renames that fail from the `failAt`-th call on.
std::atomic<int> renameCalls{0};
int failAt = 0;
int FailingRename(const char* from, const char* to) {
    if (++renameCalls >= failAt) {
        errno = EIO;
        return -1;
    }
    return ::rename(from, to);
}

TEST(FileWriter, AFailedSecondRenamePutsTheFirstFileBack) {
    for (const bool earlier : {true, false}) {
        TempDir dir;
        if (earlier) {
            WriteAll(dir.path("out.car"), "old lines");
            WriteAll(dir.path("out.kon"), "old ends");
        }
        renameCalls = 0;
        failAt = 2;
        const std::string why = ErrorOf([&] {
            detail::WriteFilesAtomically({{dir.path("out.car"), "new lines"}, {dir.path("out.kon"), "new ends"}},
                                         FailingRename);
        });
        EXPECT_TRUE(Contains(why, "out.kon") && Contains(why, std::strerror(EIO))) << why;
        if (earlier) {
            EXPECT_EQ(ReadAll(dir.path("out.car")), "old lines");
            EXPECT_EQ(ReadAll(dir.path("out.kon")), "old ends");
            EXPECT_EQ(Entries(dir), (std::vector<std::string>{"out.car", "out.kon"}));
        } else {
            EXPECT_TRUE(Entries(dir).empty());
        }
    }
}

// Files of a set that a write no longer makes (an earlier export's .prj) go
// with the commit: the names themselves, a link but not what it points at;
// a failed commit puts them back with the rest.
TEST(FileWriter, StaleFilesOfTheSetGoWithTheCommitOrStay) {
    TempDir dir;
    WriteAll(dir.path("a.shp"), "old shapes");
    WriteAll(dir.path("a.prj"), "old coordinate system");
    WriteAll(dir.path("elsewhere"), "someone's file");
    std::filesystem::create_symlink("elsewhere", dir.path("a.qix"));
    WriteBuffersAtomically({{dir.path("a.shp"), "new shapes"}},
                           {dir.path("a.prj"), dir.path("a.qix"), dir.path("a.cpg"), dir.path("a.shp")});
    EXPECT_EQ(ReadAll(dir.path("a.shp")), "new shapes");
    EXPECT_EQ(ReadAll(dir.path("elsewhere")), "someone's file");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"a.shp", "elsewhere"}));

    WriteAll(dir.path("a.prj"), "old coordinate system");
    renameCalls = 0;
    failAt = 2;
    const std::string why = ErrorOf([&] {
        detail::WriteFilesAtomically({{dir.path("a.shp"), "newer"}, {dir.path("a.shx"), "index"}}, FailingRename,
                                     {dir.path("a.prj")});
    });
    EXPECT_TRUE(Contains(why, std::strerror(EIO))) << why;
    EXPECT_EQ(ReadAll(dir.path("a.shp")), "new shapes");
    EXPECT_EQ(ReadAll(dir.path("a.prj")), "old coordinate system");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"a.prj", "a.shp", "elsewhere"}));
}

TEST(FileWriter, RemovesTemporariesAndLocksAKilledWriterLeft) {
    TempDir dir;
    for (const char* stray : {".out.car.tmp-AbC123", ".out.kon.tmp-zz9ZZ9", ".out.car.lock"})
        WriteAll(dir.path(stray), "left by a killed save");
    // Names that only look alike are someone else's.
    for (const char* kept : {".out.car.tmp-notmine", ".out.car.tmp-ab.123", ".other.car.tmp-AbC123"})
        WriteAll(dir.path(kept), "keep");
    SaveResult(dir.path("out.car"), MapOfHeight(3), TableOf(1));
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{".other.car.tmp-AbC123", ".out.car.tmp-ab.123",
                                                      ".out.car.tmp-notmine", "out.car", "out.kon"}));
}

// Names as long as the file system takes: the temporaries and the lock are
// made from a shortened name (whole characters, a hash of the whole name), and
// those a killed writer left are still found.
TEST(FileWriter, NamesUpToTheFileSystemsLimitAreWritten) {
    TempDir dir;
    const long max = ::pathconf(dir.root().c_str(), _PC_NAME_MAX);
    ASSERT_GT(max, 20);
    const auto n = static_cast<std::size_t>(max);
    for (const std::size_t length : {n - 12, n - 11, n - 1, n}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'a') + ".car";
        const std::string stray = "." + detail::TemporaryStem(name, max) + ".tmp-AbC123";
        WriteAll(dir.path(stray), "left by a killed save");
        WriteFileAtomically(dir.path(name), "lines");
        EXPECT_EQ(ReadAll(dir.path(name)), "lines");
        EXPECT_EQ(Entries(dir), std::vector<std::string>{name});
        fs::remove(dir.path(name));
    }
    // A save's pair at the limit.
    const std::string name = std::string(n - 4, 'b') + ".car";
    SaveResult(dir.path(name), MapOfHeight(3), TableOf(1));
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{name, std::string(n - 4, 'b') + ".kon"}));
}

TEST(FileWriter, TemporaryStemsFitAndStayApart) {
    EXPECT_EQ(detail::TemporaryStem("out.car", 255), "out.car");
    EXPECT_EQ(detail::TemporaryStem(std::string(243, 'x'), 255), std::string(243, 'x'));  // 1 + 243 + 11 = 255
    const std::string a = std::string(250, 'x') + "a", b = std::string(250, 'x') + "b";
    const std::string stemA = detail::TemporaryStem(a, 255);
    EXPECT_EQ(stemA.size(), 243u);
    EXPECT_NE(stemA, detail::TemporaryStem(b, 255));
    EXPECT_EQ(stemA, detail::TemporaryStem(a, 255));
    // Two-byte characters are not cut in half.
    std::string czech;
    while (czech.size() < 250) czech += "\xc5\xbe";  // ž
    const std::string stem = detail::TemporaryStem(czech, 255);
    EXPECT_LE(stem.size(), 243u);
    EXPECT_EQ(stem.find('~') % 2, 0u) << stem;
}

// `ulimit -f`: with SIGXFSZ ignored (as the front ends do) a write beyond the
// limit fails as "File too large" and leaves the earlier file and no
// temporary; without, the kernel ends the process (exit 153 in a shell).
TEST(FileWriter, AWriteBeyondTheFileSizeLimitFailsAndLeavesTheEarlierFile) {
    TempDir dir;
    WriteAll(dir.path("out.car"), "old lines");
    WriteAll(dir.path("out.kon"), "old ends");
    for (const bool ignore : {false, true}) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (ignore) std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(99);
            const std::string why = ErrorOf([&] {
                WriteFilesAtomically({{dir.path("out.car"), "small"}, {dir.path("out.kon"), std::string(10000, 'k')}});
            });
            ::_exit(Contains(why, "out.kon") && Contains(why, std::strerror(EFBIG)) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (ignore) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
        }
        EXPECT_EQ(ReadAll(dir.path("out.car")), "old lines");
        EXPECT_EQ(ReadAll(dir.path("out.kon")), "old ends");
        if (ignore) {
            EXPECT_EQ(Entries(dir), (std::vector<std::string>{"out.car", "out.kon"}));
        }
    }
}

// A save through a link writes the pair beside the file the link leads to,
// so that the pair stays together there.
TEST(FileWriter, ASaveThroughALinkWritesThePairBesideTheLinksTarget) {
    TempDir dir;
    fs::create_directory(dir.path("data"));
    WriteAll(dir.path("data/b.car"), "old lines");
    WriteAll(dir.path("data/b.kon"), "old ends");
    fs::create_symlink("data/b.car", dir.path("a.car"));
    fs::create_symlink("data/new.car", dir.path("dangling.car"));
    fs::create_symlink("a.car", dir.path("chain.car"));
    EXPECT_EQ(OutputTarget(dir.path("chain.car")), dir.path("data/b.car"));
    EXPECT_EQ(OutputTarget(dir.path("plain.car")), dir.path("plain.car"));

    SaveResult(dir.path("chain.car"), MapOfHeight(3), TableOf(2));
    EXPECT_EQ(SavedConnectionFile(dir.path("chain.car")), dir.path("data/b.kon"));
    EXPECT_EQ(ReadAll(dir.path("data/b.car")), LineFileText(MapOfHeight(3)));
    EXPECT_EQ(ReadAll(dir.path("data/b.kon")), ConnectionFileText(TableOf(2)));
    SaveResult(dir.path("dangling.car"), MapOfHeight(4), TableOf(1));
    EXPECT_EQ(ReadAll(dir.path("data/new.car")), LineFileText(MapOfHeight(4)));
    EXPECT_EQ(ReadAll(dir.path("data/new.kon")), ConnectionFileText(TableOf(1)));
    EXPECT_TRUE(fs::is_symlink(dir.path("a.car")) && fs::is_symlink(dir.path("dangling.car")));
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"a.car", "chain.car", "dangling.car", "data"}));
}

// A second save to the same name that starts between the two renames of a
// first one: it must wait for the first to finish instead of mixing the pair.
std::string secondSaveName;
std::future<void> secondSave;
int RenameThenStartASecondSave(const char* from, const char* to) {
    const int rc = ::rename(from, to);
    if (!secondSave.valid()) {
        secondSave = std::async(std::launch::async, [] {
            WriteFilesAtomically(
                {{secondSaveName, "second lines"}, {ConnectionFileName(secondSaveName), "second ends"}});
        });
        // Without a lock the second save runs to its end right here.
        secondSave.wait_for(std::chrono::seconds(2));
    }
    return rc;
}

TEST(FileWriter, ASecondSaveToTheSameNameWaitsForTheFirst) {
    TempDir dir;
    secondSaveName = dir.path("out.car");
    secondSave = {};
    detail::WriteFilesAtomically({{dir.path("out.car"), "first lines"}, {dir.path("out.kon"), "first ends"}},
                                 RenameThenStartASecondSave);
    secondSave.get();
    EXPECT_EQ(ReadAll(dir.path("out.car")), "second lines");
    EXPECT_EQ(ReadAll(dir.path("out.kon")), "second ends");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"out.car", "out.kon"}));
}

// The system's error texts the catalogues translate are strerror's words
// exactly, so the command line says what it always said.
TEST(ErrnoMessage, IsTheSystemsTextForEveryError) {
    int marked = 0;
    for (int err = 1; err < 134; ++err) {
        const Message message = ErrnoMessage(err);
        EXPECT_EQ(message.text(), std::strerror(err)) << err;
        if (!message.verbatim()) ++marked;
    }
    EXPECT_GE(marked, 20);
    EXPECT_FALSE(ErrnoMessage(ENOENT).verbatim());
}

}  // namespace
}  // namespace mz
