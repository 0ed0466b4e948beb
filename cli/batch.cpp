/*
 * Runs one command list over many files in parallel. PlanBatch first expands the list into one job
 * per input and refuses plans in which files would overwrite each other, so conflicts show before
 * any work starts. RunBatch then lets threads draw jobs from a shared counter. A job has its own
 * session and shares only the report and the drawing lock, and a failing file is reported while
 * the others go on.
 */
#include "cli/batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <ostream>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "cli/summary.h"
#include "io/file_util.h"
#include "session/console.h"

namespace mz::cli {

namespace {

// Puts the name in place of each placeholder: "{name}_lines.svg" with "sheet" gives
// "sheet_lines.svg". The search goes on in the pattern, not in the result, so a file name that
// itself contains the placeholder is not expanded again.
std::string Expand(const std::string& pattern, const std::string& name) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = pattern.find(kNamePlaceholder, from)) != std::string::npos;
         from = at + std::strlen(kNamePlaceholder))
        out += pattern.substr(from, at - from) + name;
    return out + pattern.substr(from);
}

// The form in which paths are compared. weakly_canonical resolves links in the part of the path
// that exists and accepts a rest that does not, as outputs often don't exist yet. If it fails, the
// path is tidied as text only.
std::string Normal(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
    return ec ? std::filesystem::path(path).lexically_normal().string() : p.string();
}

// The lines of a batch on the two streams, one whole line at a time.
class BatchReport {
public:
    BatchReport(std::ostream& out, std::ostream& err, std::size_t total, const BatchOutput& output)
        : out_(out), err_(err), total_(total), output_(output) {}

    // A normal line reads like "[2/5] a.tif: ok (1.3 s)", with the messages in place of "ok" if
    // there are any. JSON is tested before quiet, so a quiet run still prints its objects.
    void done(const BatchJob& job, const std::vector<std::string>& messages, const FileSummary& summary) {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Taken before the early returns, so that files finishing silently still count and a later
        // failure shows the right number.
        const std::string count = counter();
        if (output_.json) {
            out_ << summary.json() << std::endl;
            return;
        }
        if (output_.quiet) return;
        std::string text;
        for (const std::string& m : messages) text += (text.empty() ? "" : "; ") + m;
        char time[32];
        std::snprintf(time, sizeof time, "%.1f", summary.seconds);
        out_ << count << job.input << ": " << (text.empty() ? "ok" : text) << " (" << time << " s)" << std::endl;
    }

    // Failures are written even in a quiet run. With JSON the object goes out as well, so a failed
    // file also has its line there; the summary is passed by value so the error can be added to
    // it.
    void failed(const BatchJob& job, Command command, const std::string& why, FileSummary summary) {
        const std::lock_guard<std::mutex> lock(mutex_);
        failures_ = true;
        err_ << kProgram << ": " << counter() << job.input << ": " << commandName(command) << ": " << why << std::endl;
        if (output_.json) {
            summary.error = std::string(commandName(command)) + ": " + why;
            out_ << summary.json() << std::endl;
        }
    }

    // Reads without the lock, so it is meant for the time after the workers have been joined.
    bool anyFailed() const { return failures_; }

private:
    // Changes the count, so it must be called with the mutex held and once per file.
    std::string counter() { return "[" + std::to_string(++finished_) + "/" + std::to_string(total_) + "] "; }

    std::mutex mutex_;
    std::ostream& out_;
    std::ostream& err_;
    std::size_t total_;
    BatchOutput output_;
    std::size_t finished_ = 0;
    bool failures_ = false;
};

// One file's run: no progress bar (one line per file instead), the messages
// kept for that line.
class JobHost : public CommandHost {
public:
    explicit JobHost(ImageSupport& images) : images_(images) {}
    Progress& progress() override { return progress_; }
    ImageSupport& images() override { return images_; }
    void showMessage(const std::string& text) override { messages.push_back(text); }

    std::vector<std::string> messages;

private:
    ImageSupport& images_;
    Progress progress_;
};

// Runs one file's list on its own session; everything it touches is its own
// except the report, which serializes its lines, and the drawing lock.
void RunJob(const BatchJob& job, const ImageOptions& imageOptions, const RunOptions& options, std::mutex& drawingLock,
            BatchReport& report) {
    // Names the command in an error report. It is updated before each step; a failure while the
    // job is still being set up is reported under Open.
    Command current = Command::Open;
    std::vector<std::string> messages;
    FileSummary summary;
    summary.file = job.input;
    auto start = std::chrono::steady_clock::now();
    // Returns the time since the previous call and restarts the clock, so successive steps don't
    // overlap. On a failure it yields the time spent since the last completed step.
    auto lap = [&start] {
        const auto now = std::chrono::steady_clock::now();
        const std::chrono::duration<double> seconds = now - start;
        start = now;
        return seconds.count();
    };
    try {
        // Created before the host, which keeps only a reference to it, and therefore destroyed
        // after it.
        const std::unique_ptr<ImageSupport> images = MakeImageSupport(imageOptions, &drawingLock);
        JobHost host(*images);
        Session session;
        CommandState state;
        CommandRunner runner(session, state, host);
        runner.options = options;
        const auto failure = RunSteps(
            runner, job.steps, [&](const CommandStep& step) { current = step.command; },
            [&](const CommandStep& step, double) { summary.ran(step, session, lap(), options); });
        // RunSteps hands back a failure as a value, while the catch blocks take what is thrown.
        // Either way the messages collected so far are dropped and only the error is reported.
        if (failure) {
            summary.seconds += lap();
            report.failed(job, current, failure->outOfMemory ? "not enough memory" : failure->what, std::move(summary));
            return;
        }
        messages = std::move(host.messages);
    } catch (const std::bad_alloc&) {
        summary.seconds += lap();
        report.failed(job, current, "not enough memory", std::move(summary));
        return;
    } catch (const std::exception& e) {
        summary.seconds += lap();
        report.failed(job, current, e.what(), std::move(summary));
        return;
    }
    // Outside the try block, so a problem while writing the line cannot make the same job count as
    // both done and failed.
    report.done(job, messages, summary);
}

}  // namespace

std::vector<BatchJob> PlanBatch(const std::vector<CommandStep>& commands, const std::vector<std::string>& inputs,
                                const std::string& outdir, const RunOptions& options) {
    for (const CommandStep& step : commands) {
        if (step.command == Command::Open)
            throw UsageError{"in a batch every FILE is opened first; leave 'open' out of the commands"};
        if (step.path.empty()) continue;
        // Without the placeholder every input would write to the same file.
        if (step.path.find(kNamePlaceholder) == std::string::npos)
            throw UsageError{"in a batch the name after '" + std::string(commandName(step.command)) +
                             "' must contain {name} (the FILE's name without its extension), not '" + step.path + "'"};
        if (step.path.find('/') != std::string::npos)
            throw UsageError{"in a batch the name after '" + std::string(commandName(step.command)) +
                             "' is a file name inside OUTDIR, without '/': '" + step.path + "'"};
    }
    if (inputs.empty()) throw UsageError{"--batch needs the input files after '--'"};

    // All inputs are collected before any output is looked at, because the first file's output
    // could overwrite an input further down the list.
    std::set<std::string> inputPaths;
    std::set<std::pair<dev_t, ino_t>> inputFiles;  // the same file may have several names
    for (const std::string& input : inputs) {
        if (!inputPaths.insert(Normal(input)).second) throw UsageError{"'" + input + "' is given twice"};
        if (const auto id = FileIdentity(input)) inputFiles.insert(*id);
    }
    std::map<std::string, std::string> writer;  // output file -> input that writes it
    std::vector<BatchJob> jobs;
    for (const std::string& input : inputs) {
        BatchJob job{input, {{Command::Open, input}}};
        const std::string name = std::filesystem::path(input).stem().string();
        // The step is copied, since its path is rewritten for each input while the pattern must
        // stay as it is.
        for (CommandStep step : commands) {
            if (!step.path.empty()) step.path = (std::filesystem::path(outdir) / Expand(step.path, name)).string();
            for (const std::string& output : OutputsOf(step, options)) {
                const std::string key = Normal(output);
                const auto id = FileIdentity(output);
                // The path catches the same name, the identity catches another name for the same
                // file, such as a hard link.
                if (inputPaths.count(key) != 0 || (id && inputFiles.count(*id) != 0))
                    throw UsageError{"'" + output + "' would overwrite an input file"};
                // emplace keeps an existing entry, so `it` shows who claimed the file first.
                // Inputs "a/map.tif" and "b/map.tif" share the stem "map" and collide here; one
                // input writing the same file in two steps is allowed.
                const auto [it, fresh] = writer.emplace(key, input);
                if (!fresh && it->second != input)
                    throw UsageError{"'" + it->second + "' and '" + input + "' would both write '" + output + "'"};
            }
            job.steps.push_back(std::move(step));
        }
        jobs.push_back(std::move(job));
    }
    return jobs;
}

int RunBatch(const std::vector<BatchJob>& jobs, const ImageOptions& images, const RunOptions& options,
             const std::string& outdir, unsigned threads, const BatchOutput& output, std::ostream& out,
             std::ostream& err) {
    std::error_code ec;
    std::filesystem::create_directories(outdir, ec);
    // create_directories reports no error for a folder that already exists, so success is judged
    // by the error code and by what is there now.
    if (ec || !std::filesystem::is_directory(outdir)) {
        err << kProgram << ": cannot create the output folder " << Quoted(outdir) << ": "
            << (ec ? ec.message() : "a file of that name exists") << "\n";
        return 1;
    }

    PrepareForWorkers();

    // The largest files first, so that no worker is left with a big one at
    // the end while the others have nothing to do.
    std::vector<std::pair<std::uintmax_t, std::size_t>> order;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        std::error_code sizeError;
        const std::uintmax_t size = std::filesystem::file_size(jobs[i].input, sizeError);
        // A file whose size cannot be read sorts last but still runs, so its own job reports the
        // problem.
        order.emplace_back(sizeError ? 0 : size, i);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

    BatchReport report(out, err, jobs.size(), output);
    std::mutex drawingLock;
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // fetch_add hands each index to one thread only. With sizes 5, 90 and 20 the jobs are
        // taken in the order 1, 2, 0.
        for (std::size_t k; (k = next.fetch_add(1)) < order.size();)
            RunJob(jobs[order[k].second], images, options, drawingLock, report);
    };
    std::vector<std::thread> workers;
    // The calling thread works too, hence one less: 4 threads and 10 files start 3, 8 threads and
    // 2 files start 1. The subtraction is unsigned, so `threads` must already be a real count, not
    // the 0 for all cores, and there must be at least one job.
    const std::size_t extra = std::min<std::size_t>(threads, jobs.size()) - 1;
    for (std::size_t i = 0; i < extra; ++i) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer threads than asked for; the others share the files
        }
    }
    work();
    // The threads use the report, the lock and the counter on this stack frame, so they must all
    // end before the result is read and the function returns.
    for (std::thread& t : workers) t.join();
    return report.anyFailed() ? 1 : 0;
}

}  // namespace mz::cli
