/*
 * Takes one invocation from its words to its exit status. RunCommandLine parses the arguments,
 * which may already settle the run, then serves a colour listing, or has the request checked into
 * a plan before any command runs. The plan goes either to the batch workers or to one console
 * session, whose callbacks collect the summaries for --json. The image library's notes and the
 * progress bar share standard error, so the notes sink is told of the bar once it exists.
 */
#include "cli/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <mutex>
#include <optional>
#include <thread>

#include "cli/arguments.h"
#include "cli/batch.h"
#include "cli/modules.h"
#include "cli/plan.h"
#include "cli/summary.h"
#include "io/export.h"
#include "io/file_util.h"
#include "session/console.h"
#include "session/terminal_progress.h"

namespace mz {

using cli::kProgram;
using cli::UsageError;

namespace {

// The image library's warnings with --verbose, one whole line at a time
// (batch workers share it), after clearing the progress bar if there is one.
class ErrorStreamNotes : public MessageSink {
public:
    explicit ErrorStreamNotes(std::ostream& err) : err_(err) {}
    void showMessage(const std::string& text) override {
        // Held until the text is out, so that notes from two workers do not mix within a line and
        // finish() is not entered twice at once.
        const std::lock_guard<std::mutex> lock(mutex_);
        if (bar != nullptr) bar->finish();
        err_ << kProgram << ": " << text << std::endl;
    }

    // Not owned. Null until RunCommandLine has made the bar, and so for the whole of a batch,
    // which returns earlier.
    TerminalProgress* bar = nullptr;

private:
    std::mutex mutex_;
    std::ostream& err_;
};

// --colours IN: the colour classes, largest first.
int ListColours(const std::string& path, bool json, std::ostream& out, std::ostream& err) {
    std::vector<ColourClass> classes;
    try {
        std::error_code ec;
        // The overload with an error code does not throw, so a failed lookup ends as a
        // MezorinError like a missing file. A folder or a pipe is refused here too.
        if (!std::filesystem::is_regular_file(path, ec))
            throw MezorinError("cannot open " + Quoted(path) + ": no such file");
        classes = cli::ColourClassesOf(path);
    } catch (const MezorinError& e) {
        err << kProgram << ": " << e.what() << "\n";
        return 1;
    }
    if (json) {
        // Made an array explicitly, because a default json value would print as null when there
        // are no classes.
        nlohmann::json list = nlohmann::json::array();
        // Shares are rounded to four decimals: 0.123456 becomes 1234.56, then 1235, then 0.1235.
        for (const ColourClass& c : classes)
            list.push_back({{"colour", ColourText(c.colour)}, {"share", std::round(c.share * 10000) / 10000}});
        out << nlohmann::json{{"file", path}, {"colours", list}}.dump() << std::endl;
        return 0;
    }
    for (const ColourClass& c : classes) {
        char share[32];
        // Width 5 holds up to "100.0", so the percent signs line up; 0.1234 gives " 12.3 %".
        std::snprintf(share, sizeof share, "%5.1f %%", 100.0 * c.share);
        out << ColourText(c.colour) << "  " << share << "\n";
    }
    out << std::flush;
    return 0;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    cli::Request request;
    if (const std::optional<int> status = cli::ParseArguments(args, request, out, err)) {
        ReportLostOutput(out, err, kProgram);
        return *status;
    }

    if (!request.coloursOf.empty()) {
        const int status = ListColours(request.coloursOf, request.json, out, err);
        ReportLostOutput(out, err, kProgram);
        return status;
    }

    cli::Plan plan;
    try {
        plan = cli::CheckRequest(request);
    } catch (const UsageError& e) {
        err << kProgram << ": " << e.text << "\n";
        return 2;
    }

    // Text in rendered views needs a QGuiApplication, made here on the main
    // thread before any batch worker starts.
    std::optional<cli::GuiScope> gui;
    if (std::any_of(plan.steps.begin(), plan.steps.end(),
                    [](const CommandStep& s) { return s.command == Command::Render; }))
        gui.emplace();

    ErrorStreamNotes notes(err);
    if (request.verbose) request.image.diagnostics = &notes;
    if (request.batch) {
        // hardware_concurrency may return 0 when the count is unknown, hence at least one worker.
        const unsigned threads = request.jobs > 0 ? request.jobs : std::max(1u, std::thread::hardware_concurrency());
        const cli::BatchOutput output{request.quiet, request.json};
        const int status =
            cli::RunBatch(plan.jobs, request.image, request.options, request.batchDir, threads, output, out, err);
        ReportLostOutput(out, err, kProgram);
        return status;
    }

    // The bar draws on the C stream stderr and not on `err`, so it is shown only when both are the
    // same place.
    const bool showProgress =
        !request.noProgress && !request.quiet && &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    TerminalProgress bar(stderr, showProgress);
    notes.bar = &bar;
    // With a command writing to standard output, the messages go to standard error.
    const bool outputIsStream = std::any_of(plan.steps.begin(), plan.steps.end(), [](const CommandStep& s) {
        // An open is left out because there the same name means standard input.
        return s.command != Command::Open && s.path == kStandardOutput;
    });
    std::ostream& messages = outputIsStream ? err : out;

    ConsoleOptions console;
    console.progress = &bar;
    console.showMessages = !request.quiet && !request.json;
    console.showTimes = request.verbose;
    std::optional<cli::FileSummary> file;  // --json: the file of the last open
    // Ends the current file's summary. Does nothing when none is pending, so it can be called
    // before each open and again at the end.
    auto print = [&] {
        if (file) out << file->json() << std::endl;
        file.reset();
    };
    if (request.json) {
        console.ran = [&](const CommandStep& step, const Session& session, double seconds) {
            // For "open a vectorize open b save c", a's object is printed once b has opened, and
            // b's by the last print() below. A step other than open needs `file` already set.
            if (step.command == Command::Open) {
                print();
                file.emplace().file = step.path;
            }
            file->ran(step, session, seconds, request.options);
        };
        console.failed = [&](const CommandStep& step, const std::string& message) {
            // A failed open gets an object of its own, since `ran` has not started one for it;
            // another command's error goes into the file it worked on.
            if (step.command == Command::Open || !file) {
                print();
                file.emplace().file = step.path;
            }
            file->error = message;
        };
    }
    const std::unique_ptr<ImageSupport> images = cli::MakeImageSupport(request.image, nullptr);
    const int status = RunOnConsole(plan.steps, *images, request.options, console, kProgram, messages, err);
    print();
    if (status == 0 && request.wholeJob && console.showMessages && !outputIsStream) {
        const std::vector<std::string> written = OutputsOf(plan.steps.back(), request.options);
        messages << "wrote " << written[0];
        // Two names give "wrote a and b", three give "wrote a, b and c".
        for (std::size_t i = 1; i < written.size(); ++i)
            messages << (i + 1 == written.size() ? " and " : ", ") << written[i];
        messages << std::endl;
    }
    ReportLostOutput(out, err, kProgram);
    return status;
}

}  // namespace mz
