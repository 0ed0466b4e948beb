/*
 * Reads the small files beside an image and turns coordinate systems into WKT. File content comes
 * in through ReadRegularFile, which settles a file's kind and size before a byte is read;
 * ReadSmallFile fixes its limit at kSidecarBytes. PrjBeside chains the rest: a small file's text
 * goes to WktFromDefinition, which parses it and hands the result to WktOf. Failures come back as
 * empty values, not as exceptions thrown here.
 */
#include "rasterio/gdal_files.h"

#include <cpl_conv.h>
#include <fcntl.h>
#include <ogr_spatialref.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "document/message.h"
#include "io/file_names.h"
#include "io/file_util.h"

namespace mz {

namespace fs = std::filesystem;

namespace {

void ReportIgnoredSidecar(const std::string& path, MessageSink* diagnostics) {
    if (diagnostics != nullptr)
        diagnostics->report(
            Message(MZ_TEXT("Message", "%1 is not a regular file of at most 1 MiB; ignored"), Quoted(path)));
}

}  // namespace

std::optional<std::string> ReadRegularFile(const std::string& path, std::int64_t limit, bool& refused) {
    refused = false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    if (!S_ISREG(st.st_mode)) {  // not even opened: a FIFO would wait for a writer
        refused = true;
        return std::nullopt;
    }
    // The name may lead to something else than it did at the stat above: O_NONBLOCK keeps a FIFO
    // from blocking the open, O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::string text;
    // Asked again of the open descriptor, which can no longer change its file. The limit is
    // applied here alone; a file of exactly `limit` bytes is still read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit) {
        refused = true;
        ::close(fd);
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t have = 0;
    while (have < text.size()) {
        const ssize_t got = ::read(fd, text.data() + have, text.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        have += static_cast<std::size_t>(got);
    }
    ::close(fd);
    // Drops the unfilled tail when the file became shorter after the fstat.
    text.resize(have);
    return text;
}

std::string ReadSmallFile(const std::string& path) {
    bool refused = false;
    return ReadRegularFile(path, kSidecarBytes, refused).value_or(std::string());
}

CPLStringList SidecarsOf(const std::string& path, MessageSink* diagnostics) {
    CPLStringList names;
    names.AddString(fs::path(path).filename().string().c_str());
    bool complete = true;
    for (const std::string& beside : NamesBeside(path, complete)) {
        struct stat st {};
        // stat follows links, so a link that leads nowhere is passed over without a report, as is
        // a directory below.
        if (::stat(beside.c_str(), &st) != 0) continue;
        if (S_ISREG(st.st_mode) && st.st_size <= kSidecarBytes)
            names.AddString(fs::path(beside).filename().string().c_str());
        else if (!S_ISDIR(st.st_mode))
            ReportIgnoredSidecar(beside, diagnostics);
    }
    return names;
}

// `definition` as WKT. Never over the network; files only when `allowFiles`
// (the user's --srs may name a .prj file, a .prj's content may not).
std::optional<std::string> WktFromDefinition(const std::string& definition, bool allowFiles) {
    OGRSpatialReference srs;
    // The list ends at its first null: with `allowFiles` the second entry ends it, and only the
    // network option is passed.
    const char* const limits[] = {"ALLOW_NETWORK_ACCESS=NO", allowFiles ? nullptr : "ALLOW_FILE_ACCESS=NO", nullptr};
    if (definition.empty() || srs.SetFromUserInput(definition.c_str(), limits) != OGRERR_NONE) return std::nullopt;
    std::string wkt = WktOf(OGRSpatialReference::ToHandle(&srs));
    if (wkt.empty()) return std::nullopt;
    return wkt;
}

std::string WktOf(OGRSpatialReferenceH srs) {
    char* wkt = nullptr;
    const char* const options[] = {"FORMAT=WKT2_2019", "MULTILINE=NO", nullptr};
    if (OSRExportToWktEx(srs, &wkt, options) != OGRERR_NONE || wkt == nullptr) {
        CPLFree(wkt);
        return {};
    }
    std::string out = wkt;
    CPLFree(wkt);
    return out;
}

std::string PrjBeside(const std::string& path, MessageSink* diagnostics) {
    const std::string base(WithoutExtension(path));
    // The lower-case name comes first; the other is tried when that one is missing, empty or not
    // understood.
    for (const char* ext : {".prj", ".PRJ"}) {
        const std::string text = ReadSmallFile(base + ext);
        if (text.empty()) continue;
        if (auto wkt = WktFromDefinition(text, false)) return *wkt;
        if (diagnostics != nullptr)
            diagnostics->report(Message(MZ_TEXT("Message", "the coordinate system in %1 is not understood; ignored"),
                                        Quoted(base + ext)));
    }
    return {};
}

}  // namespace mz
