// The Qt parts linked in (the desktop program's fallback, the tests).
#include "cli/qt_support.h"

#include "cli/qt_module.h"

namespace mz::cli {

bool HaveQt() { return true; }

void OpenRaster(const std::string& path, std::optional<int> threshold, Session& session, Progress& progress) {
    MezorinCliQtModule()->openRaster(path, threshold, session, progress);
}

void PrepareForWorkers() { MezorinCliQtModule()->prepareForWorkers(); }

std::string RasterPng(const PixelGrid& pixels) { return MezorinCliQtModule()->rasterPng(pixels); }

void RenderPng(const std::string& path, const Session& session, std::mutex* drawingLock) {
    MezorinCliQtModule()->renderPng(path, session, drawingLock);
}

struct GuiScope::State {
    void* gui = nullptr;
};

GuiScope::GuiScope() : state_(std::make_unique<State>()) { state_->gui = MezorinCliQtModule()->beginGui(); }

GuiScope::~GuiScope() { MezorinCliQtModule()->endGui(state_->gui); }

}  // namespace mz::cli
