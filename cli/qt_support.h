// The parts of the command-line program that need Qt (image files, PNG
// pictures, rendering the view). With Qt (MEZORIN_GUI=ON) mezorin-cli takes
// them from its module mezorin-cli-qt.so on first use (qt_support_loader.cpp)
// and the tests link them in (qt_support.cpp); without Qt they come from
// qt_support_none.cpp.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "session/commands.h"

namespace mz::cli {

// Whether images, --svg-raster and render are available in this build.
bool HaveQt();

// Qt's image work. `threshold` applies to images (Otsu's when not given),
// `invert` takes light strokes; see QtImageSupport for `drawingLock`. Without
// Qt every image operation fails with a message saying that it needs Qt.
std::unique_ptr<ImageSupport> MakeQtImageSupport(std::optional<int> threshold, bool invert, std::mutex* drawingLock);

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
