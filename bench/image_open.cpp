// Opening a 100-megapixel scan: Qt's decoding alone against the whole open
// (decode, luminance histogram, Otsu's threshold, binarised column-major grid),
// through Qt's readers and through GDAL (which reads the file twice, in strips).
// The scans are generated first: paper with noise, dark wavy strokes 5 pixels
// wide, as a grey and as a colour PNG, and the grey one as a tiled GeoTIFF.
// `bench_image_open --make-scans DIR` only writes the scans into DIR, for
// timing whole runs of the programs (bench/image_open_memory.sh).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QImageReader>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "document/progress.h"
#include "document/session.h"
#include "imageio/image_import.h"
#if MEZORIN_HAVE_GDAL
#include <gdal.h>

#include "rasterio/gdal_image_support.h"
#include "session/commands.h"
#endif

namespace {

constexpr int kSide = 10000;  // 100 megapixels

std::filesystem::path scanDir = std::filesystem::temp_directory_path();

std::string ScanPath(bool colour) {
    return (scanDir / (colour ? "mezorin-bench-scan-rgb.png" : "mezorin-bench-scan-grey.png")).string();
}

std::string TiffPath() { return (scanDir / "mezorin-bench-scan-grey-tiled.tif").string(); }

void MakeScan(bool colour) {
    QImage image(kSide, kSide, colour ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
    std::uint32_t noise = 12345;
    auto next = [&noise] {
        noise = noise * 1664525u + 1013904223u;
        return static_cast<int>(noise >> 28);  // 0..15
    };
    auto set = [&](int x, int y, int level) {
        if (colour)
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] = qRgb(level, level, std::min(255, level + 10));
        else
            image.scanLine(y)[x] = static_cast<uchar>(level);
    };
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) set(x, y, 218 + next());
    // Wavy strokes in both directions, 5 pixels wide, every 100 pixels.
    for (int k = 0; k < kSide / 100; ++k)
        for (int t = 0; t < kSide; ++t) {
            const int across = 50 + 100 * k + static_cast<int>(30 * std::sin(t / 170.0 + k));
            for (int w = -2; w <= 2; ++w) {
                const int c = across + w;
                if (c < 0 || c >= kSide) continue;
                set(t, c, 30 + next());
                set(c, t, 30 + next());
            }
        }
    image.save(QString::fromStdString(ScanPath(colour)), "PNG");
}

void BM_QtDecode(benchmark::State& state) {
    const std::string path = ScanPath(state.range(0) != 0);
    for (auto _ : state) {
        QImageReader reader(QString::fromStdString(path), "png");
        QImage image = reader.read();
        if (image.isNull()) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_OpenImage(benchmark::State& state) {
    const std::string path = ScanPath(state.range(0) != 0);
    for (auto _ : state) {
        mz::Session session;
        mz::Progress progress;
        mz::ReadImageFile(path, std::nullopt, session, progress);
        benchmark::DoNotOptimize(session.pixels.words());
    }
}

// The part after decoding: histogram, Otsu and the binarised grid.
void BM_BinarizeDecoded(benchmark::State& state) {
    const QImage image = mz::DecodeImageFile(ScanPath(state.range(0) != 0));
    for (auto _ : state) {
        mz::Progress progress;
        const int threshold = mz::OtsuThreshold(mz::HistogramOf(image));
        mz::PixelGrid grid = mz::BinarizeImage(image, threshold, progress);
        benchmark::DoNotOptimize(grid.words());
    }
}

#if MEZORIN_HAVE_GDAL
// The grey scan as a tiled, deflate-compressed GeoTIFF.
void MakeTiledTiff() {
    GDALAllRegister();
    GDALDatasetH png = GDALOpen(ScanPath(false).c_str(), GA_ReadOnly);
    const char* const options[] = {"TILED=YES", "COMPRESS=DEFLATE", nullptr};
    GDALDatasetH tif = GDALCreateCopy(GDALGetDriverByName("GTiff"), TiffPath().c_str(), png, FALSE,
                                      const_cast<char**>(options), nullptr, nullptr);
    GDALClose(tif);
    GDALClose(png);
}

// The whole open through GDAL: 0 grey PNG, 1 colour PNG, 2 tiled GeoTIFF.
void BM_OpenImageGdal(benchmark::State& state) {
    const std::string path = state.range(0) == 2 ? TiffPath() : ScanPath(state.range(0) != 0);
    for (auto _ : state) {
        mz::Session session;
        mz::Progress progress;
        mz::GdalImageSupport images(nullptr, mz::GdalImageSupport::FixedChoice(std::nullopt, false), nullptr);
        mz::OpenRaster(path, session, images, progress);
        benchmark::DoNotOptimize(session.pixels.words());
    }
}
BENCHMARK(BM_OpenImageGdal)->ArgName("file")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

BENCHMARK(BM_QtDecode)->ArgName("colour")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenImage)->ArgName("colour")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BinarizeDecoded)->ArgName("colour")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    const bool onlyMake = argc == 3 && std::string(argv[1]) == "--make-scans";
    if (onlyMake) scanDir = argv[2];
    benchmark::Initialize(&argc, argv);
    // The same reader limit the open raises, so the baseline decodes too.
    QImageReader::setAllocationLimit(0);
    for (bool colour : {false, true})
        if (!std::filesystem::exists(ScanPath(colour))) MakeScan(colour);
#if MEZORIN_HAVE_GDAL
    if (!std::filesystem::exists(TiffPath())) MakeTiledTiff();
#endif
    if (onlyMake) return 0;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (bool colour : {false, true}) std::filesystem::remove(ScanPath(colour));
    std::filesystem::remove(TiffPath());
    return 0;
}
