#include "cli/qt_support.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>

#include "app/view_renderer.h"
#include "io/file_util.h"
#include "imageio/image_import.h"
#include "imageio/raster_png.h"

namespace mz::cli {

bool HaveQt() { return true; }

void OpenImageWithQt(const std::string& path, std::optional<int> threshold, bool invert, Session& session,
                     Progress& progress) {
    ReadImageFile(path, threshold, session, progress, invert);
}

void PrepareForWorkers() { PrepareImageIo(); }

std::string RasterPng(const PixelGrid& pixels) { return EncodePng(RasterImage(pixels)); }

void RenderPng(const std::string& path, const Session& session, std::mutex* drawingLock) {
    std::unique_lock<std::mutex> lock;
    if (drawingLock != nullptr) lock = std::unique_lock<std::mutex>(*drawingLock);
    const QImage image = RenderWholeMap(ViewContent{session.theMap, session.pixels, session.connections});
    if (lock.owns_lock()) lock.unlock();
    if (image.isNull()) throw MezorinError("cannot render " + Quoted(path) + ": the raster is empty");
    WritePngFile(path, image);
}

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
