// Small file helpers shared by the readers and writers, and the one writer of
// every output file.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/message.h"

namespace mz {

// "'path'" quoted for messages.
std::string Quoted(const std::string& path);
// The text of errno `err` (strerror), e.g. "No such file or directory".
std::string ErrnoText(int err);
// The same as a message, translated where the catalogues know the text.
Message ErrnoMessage(int err);

// Device and inode of the file `path` names (links followed); nothing when it
// does not exist or cannot be looked at. Two names with the same identity are
// the same file, whatever their spelling, links or hard links.
std::optional<std::pair<dev_t, ino_t>> FileIdentity(const std::string& path);

// The output name that stands for standard output.
inline constexpr char kStandardOutput[] = "-";

// One output: its name and its complete contents.
struct OutputFile {
    std::string path;
    std::string bytes;
};

// The same with contents held elsewhere (a writer's own buffer), for outputs
// too large to copy.
struct OutputBuffer {
    std::string path;
    std::string_view bytes;
};

// The file a write to `path` writes: `path` with its symbolic links followed
// (links relative to the folder that holds them), or `path` itself when it is
// no link. Best effort: where a link cannot be read, the name reached so far.
std::string OutputTarget(const std::string& path);

// Writes every file of `files`, so that each one is either left as it was or
// holds its complete new contents, and the regular files are replaced
// together:
//
// - A regular file (new or existing) is written beside its target under a
//   temporary name (".NAME.tmp-XXXXXX", flushed to disk; NAME shortened and
//   marked with a hash of the whole name where the result would exceed the
//   file system's limit of a name) and renamed into place. An existing file keeps its mode, and its owner and group
//   where the process may set them. Other hard links to it keep the earlier contents.
// - A symbolic link is followed: its target is written, the link stays.
// - A device or FIFO is written straight into, without a temporary file.
// - A folder, a socket, and a file the user may not write are refused.
// - Writers of the same name are serialised by a lock (".NAME.lock", removed
//   afterwards); temporary files of an earlier writer that was killed are
//   removed.
// - Every target is checked before the first rename; if a later rename still
//   fails, the files renamed before it are put back.
//
// The name kStandardOutput ("-") writes the one file straight to standard
// output.
//
// Throws MezorinError naming the file and the problem. A write beyond the
// limit of `ulimit -f` fails as "File too large" once the program ignores
// SIGXFSZ (the front ends do), leaving no temporary file.
void WriteFilesAtomically(const std::vector<OutputFile>& files);

// WriteFilesAtomically for contents held in buffers of the caller's.
void WriteBuffersAtomically(const std::vector<OutputBuffer>& files);

// The same for a set of files some of which this write does not make (the
// side files of an earlier export, such as a .prj the new one has no use
// for): the files of `stale` that exist as files or symbolic links are
// removed in the same commit (the names themselves, not what a link points
// at), after the same checks as a file replaced, and are put back with the
// others when the commit fails. Other kinds of file there are left alone.
void WriteBuffersAtomically(const std::vector<OutputBuffer>& files, const std::vector<std::string>& stale);

// WriteFilesAtomically for one file.
void WriteFileAtomically(const std::string& path, const std::string& bytes);

// The writer's locks on a set of names, held for longer than one write: a
// caller that reads files, changes them and writes them back takes the locks
// of all of them before reading, so that no other writer of those names comes
// in between and its changes are not lost. Names are taken as the writer takes
// them (links followed; devices and FIFOs are not locked), in one fixed order.
// A write given these locks does not lock their names again; names outside
// them it locks as usual.
class OutputLocks {
public:
    explicit OutputLocks(const std::vector<std::string>& paths);
    ~OutputLocks();
    OutputLocks(const OutputLocks&) = delete;
    OutputLocks& operator=(const OutputLocks&) = delete;
    // Whether the lock of the name `resolved` (links followed) is held here.
    bool holds(const std::string& resolved) const;

private:
    struct Held;
    std::unique_ptr<Held> held_;
};

// WriteBuffersAtomically (with stale files) while `locks` are held.
void WriteBuffersAtomically(const std::vector<OutputBuffer>& files, const std::vector<std::string>& stale,
                            const OutputLocks& locks);

namespace detail {
// The renaming step, replaceable so that the tests can make a rename fail.
using RenameFunction = int (*)(const char* from, const char* to);
void WriteFilesAtomically(const std::vector<OutputBuffer>& files, RenameFunction rename,
                          const std::vector<std::string>& stale = {}, const OutputLocks* held = nullptr);
// The name the temporaries and the lock of `path` are made from (without the
// leading dot): the file's own name, or, where ".NAME.tmp-XXXXXX" would not
// fit in `nameMax` bytes, its beginning (whole UTF-8 characters), "~" and a
// hash of the whole name.
std::string TemporaryStem(const std::string& name, long nameMax);
}  // namespace detail

}  // namespace mz
