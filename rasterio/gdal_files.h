// What rasterio's readers of images and of georeference share, in GDAL's
// types (GDAL is private to rasterio/: no other layer includes this): the
// files beside an image (world files, .prj, .aux.xml), read only when they
// are regular files of at most kSidecarBytes, so that a FIFO, a device or a
// huge file named like one is never opened; coordinate systems as WKT.
#pragma once

#include <cpl_string.h>
#include <ogr_srs_api.h>

#include <cstdint>
#include <optional>
#include <string>

#include "document/progress.h"

namespace mz {

// Side files (world files, .prj, .aux.xml) larger than this are not read.
constexpr std::int64_t kSidecarBytes = 1 << 20;

// The content of `path` when it is a regular file of at most `limit` bytes;
// nothing for a missing name. A FIFO, a device or a larger file is neither
// opened for reading nor read: `refused` is set.
std::optional<std::string> ReadRegularFile(const std::string& path, std::int64_t limit, bool& refused);

// A side file's text; empty when it is missing or refused (SidecarsOf has
// said so).
std::string ReadSmallFile(const std::string& path);

// The files GDAL may read beside `path` (its sibling list): the names in its
// folder that begin with its stem and a dot (any case: NAME.tfw,
// NAME.EXT.aux.xml, NAME.prj), if they are regular files of at most
// kSidecarBytes, and the file itself; the others are named to `diagnostics`. Given to GDAL, the list keeps
// it from opening anything else there: a FIFO named like a world file, a
// link to a device, a huge .aux.xml.
CPLStringList SidecarsOf(const std::string& path, MessageSink* diagnostics);

// The coordinate system as one line of WKT2; empty when OGR cannot write it.
std::string WktOf(OGRSpatialReferenceH srs);

// `definition` as WKT. Never over the network; files only when `allowFiles`
// (the user's --srs may name a .prj file, a .prj's content may not).
std::optional<std::string> WktFromDefinition(const std::string& definition, bool allowFiles);

// A .prj beside `path` (the same name with the extension ".prj" or ".PRJ"),
// as WKT; empty when there is none. One OGR does not understand is named to
// `diagnostics`.
std::string PrjBeside(const std::string& path, MessageSink* diagnostics);

}  // namespace mz
