// The Qt parts loaded on first use from mezorin-cli-qt.so beside the program:
// opening selection files, vectorizing, joining, saving and exporting without
// the raster never load Qt.
#include "cli/module_loader.h"
#include "cli/qt_module.h"
#include "cli/qt_support.h"

namespace mz::cli {
namespace {

constexpr const char* kModuleName = "mezorin-cli-qt.so";

// Loads the module once; a failure is thrown again to every caller.
const QtModuleApi& Module() {
    static const QtModuleApi* api =
        static_cast<const QtModuleApi*>(LoadModule(kModuleName, "MezorinCliQtModule", "the image support"));
    return *api;
}

// The command layer's image work, taken from the module when a command first
// asks for it.
class LazyImageSupport : public ImageSupport {
public:
    LazyImageSupport(std::optional<int> threshold, bool invert, std::mutex* drawingLock)
        : threshold_(threshold), invert_(invert), drawingLock_(drawingLock) {}

    std::optional<PixelGrid> readImage(const std::string& path, RasterFileKind kind, Progress& progress) override {
        return loaded().readImage(path, kind, progress);
    }
    std::string rasterPng(const PixelGrid& pixels) override { return loaded().rasterPng(pixels); }
    void renderView(const std::string& path, const Session& session) override { loaded().renderView(path, session); }

private:
    ImageSupport& loaded() {
        if (!images_) images_.reset(Module().makeImageSupport(threshold_, invert_, drawingLock_));
        return *images_;
    }

    std::optional<int> threshold_;
    bool invert_;
    std::mutex* drawingLock_;
    std::unique_ptr<ImageSupport> images_;
};

}  // namespace

bool HaveQt() { return HaveModule(kModuleName); }

std::unique_ptr<ImageSupport> MakeQtImageSupport(std::optional<int> threshold, bool invert, std::mutex* drawingLock) {
    return std::make_unique<LazyImageSupport>(threshold, invert, drawingLock);
}

void PrepareForWorkers() { Module().prepareForWorkers(); }

struct GuiScope::State {
    void* gui = nullptr;
};

GuiScope::GuiScope() : state_(std::make_unique<State>()) { state_->gui = Module().beginGui(); }

GuiScope::~GuiScope() { Module().endGui(state_->gui); }

}  // namespace mz::cli
