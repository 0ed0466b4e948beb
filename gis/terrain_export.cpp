/*
 * Turns a terrain model into the bytes of a compressed, tiled GeoTIFF and puts them at the target
 * path. The public write checks the model, has WriteInMemory build the file under a fresh /vsimem
 * name, and passes the copied bytes on only after GDAL has closed the dataset without a failure.
 * Helpers report trouble as std::runtime_error with a short reason, which write turns into an
 * error naming the path.
 */
#include "gis/terrain_export.h"

#include <cpl_conv.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/error.h"
#include "io/file_util.h"
#include "rasterio/gdal_setup.h"

namespace mz {

namespace {

[[noreturn]] void Fail(const std::string& path, const Message& why) {
    throw MezorinError(Message(MZ_TEXT("Message", "cannot write the terrain model %1: %2"), Quoted(path), why));
}

// A file in GDAL's memory file system, removed with this.
class MemoryFile {
public:
    MemoryFile() {
        // The atomic counter gives each object its own name, so exports in several threads do not
        // share a file.
        static std::atomic<unsigned long> counter{0};
        name_ = "/vsimem/mezorin-terrain-" + std::to_string(counter++) + ".tif";
    }
    ~MemoryFile() { VSIUnlink(name_.c_str()); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

struct DatasetCloser {
    void operator()(GDALDataset* ds) const { GDALClose(ds); }
};

std::string WriteInMemory(const std::string& name, const TerrainModel& model) {
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    if (driver == nullptr) throw std::runtime_error("GDAL has no GeoTIFF driver");
    CPLStringList options;
    options.SetNameValue("COMPRESS", "DEFLATE");
    // Predictor 3 is TIFF's floating-point predictor, so it depends on the band being Float32.
    options.SetNameValue("PREDICTOR", "3");
    options.SetNameValue("TILED", "YES");
    options.SetNameValue("BIGTIFF", "IF_SAFER");
    {
        std::unique_ptr<GDALDataset, DatasetCloser> ds(
            driver->Create(name.c_str(), model.width, model.height, 1, GDT_Float32, options.List()));
        if (!ds) throw std::runtime_error("cannot create the GeoTIFF");
        if (model.georef.geoTransform) {
            std::array<double, 6> t = *model.georef.geoTransform;
            if (ds->SetGeoTransform(t.data()) != CE_None) throw std::runtime_error("cannot set the georeference");
        }
        if (!model.georef.srsWkt.empty()) {
            OGRSpatialReference srs;
            // A WKT that does not parse is no error here: the file goes out without a coordinate
            // system.
            if (srs.importFromWkt(model.georef.srsWkt.c_str()) == OGRERR_NONE) ds->SetSpatialRef(&srs);
        }
        GDALRasterBand* band = ds->GetRasterBand(1);
        band->SetNoDataValue(kTerrainNodata);
        std::vector<float> row(static_cast<std::size_t>(model.width));
        for (std::int32_t y = 0; y < model.height; ++y) {
            // Heights are stored row by row: with width 100, row 2 starts at 200. The product is
            // taken in size_t because it can exceed 32 bits.
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(model.width);
            for (std::size_t x = 0; x < row.size(); ++x) {
                const float h = model.heights[at + x];
                row[x] = std::isnan(h) ? static_cast<float>(kTerrainNodata) : h;
            }
            if (band->RasterIO(GF_Write, 0, y, model.width, 1, row.data(), model.width, 1, GDT_Float32, 0, 0,
                               nullptr) != CE_None)
                throw std::runtime_error("cannot write the heights");
        }
        // Closing flushes cached blocks, so a write can fail only here. Releasing first keeps the
        // deleter from closing twice, and the reset keeps an earlier error from being taken for
        // one of the close.
        GDALDataset* raw = ds.release();
        CPLErrorReset();
        GDALClose(raw);
        if (CPLGetLastErrorType() == CE_Failure) throw std::runtime_error("cannot finish the GeoTIFF");
    }
    vsi_l_offset size = 0;
    // FALSE leaves the buffer with the memory file, hence the copy before that file is unlinked.
    GByte* data = VSIGetMemFileBuffer(name.c_str(), &size, FALSE);
    if (data == nullptr) throw std::runtime_error("the GeoTIFF was not made");
    return std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

void GdalTerrainExport::write(const std::string& path, const TerrainModel& model) const {
    // WriteInMemory indexes heights unchecked, so the count must match the dimensions exactly.
    if (model.width <= 0 || model.height <= 0 ||
        model.heights.size() != static_cast<std::size_t>(model.width) * static_cast<std::size_t>(model.height))
        Fail(path, Message(MZ_TEXT("Message", "the model has no cells")));
    ReadyGdal();
    std::string bytes;
    {
        GdalErrorScope gdalErrors;
        MemoryFile file;
        try {
            bytes = WriteInMemory(file.name(), model);
        } catch (const std::runtime_error& e) {
            Fail(path, gdalErrors.failure(Message::Verbatim(e.what())));
        }
    }
    WriteFileAtomically(path, bytes);
}

}  // namespace mz
