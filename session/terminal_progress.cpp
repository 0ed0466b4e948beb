/*
 * Redraws one terminal line as the position moves. changed() works out a whole percentage and
 * calls draw() when it differs from the last one drawn and 100 ms have passed. The carriage return
 * puts each bar over the previous one, and finish() erases it.
 */
#include "session/terminal_progress.h"

namespace mz {

void TerminalProgress::setLabel(std::string label) {
    label_ = std::move(label);
    // No percentage equals -1, so the next change draws the new label even when the percentage
    // stays the same.
    lastPercent_ = -1;
}

void TerminalProgress::changed() {
    if (!enabled_) return;
    const int percent = max() > 0 ? static_cast<int>(100LL * position() / max()) : 0;
    const auto now = std::chrono::steady_clock::now();
    if (percent == lastPercent_ || now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastPercent_ = percent;
    lastDraw_ = now;
    draw();
}

void TerminalProgress::draw() {
    constexpr int kWidth = 30;
    const int percent = lastPercent_ < 0 ? 0 : lastPercent_;
    const int filled = percent * kWidth / 100;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kWidth - filled), '.');
    std::fprintf(stream_, "\r%-12s [%s] %3d%%", label_.c_str(), bar.c_str(), percent);
    std::fflush(stream_);
    drawn_ = true;
}

void TerminalProgress::finish() {
    if (enabled_ && drawn_) {
        std::fprintf(stream_, "\r\033[K");
        std::fflush(stream_);
    }
    drawn_ = false;
    lastPercent_ = -1;
}

}  // namespace mz
