// The Qt parts of the command-line program as one table of functions: the
// command layer's image work (QtImageSupport) and what goes with it. The tests
// link them in (qt_support.cpp); mezorin-cli loads them from the module
// mezorin-cli-qt.so next to it the first time a command needs them
// (qt_support_loader.cpp), so that runs without images or pictures never load
// Qt.
#pragma once

#include <mutex>
#include <optional>

#include "session/commands.h"

namespace mz::cli {

struct QtModuleApi {
    // A new QtImageSupport; the caller owns it (delete through ImageSupport).
    ImageSupport* (*makeImageSupport)(std::optional<int> threshold, bool invert, std::mutex* drawingLock);
    // Readies Qt's image plugins before batch workers start.
    void (*prepareForWorkers)();
    // A QGuiApplication on the offscreen platform, unless the process has one.
    void* (*beginGui)();
    void (*endGui)(void* gui);
};

}  // namespace mz::cli

// The table; the one symbol the module exports for the loader.
extern "C" const mz::cli::QtModuleApi* MezorinCliQtModule();
