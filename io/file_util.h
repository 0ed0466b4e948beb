// Small file helpers shared by the readers and writers.
#pragma once

#include <string>

namespace mz {

// "'path'" quoted for messages.
std::string Quoted(const std::string& path);
// The text of errno `err` (strerror), e.g. "No such file or directory".
std::string ErrnoText(int err);

// A file written beside its target under a temporary name and renamed into
// place by commit(); destroying it before commit removes the temporary file,
// so the target is either the old file or the complete new one.
class PendingFile {
public:
    // Creates the temporary file and writes `bytes` into it (flushed to disk).
    // Throws MezorinError naming `target` when anything fails.
    PendingFile(std::string target, const std::string& bytes);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    void commit();
    const std::string& target() const { return target_; }

private:
    std::string target_;
    std::string temp_;
    bool committed_ = false;
};

}  // namespace mz
