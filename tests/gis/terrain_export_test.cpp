// Terrain models written as GeoTIFF, read back with GDAL.
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogr_spatialref.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "document/error.h"
#include "gis/terrain_export.h"
#include "support/test_files.h"

namespace mz {
namespace {

// Writes a small model through GdalTerrainExport and opens the result with GDAL itself, so that
// size, sample type, nodata, transform and spatial reference are judged from the file and not from
// the model. The second test takes the failure path, where a directory already holds the target
// name and write must throw a MezorinError. Each test works in its own temporary directory.
TEST(TerrainExport, Float32WithNodataAndTheGeoreference) {
    test::TempDir dir;
    TerrainModel model;
    model.width = 3;
    model.height = 2;
    model.heights = {100.5f, 101.0f, std::numeric_limits<float>::quiet_NaN(), 102.0f, 103.25f, 104.0f};
    // GDAL's order: left edge, pixel width, rotation, top edge, rotation, pixel height, which is
    // negative because rows run southwards.
    model.georef.geoTransform = {500000, 2, 0, 6000000, 0, -2};
    OGRSpatialReference utm;
    utm.importFromEPSG(32633);
    char* wkt = nullptr;
    utm.exportToWkt(&wkt);
    model.georef.srsWkt = wkt;
    // exportToWkt hands over a buffer from GDAL's allocator, so it must go back through CPLFree.
    CPLFree(wkt);
    const std::string path = dir.path("dem.tif");
    GdalTerrainExport().write(path, model);

    GDALAllRegister();
    std::unique_ptr<GDALDataset> ds(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
    ASSERT_TRUE(ds);
    EXPECT_STREQ(ds->GetDriver()->GetDescription(), "GTiff");
    ASSERT_EQ(ds->GetRasterXSize(), 3);
    ASSERT_EQ(ds->GetRasterYSize(), 2);
    GDALRasterBand* band = ds->GetRasterBand(1);
    EXPECT_EQ(band->GetRasterDataType(), GDT_Float32);
    int hasNodata = 0;
    const double nodata = band->GetNoDataValue(&hasNodata);
    ASSERT_TRUE(hasNodata);
    float values[6];
    ASSERT_EQ(band->RasterIO(GF_Read, 0, 0, 3, 2, values, 3, 2, GDT_Float32, 0, 0, nullptr), CE_None);
    EXPECT_EQ(values[0], 100.5f);
    // The NaN height must come back as the band's nodata value. NaN equals nothing, so this also
    // demands an ordinary number as nodata.
    EXPECT_EQ(values[2], static_cast<float>(nodata));
    EXPECT_EQ(values[4], 103.25f);
    double t[6];
    ASSERT_EQ(ds->GetGeoTransform(t), CE_None);
    EXPECT_EQ(t[0], 500000);
    EXPECT_EQ(t[5], -2);
    ASSERT_NE(ds->GetSpatialRef(), nullptr);
    EXPECT_STREQ(ds->GetSpatialRef()->GetAuthorityCode(nullptr), "32633");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.root()), {}), 1);
}

TEST(TerrainExport, AFolderInTheWayIsRefusedNamingTheFile) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.path("dem.tif"));
    TerrainModel model;
    model.width = model.height = 1;
    model.heights = {1.0f};
    try {
        GdalTerrainExport().write(dir.path("dem.tif"), model);
        ADD_FAILURE();
    } catch (const MezorinError& e) {
        EXPECT_NE(std::string(e.what()).find("dem.tif"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace mz
