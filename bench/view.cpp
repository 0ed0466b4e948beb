// Redrawing the window's view: the whole map at the zoom that fits it, one
// zoom step in from there, and a 1:1 redraw as scrolling does it.
//
//   bench_view [FILE.bis]
//
// FILE defaults to volcano_big.bis in $MEZORIN_CORPUS (/work/shared/corpus
// when unset); its raster is vectorized and joined once, so the redraws with
// lines draw every line, number and connection. Runs on Qt's offscreen
// platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "document/progress.h"
#include "document/session.h"
#include "imageio/view_renderer.h"
#include "imageio/zoomed_view.h"
#include "io/selection_file.h"
#include "join/join.h"
#include "vectorize/vectorize.h"

namespace {

std::string g_path;

struct Loaded {
    mz::Session raster;  // as opened
    mz::Session traced;  // vectorized and joined
};

const Loaded& Data() {
    static const Loaded data = [] {
        Loaded d;
        mz::Progress progress;
        mz::ReadSelectionFile(g_path, d.raster, progress);
        mz::ReadSelectionFile(g_path, d.traced, progress);
        mz::VectorizeRaster(d.traced.theMap, d.traced.pixels, progress);
        mz::JoinEnds(d.traced.theMap, d.traced.connections, progress);
        return d;
    }();
    return data;
}

// Views of the design size and of a large window.
mz::ViewWindow Fit(const mz::Session& s, int width, int height) {
    return mz::ViewWindow{0, 0, width, height, mz::FitZoom(s.pixels.width(), s.pixels.height(), width, height)};
}

void Redraw(benchmark::State& state, const mz::Session& s, const mz::ViewWindow& window) {
    const mz::ViewContent content{s.theMap, s.pixels, s.connections};
    for (auto _ : state) {
        QImage image = mz::RenderZoomedView(content, window);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["zoom"] = window.zoom;
    state.counters["lines"] = s.theMap.lineCount;
}

void BM_FitRedraw(benchmark::State& state) {
    const mz::Session& s = state.range(1) ? Data().traced : Data().raster;
    Redraw(state, s, Fit(s, static_cast<int>(state.range(0)), static_cast<int>(state.range(0) * 3 / 4)));
}
BENCHMARK(BM_FitRedraw)
    ->ArgNames({"width", "lines"})
    ->ArgsProduct({{505, 1280}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// One step closer than fit about the view's centre: the redraw that follows a
// wheel notch or "+".
void BM_ZoomStep(benchmark::State& state) {
    const mz::Session& s = Data().traced;
    mz::ViewWindow w = Fit(s, 1280, 960);
    const double zoom = mz::SteppedZoom(w.zoom, 1, w.zoom);
    const QPointF centre = mz::ToRaster(w, 640, 480);
    w.h = static_cast<int>(centre.x() + 0.5 - 640.5 / zoom);
    w.v = static_cast<int>(centre.y() + 0.5 - 480.5 / zoom);
    w.h = std::max(0, std::min(w.h, mz::ScrollMaximum(s.pixels.width(), w.width, zoom)));
    w.v = std::max(0, std::min(w.v, mz::ScrollMaximum(s.pixels.height(), w.height, zoom)));
    w.zoom = zoom;
    Redraw(state, s, w);
}
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond);

// A 1:1 redraw of the design-size view, as each scroll step does: the
// renderer as before (0) and through the zoomed view at zoom 1 (1).
void BM_ScrollRedraw(benchmark::State& state) {
    const mz::Session& s = Data().traced;
    const mz::ViewContent content{s.theMap, s.pixels, s.connections};
    int h = 0;
    for (auto _ : state) {
        h = (h + 37) % (s.pixels.width() - 505);
        QImage image = state.range(0) ? mz::RenderZoomedView(content, mz::ViewWindow{h, 1000, 505, 553, 1.0})
                                      : mz::RenderView(content, h, 1000, 505, 553);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ScrollRedraw)->ArgName("zoomed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // the numbers need fonts
    benchmark::Initialize(&argc, argv);
    const char* corpus = std::getenv("MEZORIN_CORPUS");
    g_path = argc > 1 ? argv[1] : std::string(corpus ? corpus : "/work/shared/corpus") + "/volcano_big.bis";
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
