// The parts of the command-line program that need Qt (image files, PNG
// pictures, rendering the view). Built from qt_support.cpp when Qt is there
// (MEZORIN_GUI=ON), from qt_support_none.cpp otherwise.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "document/progress.h"
#include "document/session.h"

namespace mz::cli {

// Whether images, --svg-raster and render are available in this build.
bool HaveQt();

// Opens the image file `path` through Qt's readers: threshold (Otsu's when
// not given), stroke below it or with `invert` at or above it.
void OpenImageWithQt(const std::string& path, std::optional<int> threshold, bool invert, Session& session,
                     Progress& progress);

// The raster as a PNG (for the SVG export).
std::string RasterPng(const PixelGrid& pixels);

// "render": the whole view as the window draws it, as a PNG file. Needs a
// GuiScope alive. The drawing itself holds `drawingLock` when one is given:
// batch workers draw one at a time, since the text shaping and font libraries
// under Qt share caches between threads; encoding and writing run in parallel.
void RenderPng(const std::string& path, const Session& session, std::mutex* drawingLock);

// Readies Qt's image plugins; call on the main thread before a batch starts
// its workers. Does nothing without Qt.
void PrepareForWorkers();

// Keeps a QGuiApplication on Qt's offscreen platform alive while it exists,
// unless the process already has one; text rendering needs it. Create it on
// the main thread before any worker thread renders.
class GuiScope {
public:
    GuiScope();
    ~GuiScope();
    GuiScope(const GuiScope&) = delete;
    GuiScope& operator=(const GuiScope&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace mz::cli
