/*
 * Runs a list of command steps on a fresh session and turns the outcome into text lines and an
 * exit status. RunOnConsole first checks the whole list for writes that must not happen, then sets
 * the signal handling, builds host, session, state and runner, and leaves the loop to RunSteps. A
 * failed step comes back from that loop as a value, not an exception, so the printing stays in one
 * place. Host and callbacks share one progress bar, which is finished before a message, time or
 * failure line is printed.
 */
#include "session/console.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <ostream>

#include "session/terminal_progress.h"

namespace mz {

// std::endl flushes, so a message shows at once and a closed output is noticed at the message that
// hit it.
void StreamMessages::showMessage(const std::string& text) { out_ << text << std::endl; }

// The setting is process-wide and is not restored when a run ends.
void KeepRunningWhenOutputCloses() { std::signal(SIGPIPE, SIG_IGN); }

void FailWritesBeyondFileSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

void ReportLostOutput(std::ostream& out, std::ostream& err, std::string_view program) {
    // The stream's own storage remembers that it was reported.
    static const int kReported = std::ios_base::xalloc();
    // Buffered text may fail only when it is pushed out, so without this flush fail() could still
    // be false here.
    out.flush();
    // An iword slot starts at 0, so the first failure of a stream gets past this test and later
    // ones do not.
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
    // Held by reference: the support and the bar must outlive the host, as must the stream behind
    // messages_.
    ImageSupport& images_;
    TerminalProgress& progress_;
    bool showMessages_;
    StreamMessages messages_;
};

}  // namespace

std::optional<StepFailure> RunSteps(CommandRunner& runner, const std::vector<CommandStep>& steps,
                                    const std::function<void(const CommandStep&)>& before,
                                    const std::function<void(const CommandStep&, double seconds)>& after) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (before) before(steps[i]);
        const auto start = std::chrono::steady_clock::now();
        // Read on the failure paths too, so a step that throws still reports how long it ran.
        auto seconds = [&start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        try {
            runner.run(steps[i]);
        } catch (const std::bad_alloc&) {
            // bad_alloc is itself a std::exception, so its handler has to come first. The text
            // stays empty; the flag carries the reason.
            return StepFailure{i, {}, true, seconds()};
        } catch (const std::exception& e) {
            return StepFailure{i, e.what(), false, seconds()};
        }
        // Outside the try, like `before`: an exception from a callback leaves RunSteps instead of
        // counting as a failure of the step.
        if (after) after(steps[i], seconds());
    }
    return std::nullopt;
}

int RunOnConsole(const std::vector<CommandStep>& steps, ImageSupport& images, const RunOptions& options,
                 bool showProgress, std::string_view program, std::ostream& out, std::ostream& err) {
    TerminalProgress progress(stderr, showProgress);
    ConsoleOptions console;
    console.progress = &progress;
    return RunOnConsole(steps, images, options, console, program, out, err);
}

int RunOnConsole(const std::vector<CommandStep>& steps, ImageSupport& images, const RunOptions& options,
                 const ConsoleOptions& console, std::string_view program, std::ostream& out, std::ostream& err) {
    // Both checks are evaluated before the loop starts, but only the first reason found is
    // printed.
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
    // A disabled bar takes the place of a null one, so the code below needs no null test.
    TerminalProgress noBar(stderr, false);
    TerminalProgress& progress = console.progress != nullptr ? *console.progress : noBar;
    ConsoleHost host(images, progress, console.showMessages, out);
    Session session;
    CommandState state;
    CommandRunner runner(session, state, host);
    runner.options = options;
    const auto failure = RunSteps(
        runner, steps, [&](const CommandStep& step) { progress.setLabel(std::string(commandName(step.command))); },
        [&](const CommandStep& step, double seconds) {
            // Done even when no time is printed, so the `ran` callback also starts with the bar
            // finished.
            progress.finish();
            if (console.showTimes) {
                char text[32];
                std::snprintf(text, sizeof text, "%.3f", seconds);
                err << program << ": " << commandName(step.command) << ": " << text << " s\n";
            }
            if (console.ran) console.ran(step, session, seconds);
        });
    if (failure) {
        // The `after` callback is skipped for a step that threw, so its bar is still open here.
        progress.finish();
        const CommandStep& step = steps[failure->index];
        const std::string name(commandName(step.command));
        const std::string message =
            failure->outOfMemory ? "not enough memory for '" + name + "'" : name + ": " + failure->what;
        err << program << ": " << message << "\n";
        if (console.failed) console.failed(step, message);
        ReportLostOutput(out, err, program);
        return 1;
    }
    ReportLostOutput(out, err, program);
    return 0;
}

}  // namespace mz
