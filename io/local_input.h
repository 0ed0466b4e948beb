// A file given to "Otevřít" as a regular file that can be read more than once.
// The file type is told from the first bytes before the reader opens the file
// again, and some image types (TIFF, JPEG 2000) are read out of order; a pipe,
// a FIFO, a terminal or standard input ("-") can be read only once, in order.
// Such input is copied to a temporary file first, which has no name in the
// folder (made without one, or removed at once): it goes when the object or
// the process goes, however the run ends, and is read through /proc/self/fd.
// The copy goes to disk rather than to memory, so that reading a large
// uncompressed image from a pipe takes no more memory than reading it from a
// file. It takes no more than the reader can use: a selection file's header
// and the block it announces, an image up to the largest the program opens
// (2147483647 pixels of four 16-bit samples, and 64 MiB for its header); an
// image that goes on beyond that is refused.
#pragma once

#include <cstdint>
#include <string>

namespace mz {

class LocalInput {
public:
    // `path` "-" is standard input. Throws MezorinError naming the input when it
    // cannot be read or copied. A regular file (or a name that does not exist,
    // for the reader to report) is used where it is.
    explicit LocalInput(const std::string& path);
    ~LocalInput();
    LocalInput(const LocalInput&) = delete;
    LocalInput& operator=(const LocalInput&) = delete;

    // The regular file to read.
    const std::string& path() const { return local_; }
    // The input for messages: the path quoted as Quoted() does, or "standard input".
    const std::string& name() const { return name_; }
    // The name as given ("-" for standard input); a ".bis" ending still means
    // a selection file.
    const std::string& given() const { return given_; }
    bool copied() const { return copied_; }

private:
    void Copy(int in);
    std::int64_t LimitOf(std::int64_t copied);

    std::string given_;
    std::string name_;
    std::string local_;
    bool copied_ = false;
    int out_ = -1;            // the copy
    std::string head_;        // its first bytes
    bool selection_ = false;  // the copy is a selection file
};

}  // namespace mz
