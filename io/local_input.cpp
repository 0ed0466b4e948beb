#include "io/local_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "document/progress.h"
#include "io/file_util.h"

namespace mz {

namespace {

struct Fd {
    int fd = -1;
    bool own = true;
    ~Fd() {
        if (fd >= 0 && own) ::close(fd);
    }
};

}  // namespace

LocalInput::LocalInput(const std::string& path)
    : given_(path), name_(path == "-" ? "standard input" : Quoted(path)), local_(path) {
    Fd in;
    if (path == "-") {
        in.fd = STDIN_FILENO;
        in.own = false;
    } else {
        struct stat st {};
        // A regular file, a folder or a missing name go to the reader as they
        // are; it reports them.
        if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return;
        in.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (in.fd < 0) {
            const int err = errno;
            throw MezorinError(Message(MZ_TEXT("Message", "cannot open %1: %2"), name_, ErrnoMessage(err)));
        }
    }

    std::string pattern = (std::filesystem::temp_directory_path() / "mezorin-input-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    Fd out;
    out.fd = ::mkstemp(buffer.data());
    if (out.fd < 0) {
        const int err = errno;
        throw MezorinError(Message(MZ_TEXT("Message", "cannot read %1: no temporary file to copy it to: %2"), name_,
                                   ErrnoMessage(err)));
    }
    local_ = buffer.data();
    copied_ = true;  // from here on the destructor removes the copy
    try {
        std::vector<char> chunk(1 << 20);
        for (;;) {
            const ssize_t got = ::read(in.fd, chunk.data(), chunk.size());
            if (got == 0) break;
            if (got < 0) {
                if (errno == EINTR) continue;
                const int err = errno;
                throw MezorinError(Message(MZ_TEXT("Message", "cannot read %1: %2"), name_, ErrnoMessage(err)));
            }
            for (ssize_t done = 0; done < got;) {
                const ssize_t put = ::write(out.fd, chunk.data() + done, static_cast<std::size_t>(got - done));
                if (put < 0) {
                    if (errno == EINTR) continue;
                    const int err = errno;
                    throw MezorinError(
                        Message(MZ_TEXT("Message", "cannot read %1: copying it to the temporary file %2 failed: %3"),
                                name_, Quoted(local_), ErrnoMessage(err)));
                }
                done += put;
            }
        }
    } catch (...) {
        ::unlink(local_.c_str());
        throw;
    }
}

LocalInput::~LocalInput() {
    if (copied_) ::unlink(local_.c_str());
}

}  // namespace mz
