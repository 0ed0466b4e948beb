// Selection files (*.bis): int32 height, int32 width (little-endian), then
// floor(width*height/8)+1 bytes of pixel bits, row-major, least significant
// bit first; a set bit is background, a clear bit is stroke.
#pragma once

#include <cstdint>
#include <string>

#include "document/progress.h"
#include "document/session.h"

namespace mz {

// Number of bytes of the bit block for a raster of the given size (the
// product must fit a signed 32-bit integer).
std::int64_t SelectionBlockSize(std::int32_t width, std::int32_t height);

// "Otevřít": loads `path` into the session. Throws MezorinError naming the file
// and the problem for a file that cannot be opened, is shorter than its header
// says, has a negative size or a size product beyond the 32-bit range, or for
// which there is not enough memory; the session is then left exactly as it was.
// On success the old lines are gone, connectionCount is 0 and the grid holds
// the new raster. thinningCount is not touched.
void ReadSelectionFile(const std::string& path, Session& session, Progress& progress);

// Unpacks a complete selection image held in memory (header and bit block).
// Same checks and guarantees as ReadSelectionFile; `name` is used in messages.
void ReadSelectionBytes(const std::uint8_t* data, std::size_t size, const std::string& name, Session& session,
                        Progress& progress);

// Writes the current raster as a selection file; bits that hold no pixel are 0.
// The file is written beside its target and renamed into place.
void WriteSelectionFile(const std::string& path, const PixelGrid& pixels);

}  // namespace mz
