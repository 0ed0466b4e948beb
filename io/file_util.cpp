#include "io/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "document/progress.h"

namespace mz {

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::string ErrnoText(int err) { return std::strerror(err); }

namespace {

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

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

PendingFile::PendingFile(std::string target, const std::string& bytes) : target_(std::move(target)) {
    if (target_.empty()) throw MezorinError("cannot write a file with an empty name");
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw MezorinError("cannot write " + Quoted(target_) + ": it is a folder");
    const mode_t mode = (::stat(target_.c_str(), &st) == 0) ? (st.st_mode & 07777) : NewFileMode();

    std::string pattern = DirectoryOf(target_) + "/." + BaseNameOf(target_) + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        const int err = errno;
        throw MezorinError("cannot write " + Quoted(target_) + ": " + ErrnoText(err));
    }
    temp_.assign(name.data());

    int err = 0;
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
    if (err == 0 && ::fchmod(fd, mode) != 0) err = errno;
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) {
        ::unlink(temp_.c_str());
        temp_.clear();
        throw MezorinError("cannot write " + Quoted(target_) + ": " + ErrnoText(err));
    }
}

PendingFile::~PendingFile() {
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void PendingFile::commit() {
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int err = errno;
        throw MezorinError("cannot write " + Quoted(target_) + ": " + ErrnoText(err));
    }
    committed_ = true;
}

}  // namespace mz
