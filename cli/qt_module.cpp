// The Qt module of the command-line program (mezorin-cli-qt.so; modules.h).
#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

#include "cli/modules.h"
#include "imageio/image_import.h"
#include "imageio/image_support.h"

namespace mz::cli {
namespace {

ImageSupport* MakeQtImageSupport(std::optional<int> threshold, bool invert, std::mutex* drawingLock) {
    return new QtImageSupport(threshold, drawingLock, invert);
}

struct Gui {
    // QGuiApplication keeps references to argc and argv for its lifetime.
    int argc = 3;
    char program[12] = "mezorin-cli";
    char option[10] = "-platform";
    char platform[10] = "offscreen";
    char* argv[4] = {program, option, platform, nullptr};
    std::unique_ptr<QGuiApplication> app;
};

void* BeginGui() {
    auto gui = std::make_unique<Gui>();
    // The platform comes from the arguments, so a QT_QPA_PLATFORM meant for
    // the desktop program does not matter here.
    if (QCoreApplication::instance() != nullptr) return gui.release();
    // Starting the offscreen platform warns about desktop settings (no
    // XDG_RUNTIME_DIR and the like) that mean nothing for drawing into images.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
        });
    gui->app = std::make_unique<QGuiApplication>(gui->argc, gui->argv);
    qInstallMessageHandler(previous);
    return gui.release();
}

void EndGui(void* gui) { delete static_cast<Gui*>(gui); }

constexpr QtModule kApi{&MakeQtImageSupport, &PrepareImageIo, &BeginGui, &EndGui};

}  // namespace
}  // namespace mz::cli

extern "C" const mz::cli::QtModule* MezorinCliQtModule() { return &mz::cli::kApi; }
