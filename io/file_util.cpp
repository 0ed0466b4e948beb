#include "io/file_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "document/progress.h"

namespace mz {

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::string ErrnoText(int err) { return std::strerror(err); }

Message ErrnoMessage(int err) {
    // The system's texts of the errors a file can meet, marked for the
    // catalogues; they are strerror's words exactly (tested).
    switch (err) {
        case ENOENT: return Message(MZ_TEXT("Message", "No such file or directory"));
        case EACCES: return Message(MZ_TEXT("Message", "Permission denied"));
        case EPERM: return Message(MZ_TEXT("Message", "Operation not permitted"));
        case EISDIR: return Message(MZ_TEXT("Message", "Is a directory"));
        case ENOTDIR: return Message(MZ_TEXT("Message", "Not a directory"));
        case ENOSPC: return Message(MZ_TEXT("Message", "No space left on device"));
        case EROFS: return Message(MZ_TEXT("Message", "Read-only file system"));
        case EEXIST: return Message(MZ_TEXT("Message", "File exists"));
        case EIO: return Message(MZ_TEXT("Message", "Input/output error"));
        case ENAMETOOLONG: return Message(MZ_TEXT("Message", "File name too long"));
        case ELOOP: return Message(MZ_TEXT("Message", "Too many levels of symbolic links"));
        case ENOMEM: return Message(MZ_TEXT("Message", "Cannot allocate memory"));
        case EDQUOT: return Message(MZ_TEXT("Message", "Disk quota exceeded"));
        case EXDEV: return Message(MZ_TEXT("Message", "Invalid cross-device link"));
        case EBUSY: return Message(MZ_TEXT("Message", "Device or resource busy"));
        case ETXTBSY: return Message(MZ_TEXT("Message", "Text file busy"));
        case EFBIG: return Message(MZ_TEXT("Message", "File too large"));
        case EMFILE: return Message(MZ_TEXT("Message", "Too many open files"));
        case ENFILE: return Message(MZ_TEXT("Message", "Too many open files in system"));
        case EINVAL: return Message(MZ_TEXT("Message", "Invalid argument"));
        case ENXIO: return Message(MZ_TEXT("Message", "No such device or address"));
        case ENODEV: return Message(MZ_TEXT("Message", "No such device"));
        case EPIPE: return Message(MZ_TEXT("Message", "Broken pipe"));
        case ESTALE: return Message(MZ_TEXT("Message", "Stale file handle"));
        default: return Message::Verbatim(ErrnoText(err));
    }
}

std::optional<std::pair<dev_t, ino_t>> FileIdentity(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    return std::make_pair(st.st_dev, st.st_ino);
}

namespace {

constexpr char kTempInfix[] = ".tmp-";
constexpr std::size_t kTempRandomChars = 6;  // as mkstemp's XXXXXX
constexpr int kMaxLinkHops = 40;             // as the kernel's limit

// Mode for a newly created file: what open(2) would give with 0666 and the
// process umask. The umask is read from /proc so that no thread changes it.
mode_t NewFileMode() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "Umask:") {
            unsigned mask = 022;
            status >> std::oct >> mask;
            return static_cast<mode_t>(0666 & ~mask);
        }
    }
    return 0644;
}

// The folder that holds `path` ("." for a bare name) and the name in it.
std::string DirectoryOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

std::string BaseNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The longest name the folder `dir` takes.
long NameMaxOf(const std::string& dir) {
    errno = 0;
    const long max = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    return max > 0 ? max : NAME_MAX;
}

// The stem of our own neighbours of `path` (see TemporaryStem).
std::string StemOf(const std::string& path) {
    return detail::TemporaryStem(BaseNameOf(path), NameMaxOf(DirectoryOf(path)));
}

// A file's neighbour of our own naming: DIR/.STEM<suffix>.
std::string Sibling(const std::string& path, const std::string& suffix) {
    return (std::filesystem::path(DirectoryOf(path)) / ("." + StemOf(path) + suffix)).string();
}

bool IsTempName(const std::string& entry, const std::string& stem) {
    const std::string prefix = "." + stem + kTempInfix;
    if (entry.size() != prefix.size() + kTempRandomChars || entry.compare(0, prefix.size(), prefix) != 0) return false;
    return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

[[noreturn]] void Fail(const Message& shownName, const Message& why) {
    throw MezorinError(Message(MZ_TEXT("Message", "cannot write %1: %2"), shownName, why));
}

enum class Kind { New, Regular, Device };

// One output on its way to disk.
struct Target {
    std::string given;     // the name the user gave
    std::string resolved;  // the file written: `given` with its links followed
    std::string_view bytes;
    Kind kind = Kind::New;
    struct stat st {};   // of `resolved`, when it exists
    std::string temp;    // the temporary file, once written
    std::string backup;  // a second name of the earlier file, kept until all renames are done
    bool renamed = false;

    Message shown() const {
        if (resolved == given) return Message::Verbatim(Quoted(given));
        return Message(MZ_TEXT("Message", "%1 (a link to %2)"), Quoted(given), Quoted(resolved));
    }
};

// Fails for `t` with the error errno holds now (read before the name is built).
[[noreturn]] void FailWithErrno(const Target& t) {
    const int err = errno;
    Fail(t.shown(), ErrnoMessage(err));
}

// Follows the symbolic links of `path` (none when it is no link) to what is
// to be written, which need not exist. `*st` tells what that is; false with
// errno set where a link or name cannot be read (ENOENT: it does not exist),
// `resolved` holding the name reached so far.
bool FollowLinks(const std::string& path, std::string& resolved, struct stat* st) {
    resolved = path;
    for (int hops = 0;; ++hops) {
        if (::lstat(resolved.c_str(), st) != 0) return false;
        if (!S_ISLNK(st->st_mode)) return true;
        if (hops == kMaxLinkHops) {
            errno = ELOOP;
            return false;
        }
        std::vector<char> buf(static_cast<std::size_t>(st->st_size > 0 ? st->st_size : PATH_MAX) + 1);
        const ssize_t n = ::readlink(resolved.c_str(), buf.data(), buf.size());
        if (n < 0) return false;
        const std::string link(buf.data(), static_cast<std::size_t>(n));
        // A name in /proc/PID/fd that leads to no path ("pipe:[…]", the
        // standard output a shell's `|` gives, reached through /dev/stdout):
        // the object itself is what is written.
        if (link.front() != '/' && resolved.rfind("/proc/", 0) == 0 &&
            DirectoryOf(resolved).find("/fd") != std::string::npos)
            return ::stat(resolved.c_str(), st) == 0;
        // A relative link is relative to the folder that holds it.
        resolved = (std::filesystem::path(DirectoryOf(resolved)) / link).string();
    }
}

// Follows the links of `given` to the file that is to be written (which need
// not exist) and finds out what it is.
void Resolve(Target& t) {
    struct stat st {};
    if (!FollowLinks(t.given, t.resolved, &st)) {
        const int err = errno;
        if (err == ELOOP) Fail(Message::Verbatim(Quoted(t.given)), ErrnoMessage(ELOOP));
        if (err != ENOENT) Fail(t.shown(), ErrnoMessage(err));
        t.kind = Kind::New;
        return;
    }
    t.st = st;
    if (S_ISDIR(st.st_mode)) Fail(t.shown(), Message(MZ_TEXT("Message", "it is a folder")));
    if (S_ISSOCK(st.st_mode)) Fail(t.shown(), Message(MZ_TEXT("Message", "it is a socket")));
    if (S_ISREG(st.st_mode))
        t.kind = Kind::Regular;
    else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode))
        t.kind = Kind::Device;
    else
        Fail(t.shown(), Message(MZ_TEXT("Message", "it is neither a file nor a device")));
}

// Whether `t` can be written or replaced by this process; throws what the
// system would say when not.
void CheckWritable(const Target& t) {
    const std::string dir = DirectoryOf(t.resolved);
    if (t.kind == Kind::Device || t.kind == Kind::Regular) {
        if (::faccessat(AT_FDCWD, t.resolved.c_str(), W_OK, AT_EACCESS) != 0) FailWithErrno(t);
    }
    if (t.kind == Kind::Device) return;

    // Creating the temporary file and renaming it need a folder we may change.
    if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        const int err = errno;
        Fail(t.shown(), Message(MZ_TEXT("Message", "%1 (the folder %2)"), ErrnoMessage(err), Quoted(dir)));
    }
    if (t.kind != Kind::Regular) return;

    // An append-only or immutable file cannot be replaced, even by root.
    const int fd = ::open(t.resolved.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
        int flags = 0;
        const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        ::close(fd);
        if (known && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0) Fail(t.shown(), ErrnoMessage(EPERM));
    }
    // In a sticky folder (such as /tmp) only the owners of the file or the
    // folder may replace it.
    struct stat d {};
    const uid_t me = ::geteuid();
    if (me != 0 && ::stat(dir.c_str(), &d) == 0 && (d.st_mode & S_ISVTX) != 0 && t.st.st_uid != me && d.st_uid != me)
        Fail(t.shown(), ErrnoMessage(EPERM));
}

// An exclusive lock on the name `path`, held through a lock file beside it
// that is removed when the lock is released. A waiter that got hold of a lock
// file another writer has just removed tries again with a fresh one.
class NameLock {
public:
    explicit NameLock(const std::string& path) : lockPath_(Sibling(path, ".lock")) {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const int fd = ::open(lockPath_.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
            if (fd < 0) return;  // no lock to be had: the folder's own checks report the problem
            int rc;
            while ((rc = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
            }
            struct stat held {
            }, named{};
            if (rc == 0 && ::fstat(fd, &held) == 0 && ::lstat(lockPath_.c_str(), &named) == 0 &&
                held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
                fd_ = fd;
                return;
            }
            ::close(fd);
            if (rc != 0) return;  // the file system has no locks
        }
    }
    ~NameLock() {
        if (fd_ < 0) return;
        ::unlink(lockPath_.c_str());
        ::close(fd_);
    }
    NameLock(const NameLock&) = delete;
    NameLock& operator=(const NameLock&) = delete;

private:
    std::string lockPath_;
    int fd_ = -1;
};

// Removes temporary files of `path` that an earlier writer left behind when it
// was killed. Called with the name's lock held, so none of them is in use.
void RemoveStrayTemporaries(const std::string& path) {
    const std::string dir = DirectoryOf(path);
    const std::string stem = StemOf(path);
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
    if (!d) return;
    while (const dirent* e = ::readdir(d.get())) {
        const std::string name = e->d_name;
        if (!IsTempName(name, stem)) continue;
        const std::string full = (std::filesystem::path(dir) / name).string();
        struct stat st {};
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(full.c_str());
    }
}

void WriteAll(int fd, std::string_view bytes, int& err) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0 && err == 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno != EINTR) err = errno;
        } else {
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
}

// Writes the complete new contents of a regular target into a temporary file
// beside it, with the earlier file's mode, owner and group.
void WriteTemporary(Target& t) {
    std::string pattern = Sibling(t.resolved, std::string(kTempInfix) + std::string(kTempRandomChars, 'X'));
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) FailWithErrno(t);
    t.temp.assign(name.data());

    int err = 0;
    WriteAll(fd, t.bytes, err);
    if (err == 0 && t.kind == Kind::Regular) {
        // Owner first: changing it may clear the set-user-ID bit the mode restores.
        if (::fchown(fd, t.st.st_uid, t.st.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), t.st.st_gid);
    }
    const mode_t mode = t.kind == Kind::Regular ? (t.st.st_mode & 07777) : NewFileMode();
    if (err == 0 && ::fchmod(fd, mode) != 0) err = errno;
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) {
        ::unlink(t.temp.c_str());
        t.temp.clear();
        Fail(t.shown(), ErrnoMessage(err));
    }
}

// A device or FIFO takes the bytes directly; there is nothing to replace.
void WriteDevice(const Target& t) {
    int fd;
    while ((fd = ::open(t.resolved.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY)) < 0 && errno == EINTR) {
    }
    if (fd < 0) FailWithErrno(t);
    int err = 0;
    WriteAll(fd, t.bytes, err);
    if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    if (err != 0) Fail(t.shown(), ErrnoMessage(err));
}

// A second name for the earlier file, so that it can be put back.
std::string KeepEarlier(const Target& t) {
    std::random_device seed;
    std::mt19937 rng(seed());
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<int> pick(0, 61);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix = kTempInfix;
        for (std::size_t i = 0; i < kTempRandomChars; ++i) suffix += kChars[pick(rng)];
        const std::string name = Sibling(t.resolved, suffix);
        if (::link(t.resolved.c_str(), name.c_str()) == 0) return name;
        if (errno != EEXIST) break;
    }
    return {};
}

void SyncDirectory(const std::string& path) {
    const int fd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// Cleans up whatever the targets still hold on any way out.
struct Cleanup {
    std::vector<Target>& targets;
    std::vector<Target>& removals;
    ~Cleanup() {
        for (Target& t : targets) {
            if (!t.temp.empty() && !t.renamed) ::unlink(t.temp.c_str());
            if (!t.backup.empty()) ::unlink(t.backup.c_str());
        }
        for (Target& t : removals)
            if (!t.backup.empty()) ::unlink(t.backup.c_str());
    }
};

// The files of `stale` that a commit removes: those that exist as files or
// links and are not written by it. Each is checked as a file replaced would
// be (a link: only its folder).
std::vector<Target> StaleFiles(const std::vector<std::string>& stale, const std::vector<Target>& targets) {
    std::vector<Target> removals;
    for (const std::string& name : stale) {
        const bool written = std::any_of(targets.begin(), targets.end(),
                                         [&](const Target& t) { return t.given == name || t.resolved == name; });
        struct stat st {};
        if (written || name.empty() || ::lstat(name.c_str(), &st) != 0) continue;
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) continue;
        if (std::any_of(removals.begin(), removals.end(), [&](const Target& r) { return r.given == name; })) continue;
        Target t;
        t.given = t.resolved = name;
        t.st = st;
        t.kind = S_ISREG(st.st_mode) ? Kind::Regular : Kind::New;  // a link: its folder is what counts
        removals.push_back(std::move(t));
    }
    return removals;
}

}  // namespace

std::string OutputTarget(const std::string& path) {
    std::string resolved;
    struct stat st {};
    FollowLinks(path, resolved, &st);
    return resolved;
}

namespace detail {

std::string TemporaryStem(const std::string& name, long nameMax) {
    const std::size_t longestSuffix = std::strlen(kTempInfix) + kTempRandomChars;
    if (nameMax <= 0 || 1 + name.size() + longestSuffix <= static_cast<std::size_t>(nameMax)) return name;
    // FNV-1a: the same for the same name in every run, so that the next
    // writer finds the temporaries of a killed one.
    std::uint32_t hash = 2166136261u;
    for (const unsigned char c : name) hash = (hash ^ c) * 16777619u;
    char mark[10];
    std::snprintf(mark, sizeof mark, "~%08x", static_cast<unsigned>(hash));
    const std::size_t room = static_cast<std::size_t>(nameMax) - 1 - longestSuffix - std::strlen(mark);
    std::size_t keep = std::min(room, name.size());
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;  // whole characters
    return name.substr(0, keep) + mark;
}

void WriteFilesAtomically(const std::vector<OutputBuffer>& files, RenameFunction rename,
                          const std::vector<std::string>& stale, const OutputLocks* held) {
    for (const OutputBuffer& f : files) {
        if (f.path != kStandardOutput) continue;
        if (files.size() > 1)
            throw MezorinError(Message(MZ_TEXT("Message", "cannot write several files to standard output ('-')")));
        int err = 0;
        WriteAll(STDOUT_FILENO, f.bytes, err);
        // A reader that stopped reading (| head) took what it wanted: no
        // error, as with the messages to a closed standard output.
        if (err == EPIPE) return;
        if (err != 0)
            throw MezorinError(Message(MZ_TEXT("Message", "cannot write to standard output: %1"), ErrnoMessage(err)));
        return;
    }
    std::vector<Target> targets;
    targets.reserve(files.size());
    for (const OutputBuffer& f : files) {
        if (f.path.empty()) throw MezorinError(Message(MZ_TEXT("Message", "cannot write a file with an empty name")));
        Target t;
        t.given = f.path;
        t.bytes = f.bytes;
        Resolve(t);
        targets.push_back(std::move(t));
    }
    for (std::size_t i = 0; i < targets.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) {
            const auto a = FileIdentity(targets[i].resolved);
            const bool same =
                targets[i].resolved == targets[j].resolved || (a && a == FileIdentity(targets[j].resolved));
            if (same)
                throw MezorinError(Message(MZ_TEXT("Message", "cannot write %1 and %2: they are the same file"),
                                           Quoted(targets[j].given), Quoted(targets[i].given)));
        }
    for (const Target& t : targets) CheckWritable(t);
    std::vector<Target> removals = StaleFiles(stale, targets);
    for (const Target& t : removals) CheckWritable(t);

    // One lock per name, taken in a fixed order so that two writers of
    // overlapping sets cannot wait for each other.
    std::vector<std::string> names;
    for (const Target& t : targets)
        if (t.kind != Kind::Device) names.push_back(t.resolved);
    for (const Target& t : removals) names.push_back(t.resolved);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::vector<std::unique_ptr<NameLock>> locks;
    for (const std::string& name : names) {
        if (held == nullptr || !held->holds(name)) locks.push_back(std::make_unique<NameLock>(name));
        RemoveStrayTemporaries(name);
    }

    Cleanup cleanup{targets, removals};
    for (Target& t : targets)
        if (t.kind != Kind::Device) WriteTemporary(t);

    // Everything is on disk: check again that every target can be replaced
    // before the first one is.
    for (Target& t : targets) {
        struct stat st {};
        if (t.kind == Kind::New && ::lstat(t.resolved.c_str(), &st) == 0) {
            // Created meanwhile by someone else: treat it as the file it now is.
            t.st = st;
            if (!S_ISREG(st.st_mode))
                Fail(t.shown(), Message(MZ_TEXT("Message", "it was replaced by something that is not a file")));
            t.kind = Kind::Regular;
        }
        CheckWritable(t);
    }
    for (const Target& t : targets)
        if (t.kind == Kind::Device) WriteDevice(t);

    // The stale files are taken away first, each kept under a second name
    // until the commit is done.
    auto putBackStale = [&]() {
        std::string notRestored;
        for (Target& r : removals) {
            if (r.backup.empty()) continue;
            if (::rename(r.backup.c_str(), r.resolved.c_str()) == 0)
                r.backup.clear();
            else
                notRestored += (notRestored.empty() ? "" : ", ") + Quoted(r.given);
        }
        return notRestored;
    };
    for (Target& r : removals) {
        r.backup = KeepEarlier(r);
        if (r.backup.empty() || ::unlink(r.resolved.c_str()) != 0) {
            const int err = r.backup.empty() ? EEXIST : errno;
            if (!r.backup.empty()) ::unlink(r.backup.c_str());
            r.backup.clear();
            putBackStale();
            Fail(r.shown(), ErrnoMessage(err));
        }
    }

    std::vector<Target*> order;
    for (Target& t : targets)
        if (t.kind != Kind::Device) order.push_back(&t);
    for (std::size_t i = 0; i < order.size(); ++i) {
        Target& t = *order[i];
        const bool last = i + 1 == order.size();
        if (!last && t.kind == Kind::Regular) t.backup = KeepEarlier(t);
        if (rename(t.temp.c_str(), t.resolved.c_str()) == 0) {
            t.renamed = true;
            continue;
        }
        const int err = errno;
        // Put back what was already replaced, newest first.
        std::string notRestored;
        for (std::size_t j = i; j-- > 0;) {
            Target& done = *order[j];
            bool restored;
            if (done.kind == Kind::New)
                restored = ::unlink(done.resolved.c_str()) == 0;
            else
                restored = !done.backup.empty() && ::rename(done.backup.c_str(), done.resolved.c_str()) == 0;
            if (restored)
                done.backup.clear();
            else
                notRestored += (notRestored.empty() ? "" : ", ") + Quoted(done.given);
        }
        const std::string staleNotRestored = putBackStale();
        if (!staleNotRestored.empty()) notRestored += (notRestored.empty() ? "" : ", ") + staleNotRestored;
        if (i == 0 && notRestored.empty()) Fail(t.shown(), ErrnoMessage(err));
        if (notRestored.empty())
            Fail(t.shown(),
                 Message(MZ_TEXT("Message", "%1; the files written with it were put back"), ErrnoMessage(err)));
        Fail(t.shown(),
             Message(MZ_TEXT("Message", "%1; %2 already holds the new contents"), ErrnoMessage(err), notRestored));
    }
    for (const Target* t : order) SyncDirectory(t->resolved);
    for (const Target& r : removals) SyncDirectory(r.resolved);
}

}  // namespace detail

void WriteBuffersAtomically(const std::vector<OutputBuffer>& files) {
    detail::WriteFilesAtomically(files, [](const char* from, const char* to) { return ::rename(from, to); });
}

void WriteBuffersAtomically(const std::vector<OutputBuffer>& files, const std::vector<std::string>& stale) {
    detail::WriteFilesAtomically(
        files, [](const char* from, const char* to) { return ::rename(from, to); }, stale);
}

struct OutputLocks::Held {
    std::vector<std::string> names;  // sorted
    std::vector<std::unique_ptr<NameLock>> locks;
};

OutputLocks::OutputLocks(const std::vector<std::string>& paths) : held_(std::make_unique<Held>()) {
    for (const std::string& path : paths) {
        if (path.empty() || path == kStandardOutput) continue;
        std::string resolved;
        struct stat st {};
        // A name that cannot be followed is locked as far as it was followed;
        // the write itself reports the problem.
        if (FollowLinks(path, resolved, &st) && !S_ISREG(st.st_mode)) continue;
        held_->names.push_back(resolved);
    }
    std::sort(held_->names.begin(), held_->names.end());
    held_->names.erase(std::unique(held_->names.begin(), held_->names.end()), held_->names.end());
    for (const std::string& name : held_->names) held_->locks.push_back(std::make_unique<NameLock>(name));
}

OutputLocks::~OutputLocks() = default;

bool OutputLocks::holds(const std::string& resolved) const {
    return std::binary_search(held_->names.begin(), held_->names.end(), resolved);
}

void WriteBuffersAtomically(const std::vector<OutputBuffer>& files, const std::vector<std::string>& stale,
                            const OutputLocks& locks) {
    detail::WriteFilesAtomically(
        files, [](const char* from, const char* to) { return ::rename(from, to); }, stale, &locks);
}

void WriteFilesAtomically(const std::vector<OutputFile>& files) {
    std::vector<OutputBuffer> buffers;
    buffers.reserve(files.size());
    for (const OutputFile& f : files) buffers.push_back({f.path, f.bytes});
    WriteBuffersAtomically(buffers);
}

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
    WriteFilesAtomically({OutputFile{path, bytes}});
}

}  // namespace mz
