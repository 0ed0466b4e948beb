#include "session/console.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <ostream>

#include "session/terminal_progress.h"

namespace mz {

void StreamMessages::showMessage(const std::string& text) { out_ << text << std::endl; }

void KeepRunningWhenOutputCloses() { std::signal(SIGPIPE, SIG_IGN); }

void FailWritesBeyondFileSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

void ReportLostOutput(std::ostream& out, std::ostream& err, std::string_view program) {
    // The stream's own storage remembers that it was reported.
    static const int kReported = std::ios_base::xalloc();
    out.flush();
    if (!out.fail() || out.iword(kReported) != 0) return;
    out.iword(kReported) = 1;
    err << program << ": standard output was closed; the messages written to it after that were lost\n";
}

namespace {

class ConsoleHost : public CommandHost {
public:
    ConsoleHost(ImageSupport& images, TerminalProgress& progress, bool showMessages, std::ostream& out)
        : images_(images), progress_(progress), showMessages_(showMessages), messages_(out) {}
    TerminalProgress& progress() override { return progress_; }
    ImageSupport& images() override { return images_; }
    void showMessage(const std::string& text) override {
        if (!showMessages_) return;
        progress_.finish();  // the message on a line of its own, not after the bar
        messages_.showMessage(text);
    }

private:
    ImageSupport& images_;
    TerminalProgress& progress_;
    bool showMessages_;
    StreamMessages messages_;
};

}  // namespace

int RunOnConsole(const std::vector<CommandStep>& steps, ImageSupport& images, const RunOptions& options,
                 bool showProgress, std::string_view program, std::ostream& out, std::ostream& err) {
    TerminalProgress progress(stderr, showProgress);
    ConsoleOptions console;
    console.progress = &progress;
    return RunOnConsole(steps, images, options, console, program, out, err);
}

int RunOnConsole(const std::vector<CommandStep>& steps, ImageSupport& images, const RunOptions& options,
                 const ConsoleOptions& console, std::string_view program, std::ostream& out, std::ostream& err) {
    for (const auto& why : {WhyOverwritesInput(steps, options), WhyWritesTwice(steps, options, 1)}) {
        if (!why) continue;
        err << program << ": " << *why << "\n";
        return 1;
    }
    if (const auto why = WhyCannotWrite(steps, options)) {
        err << program << ": " << *why << "\n";
        return 1;
    }
    KeepRunningWhenOutputCloses();
    FailWritesBeyondFileSizeLimit();
    TerminalProgress noBar(stderr, false);
    TerminalProgress& progress = console.progress != nullptr ? *console.progress : noBar;
    ConsoleHost host(images, progress, console.showMessages, out);
    Session session;
    CommandState state;
    CommandRunner runner(session, state, host);
    runner.options = options;
    for (const CommandStep& step : steps) {
        progress.setLabel(std::string(commandName(step.command)));
        const auto start = std::chrono::steady_clock::now();
        std::string failure;
        try {
            runner.run(step);
        } catch (const std::bad_alloc&) {
            failure = "not enough memory for '" + std::string(commandName(step.command)) + "'";
        } catch (const std::exception& e) {
            failure = std::string(commandName(step.command)) + ": " + e.what();
        }
        progress.finish();
        if (!failure.empty()) {
            err << program << ": " << failure << "\n";
            if (console.failed) console.failed(step, failure);
            ReportLostOutput(out, err, program);
            return 1;
        }
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        if (console.showTimes) {
            char text[32];
            std::snprintf(text, sizeof text, "%.3f", seconds.count());
            err << program << ": " << commandName(step.command) << ": " << text << " s\n";
        }
        if (console.ran) console.ran(step, session, seconds.count());
    }
    ReportLostOutput(out, err, program);
    return 0;
}

}  // namespace mz
