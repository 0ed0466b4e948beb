// A progress bar on a terminal line.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "document/progress.h"

namespace mz {

// Draws "label [#####.....]  42%" on one line of `stream`, at most ten times a
// second; finish() clears the line. Draws nothing when `enabled` is false.
class TerminalProgress : public Progress {
public:
    TerminalProgress(std::FILE* stream, bool enabled) : stream_(stream), enabled_(enabled) {}
    void setLabel(std::string label);
    void finish();

protected:
    void changed() override;

private:
    void draw();

    std::FILE* stream_;
    bool enabled_;
    bool drawn_ = false;
    int lastPercent_ = -1;
    std::string label_;
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace mz
