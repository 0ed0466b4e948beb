// Opening a 100-megapixel scan: Qt's decoding alone against the whole open
// (decode, luminance histogram, Otsu's threshold, binarised column-major grid).
// The scans are generated first: paper with noise, dark wavy strokes 5 pixels
// wide, as a grey and as a colour PNG.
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

namespace {

constexpr int kSide = 10000;  // 100 megapixels

std::string ScanPath(bool colour) {
    return (std::filesystem::temp_directory_path() / (colour ? "mezorin-bench-scan-rgb.png" : "mezorin-bench-scan-grey.png"))
        .string();
}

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
        benchmark::DoNotOptimize(session.pixels.data());
    }
}

// The part after decoding: histogram, Otsu and the binarised grid.
void BM_BinarizeDecoded(benchmark::State& state) {
    const QImage image = mz::DecodeImageFile(ScanPath(state.range(0) != 0));
    for (auto _ : state) {
        mz::Progress progress;
        const int threshold = mz::OtsuThreshold(mz::HistogramOf(image));
        mz::PixelGrid grid = mz::BinarizeImage(image, threshold, progress);
        benchmark::DoNotOptimize(grid.data());
    }
}

BENCHMARK(BM_QtDecode)->ArgName("colour")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenImage)->ArgName("colour")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BinarizeDecoded)->ArgName("colour")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The same reader limit the open raises, so the baseline decodes too.
    QImageReader::setAllocationLimit(0);
    for (bool colour : {false, true})
        if (!std::filesystem::exists(ScanPath(colour))) MakeScan(colour);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (bool colour : {false, true}) std::filesystem::remove(ScanPath(colour));
    return 0;
}
