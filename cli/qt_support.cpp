#include "cli/qt_support.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>

#include "imageio/image_import.h"
#include "imageio/image_support.h"

namespace mz::cli {

bool HaveQt() { return true; }

std::unique_ptr<ImageSupport> MakeQtImageSupport(std::optional<int> threshold, bool invert, std::mutex* drawingLock) {
    return std::make_unique<QtImageSupport>(threshold, drawingLock, invert);
}

void PrepareForWorkers() { PrepareImageIo(); }

struct GuiScope::State {
    // QGuiApplication keeps references to argc and argv for its lifetime.
    int argc = 3;
    char program[12] = "mezorin-cli";
    char option[10] = "-platform";
    char platform[10] = "offscreen";
    char* argv[4] = {program, option, platform, nullptr};
    std::unique_ptr<QGuiApplication> app;
};

GuiScope::GuiScope() : state_(std::make_unique<State>()) {
    // The platform comes from the arguments, so a QT_QPA_PLATFORM meant for
    // the desktop program does not matter here.
    if (QCoreApplication::instance() != nullptr) return;
    // Starting the offscreen platform warns about desktop settings (no
    // XDG_RUNTIME_DIR and the like) that mean nothing for drawing into images.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    state_->app = std::make_unique<QGuiApplication>(state_->argc, state_->argv);
    qInstallMessageHandler(previous);
}

GuiScope::~GuiScope() = default;

}  // namespace mz::cli
