#include "io/local_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "document/progress.h"
#include "io/file_names.h"
#include "io/file_util.h"
#include "io/raster_file_kind.h"
#include "io/selection_file.h"

namespace mz {

namespace {

struct Fd {
    int fd = -1;
    bool own = true;
    ~Fd() {
        if (fd >= 0 && own) ::close(fd);
    }
};

// The first bytes kept to tell the kind: a selection file's header (8) and
// an image's signature.
constexpr std::int64_t kInputHeadBytes = 16;
// The largest image the program opens: 2147483647 pixels of four 16-bit
// samples, and room for the file's own header and tables.
constexpr std::int64_t kLargestImageBytes = std::int64_t{2147483647} * 8 + (std::int64_t{64} << 20);

bool EndsWithBis(const std::string& name) {
    return Lowered(std::filesystem::path(name).extension().string()) == ".bis";
}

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

    // The copy has no name from the start (O_TMPFILE), or loses it as soon as
    // it is made, so that nothing is left behind however the run ends; the
    // readers open it again through /proc/self/fd.
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    out_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (out_ < 0) {
        std::string pattern = (folder / "mezorin-input-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        out_ = ::mkostemp(buffer.data(), O_CLOEXEC);
        if (out_ < 0) {
            const int err = errno;
            throw MezorinError(Message(MZ_TEXT("Message", "cannot read %1: no temporary file to copy it to: %2"), name_,
                                       ErrnoMessage(err)));
        }
        ::unlink(buffer.data());
    }
    local_ = "/proc/self/fd/" + std::to_string(out_);
    copied_ = true;
    try {
        Copy(in.fd);
    } catch (...) {
        ::close(out_);
        throw;
    }
}

void LocalInput::Copy(int in) {
    // How much is copied: a selection file's header and the block it
    // announces (what the reader reads; the rest is not needed), an image no
    // more than the largest the program opens.
    std::int64_t limit = -1;
    std::int64_t copied = 0;
    std::vector<char> chunk(1 << 20);
    for (;;) {
        std::size_t want = chunk.size();
        if (limit >= 0) want = static_cast<std::size_t>(std::min<std::int64_t>(limit - copied, 1 << 20));
        if (want == 0) {
            if (!selection_) {
                char probe;
                ssize_t more;
                do more = ::read(in, &probe, 1);
                while (more < 0 && errno == EINTR);
                if (more > 0)
                    throw MezorinError(Message(MZ_TEXT("Message",
                                                       "cannot read %1: it goes on beyond %2 bytes, more than the "
                                                       "largest image this program opens"),
                                               name_, limit));
            }
            break;
        }
        const ssize_t got = ::read(in, chunk.data(), want);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            throw MezorinError(Message(MZ_TEXT("Message", "cannot read %1: %2"), name_, ErrnoMessage(err)));
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out_, chunk.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                const int err = errno;
                throw MezorinError(
                    Message(MZ_TEXT("Message", "cannot read %1: copying it to a temporary file failed: %2"), name_,
                            ErrnoMessage(err)));
            }
            done += put;
        }
        head_.append(chunk.data(), static_cast<std::size_t>(std::min<std::int64_t>(
                                       got, kInputHeadBytes - static_cast<std::int64_t>(head_.size()))));
        copied += got;
        if (limit < 0 && static_cast<std::int64_t>(head_.size()) >= kInputHeadBytes) limit = LimitOf(copied);
    }
}

std::int64_t LocalInput::LimitOf(std::int64_t copied) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(head_.data());
    selection_ = EndsWithBis(given_) || RasterFileKindOfBytes(bytes, std::min(head_.size(), kRasterSignatureBytes)) ==
                                            RasterFileKind::Selection;
    std::int64_t limit = kLargestImageBytes;
    if (selection_) {
        std::int32_t h = 0, w = 0;
        std::memcpy(&h, bytes, 4);
        std::memcpy(&w, bytes + 4, 4);
        if constexpr (std::endian::native == std::endian::big) {
            h = static_cast<std::int32_t>(__builtin_bswap32(static_cast<std::uint32_t>(h)));
            w = static_cast<std::int32_t>(__builtin_bswap32(static_cast<std::uint32_t>(w)));
        }
        // A header the reader refuses needs nothing more.
        const std::int64_t block = h >= 0 && w >= 0 ? SelectionBlockSize(w, h) : -1;
        limit = 8 + std::max<std::int64_t>(block, 0);
    }
    return std::max(limit, copied);
}

LocalInput::~LocalInput() {
    if (out_ >= 0) ::close(out_);
}

}  // namespace mz
