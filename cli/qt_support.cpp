// The Qt parts linked in (the tests).
#include "cli/qt_support.h"

#include "cli/qt_module.h"

namespace mz::cli {

bool HaveQt() { return true; }

std::unique_ptr<ImageSupport> MakeQtImageSupport(std::optional<int> threshold, bool invert, std::mutex* drawingLock) {
    // The table hands out a plain pointer that the caller owns, so it is wrapped at once.
    return std::unique_ptr<ImageSupport>(MezorinCliQtModule()->makeImageSupport(threshold, invert, drawingLock));
}

void PrepareForWorkers() { MezorinCliQtModule()->prepareForWorkers(); }

struct GuiScope::State {
    void* gui = nullptr;
};

// The pointer from beginGui is kept untouched and goes back to the same table's endGui in the
// destructor.
GuiScope::GuiScope() : state_(std::make_unique<State>()) { state_->gui = MezorinCliQtModule()->beginGui(); }

GuiScope::~GuiScope() { MezorinCliQtModule()->endGui(state_->gui); }

}  // namespace mz::cli
