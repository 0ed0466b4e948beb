// The Qt parts loaded on first use from mezorin-cli-qt.so beside the program:
// opening selection files, vectorizing, joining and saving never load Qt.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "cli/qt_module.h"
#include "cli/qt_support.h"
#include "io/file_util.h"
#include "io/raster_file_kind.h"
#include "io/selection_file.h"

namespace mz::cli {
namespace {

constexpr const char* kModuleName = "mezorin-cli-qt.so";

std::string ModulePath() {
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return kModuleName;
    return (std::filesystem::path(std::string(self, static_cast<std::size_t>(n))).parent_path() / kModuleName).string();
}

// Loads the module once (the first caller is the main thread: batches load it
// in PrepareForWorkers before their workers start).
const QtModuleApi& Module() {
    static const QtModuleApi* api = [] {
        const std::string path = ModulePath();
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* why = ::dlerror();
            throw MezorinError("cannot load the image support " + Quoted(path) + ": " + (why ? why : "unknown error"));
        }
        auto* entry = reinterpret_cast<const QtModuleApi* (*)()>(::dlsym(handle, "MezorinCliQtModule"));
        if (entry == nullptr) throw MezorinError(Quoted(path) + " is not mezorin-cli's image support");
        return entry();
    }();
    return *api;
}

}  // namespace

bool HaveQt() {
    std::error_code ec;
    return std::filesystem::exists(ModulePath(), ec);
}

void OpenRaster(const std::string& path, std::optional<int> threshold, Session& session, Progress& progress) {
    if (RasterFileKindOf(path) == RasterFileKind::Selection)
        ReadSelectionFile(path, session, progress);
    else
        Module().openRaster(path, threshold, session, progress);
}

void PrepareForWorkers() { Module().prepareForWorkers(); }

std::string RasterPng(const PixelGrid& pixels) { return Module().rasterPng(pixels); }

void RenderPng(const std::string& path, const Session& session, std::mutex* drawingLock) {
    Module().renderPng(path, session, drawingLock);
}

struct GuiScope::State {
    void* gui = nullptr;
};

GuiScope::GuiScope() : state_(std::make_unique<State>()) { state_->gui = Module().beginGui(); }

GuiScope::~GuiScope() { Module().endGui(state_->gui); }

}  // namespace mz::cli
