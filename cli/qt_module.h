// The Qt parts of the command-line program as one table of functions. The
// desktop program and the tests link them in (qt_support.cpp); mezorin-cli
// loads them from the module mezorin-cli-qt.so next to it the first time a
// command needs them (qt_support_loader.cpp), so that runs without images or
// pictures never load Qt.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "document/progress.h"
#include "document/session.h"

namespace mz::cli {

struct QtModuleApi {
    // Reads an image (or a selection file) into the session.
    void (*openRaster)(const std::string& path, std::optional<int> threshold, Session& session, Progress& progress);
    void (*prepareForWorkers)();
    std::string (*rasterPng)(const PixelGrid& pixels);
    void (*renderPng)(const std::string& path, const Session& session, std::mutex* drawingLock);
    // A QGuiApplication on the offscreen platform, unless the process has one.
    void* (*beginGui)();
    void (*endGui)(void* gui);
};

}  // namespace mz::cli

// The table; the one symbol the module exports for the loader.
extern "C" const mz::cli::QtModuleApi* MezorinCliQtModule();
