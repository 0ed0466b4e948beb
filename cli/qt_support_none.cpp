// The command-line program without Qt: selection files only.
#include "cli/qt_support.h"

#include "io/file_util.h"

namespace mz::cli {

namespace {

[[noreturn]] void ThrowNoQt(const std::string& what) {
    throw MezorinError(what + " needs Qt, and this mezorin-cli was built without it (MEZORIN_GUI=OFF)");
}

// An object can be made and passed around without Qt; the error comes only when an image operation
// is called. Since ThrowNoQt never returns, readImage and rasterPng need no return value.
class NoImageSupport : public ImageSupport {
public:
    std::optional<PixelGrid> readImage(const std::string& path, RasterFileKind, Progress&) override {
        ThrowNoQt("opening the image " + Quoted(path));
    }
    std::string rasterPng(const PixelGrid&) override { ThrowNoQt("--svg-raster"); }
    void renderView(const std::string&, const Session&) override { ThrowNoQt("render"); }
};

}  // namespace

bool HaveQt() { return false; }

std::unique_ptr<ImageSupport> MakeQtImageSupport(std::optional<int>, bool, std::mutex*) {
    return std::make_unique<NoImageSupport>();
}

void PrepareForWorkers() {}

// The type must be complete where the destructor is defined, because unique_ptr's deleter needs it
// there; state_ stays null.
struct GuiScope::State {};
GuiScope::GuiScope() = default;
GuiScope::~GuiScope() = default;

}  // namespace mz::cli
