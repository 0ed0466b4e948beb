// The command-line program without Qt: selection files only.
#include "cli/qt_support.h"

#include "io/file_util.h"

namespace mz::cli {

namespace {

[[noreturn]] void ThrowNoQt(const std::string& what) {
    throw MezorinError(what + " needs Qt, and this mezorin-cli was built without it (MEZORIN_GUI=OFF)");
}

}  // namespace

bool HaveQt() { return false; }

void OpenImageWithQt(const std::string& path, std::optional<int>, bool, Session&, Progress&) {
    ThrowNoQt("opening the image " + Quoted(path));
}

void PrepareForWorkers() {}

std::string RasterPng(const PixelGrid&) { ThrowNoQt("--svg-raster"); }

void RenderPng(const std::string&, const Session&, std::mutex*) { ThrowNoQt("render"); }

struct GuiScope::State {};
GuiScope::GuiScope() = default;
GuiScope::~GuiScope() = default;

}  // namespace mz::cli
