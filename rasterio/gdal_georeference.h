// Where a raster lies on the map, read through GDAL and OGR: the world file
// and .prj beside a selection file, and the world file and coordinate system
// the user gives (--world, --srs). An image's own georeference is
// GdalImage::georeference().
#pragma once

#include <array>
#include <string>

#include "document/georeference.h"
#include "document/progress.h"

namespace mz {

// The georeference of a file that has no reader of its own for it (selection
// files): a world file beside it (GDAL's names for its extension, or .wld)
// and a .prj of the same base name. Empty when there is none.
Georeference GeoreferenceBeside(const std::string& path, MessageSink* diagnostics);

// A world file (six lines: pixel width, two rotation terms, pixel height, the
// map coordinates of the upper-left pixel's centre) as a geotransform in the
// pixel-corner convention. Throws MezorinError naming the file.
std::array<double, 6> ReadWorldFile(const std::string& path);

// A coordinate system given as "EPSG:3857", WKT, a PROJ string or anything
// else GDAL understands, as WKT. Throws MezorinError naming the definition.
std::string CoordinateSystemWkt(const std::string& definition);

}  // namespace mz
