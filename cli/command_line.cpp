#include "cli/command_line.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <thread>

#include "cli/open_raster.h"
#include "cli/qt_support.h"
#include "cli/terminal_progress.h"
#include "document/session.h"
#include "filters/filters.h"
#include "io/export.h"
#include "io/file_util.h"
#include "io/result_files.h"
#include "io/selection_file.h"
#include "join/join.h"
#include "vectorize/vectorize.h"

namespace mz {

namespace {

constexpr char kProgram[] = "mezorin-cli";
constexpr char kNamePlaceholder[] = "{name}";

constexpr char kHelpFooter[] = R"(Commands (run in the order given, on one session, as in one window session):
  open IN            "Otevřít": load a selection file (.bis) or an image (PNG,
                     TIFF/GeoTIFF, BMP, PBM/PGM/PPM, JPEG, GIF, WebP, JPEG 2000,
                     VRT); IN "-" reads standard input; drops all earlier lines
                     and connections (the thinning side cycle goes on)
  repair             "Oprava": fill background specks and notches in strokes
  thin               "Štíhlení": strip one side of every stroke (the side
                     cycles bottom, right, top, left from run to run)
  thin-auto          "Štíhlení auto": strip all four sides of every stroke
  vectorize          "Vektorizace": trace the strokes into lines; prints "Hotovo"
  join               "Pospojovat": pair line ends; prints "Počet chyb N", N being
                     the number of ends left without a partner
  save OUT.car       "Uložit": write the lines to OUT.car and the table of line
                     ends to OUT.kon beside it
  export OUT.svg|OUT.dxf|OUT.geojson
                     write the lines (and, after join, the connections) for
                     drawing, CAD and GIS programs; the extension picks the format
  render OUT.png     write the whole view as the window draws it: the raster,
                     the lines in red with their numbers, the connections in aqua
  save-raster OUT.bis
                     write the current raster as a selection file

Which commands may follow which is the same as in the window: the filters and
vectorize need an open raster that has not been vectorized yet; join needs a
vectorize since the last join; save and export need a vectorize; open is always
allowed, render and save-raster after an open. The whole list is checked before
anything runs.

Images: a pixel is stroke when its luminance (299 R + 587 G + 114 B + 500) / 1000
is below the threshold: --threshold N, or by default Otsu's threshold of the
image; with --invert (light strokes on a dark ground) when it is at or above it.
Transparent pixels are laid over white. A file named *.bis is always a
selection file; any other file is an image when it begins with the signature of
one of the image types, and a selection file otherwise. Pipes and standard
input are copied to a temporary file first.

Georeferencing: an opened raster keeps where it lies on the map when the file
says so: GeoTIFF tags, a world file beside it (.tfw, .pgw, .jgw, .wld; for a
selection file also .wld), an .aux.xml, a .prj with its coordinate system.
--world FILE and --srs DEF (EPSG:3857, WKT or a PROJ string) set or replace
them for every raster opened, selection files included. Opening a file without
georeferencing drops the last one.

Batch: --batch OUTDIR runs the command list over every FILE after "--", each
FILE opened first (leave 'open' out), in parallel (--jobs N, default all cores).
In the names of save, export, render and save-raster, {name} stands for the
FILE's name without its extension; the files go into OUTDIR (created when
missing). One line per FILE is printed when it is done; a FILE that fails
reports its error and the others go on.

File formats:
  .bis  int32 height, int32 width (little-endian), then floor(width*height/8)+1
        bytes of pixel bits, row by row, least significant bit first; a set bit
        is background, a clear bit is stroke
  .car  TAB-separated text, CR LF: "height width", then per line
        "index pointCount flag tag" and a line of "x y" vertex pairs
  .kon  TAB-separated text, CR LF, one line per line end: index, x, y, angle in
        gon, partner (-1 free, -3 edge end), distance, line, partner's line
  .svg  red polylines with their numbers, aqua connections; --svg-raster puts
        the raster that vectorize traced under them
  .dxf  ASCII DXF R12: POLYLINE entities on layer LINES (the n-th is line n) and
        CONNECTIONS
  .geojson  FeatureCollection of LineString features: lines with their number,
        end states (free, edge, joined) and partners; connections with the two
        ends they join
Coordinates are pixels: x to the right, y downward, (0, 0) the top-left pixel.
The .car and .kon files hold the top-left corners of the 5 x 5 tracking
windows; svg, dxf and geojson shift every vertex by (+2, +2) to the window's
centre, so the lines lie on the strokes (and, y being downward, CAD and GIS
programs show the drawing upside down).

Exit status: 0 success; 1 a command failed (its message is printed and the run
stops; files written by earlier commands stay; in a batch: any FILE failed);
2 a usage error.

Examples:
  mezorin-cli open map.bis repair thin-auto vectorize join save map.car
  mezorin-cli --threshold 140 open scan.png vectorize join export scan.svg
  mezorin-cli --invert --world scan.tfw --srs EPSG:5514 open scan.tif vectorize save scan.car
  curl -s https://example.org/scan.png | mezorin-cli open - vectorize save scan.car
  mezorin-cli open a.bis vectorize save a.car open b.bis vectorize save b.car
  mezorin-cli --batch out --jobs 4 vectorize join save {name}.car export {name}.geojson -- scans/*.png)";

struct Step {
    Command command;
    std::string path;  // for open, save, export, render and save-raster
};

struct Options {
    cli::OpenOptions open;  // threshold, invert, --world, --srs, the image library's warnings
    bool svgRaster = false;
    // Whether vectorize keeps a picture of the raster it traces (--svg-raster
    // with an SVG export in the list).
    bool keepTracedRaster = false;
};

const std::map<std::string, Command, std::less<>>& Words() {
    static const std::map<std::string, Command, std::less<>> words = {
        {"open", Command::Open},           {"save", Command::Save},       {"save-raster", Command::SaveRaster},
        {"repair", Command::Repair},       {"thin", Command::Thin},       {"thin-auto", Command::ThinAuto},
        {"vectorize", Command::Vectorize}, {"join", Command::Join},       {"export", Command::Export},
        {"render", Command::Render},
    };
    return words;
}

bool TakesPath(Command c) {
    return c == Command::Open || c == Command::Save || c == Command::SaveRaster || c == Command::Export ||
           c == Command::Render;
}

bool HasExtension(const std::string& path, const char* ext) {
    std::string e = std::filesystem::path(path).extension().string();
    for (char& ch : e) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return e == ext;
}

struct UsageError {
    std::string text;
};

std::vector<Step> ParseSteps(const std::vector<std::string>& words) {
    std::vector<Step> steps;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto found = Words().find(words[i]);
        if (found == Words().end()) throw UsageError{"unknown command '" + words[i] + "' (see --help)"};
        Step step{found->second, {}};
        if (TakesPath(step.command)) {
            if (i + 1 >= words.size() || words[i + 1].empty())
                throw UsageError{"'" + words[i] + "' needs a file name"};
            step.path = words[++i];
        }
        if (step.command == Command::Export && !ExportFormatOf(step.path))
            throw UsageError{"'export' needs a name ending in .svg, .dxf or .geojson, not '" + step.path + "'"};
        if (step.command == Command::Render && !HasExtension(step.path, ".png"))
            throw UsageError{"'render' writes PNG; give a name ending in .png, not '" + step.path + "'"};
        steps.push_back(std::move(step));
    }
    return steps;
}

// Checks the list against the enabling rules of the window. `firstNumber` is
// the number the user sees for steps[0] (a batch's implicit open has none).
void CheckOrder(const std::vector<Step>& steps, int firstNumber) {
    CommandState state;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Command c = steps[i].command;
        if (auto why = state.whyDisabled(c))
            throw UsageError{"'" + std::string(commandName(c)) + "' (command " +
                             std::to_string(static_cast<int>(i) + firstNumber) + ") is not available there: " + *why};
        switch (c) {
            case Command::Open: state.afterOpen(); break;
            case Command::Vectorize:
                state.atVectorizeStart();
                state.afterVectorize();
                break;
            case Command::Join: state.atJoinStart(); break;
            default: break;
        }
    }
}

class StreamMessages : public MessageSink {
public:
    explicit StreamMessages(std::ostream& out) : out_(out) {}
    void showMessage(const std::string& text) override { out_ << text << std::endl; }

private:
    std::ostream& out_;
};

// Warnings of the image library with --verbose, on the error stream.
class StderrDiagnostics : public MessageSink {
public:
    explicit StderrDiagnostics(std::ostream& err) : err_(err) {}
    void showMessage(const std::string& text) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        err_ << kProgram << ": " << text << std::endl;
    }

private:
    std::mutex mutex_;
    std::ostream& err_;
};

// --threshold: a whole number 0..255.
int ParseThreshold(const std::string& text) {
    std::size_t used = 0;
    long value = -1;
    try {
        value = std::stol(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (text.empty() || used != text.size() || std::isspace(static_cast<unsigned char>(text[0])) != 0)
        throw UsageError{"--threshold: '" + text + "' is not a number (give a whole number 0..255)"};
    if (value < 0 || value > 255) throw UsageError{"--threshold: " + text + " is outside 0..255"};
    return static_cast<int>(value);
}

class CollectedMessages : public MessageSink {
public:
    void showMessage(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// What one run of a command list keeps besides its session.
struct RunState {
    // PNG of the raster as the last vectorize found it (before the tracer
    // erased the strokes); dropped by open.
    std::optional<std::string> tracedRaster;
    // Held while a view is drawn, in a batch (see cli::RenderPng).
    std::mutex* drawingLock = nullptr;
};

void RunStep(const Step& step, const Options& options, Session& session, RunState& state, Progress& progress,
             MessageSink& messages) {
    switch (step.command) {
        case Command::Open:
            cli::OpenRaster(step.path, options.open, session, progress);
            state.tracedRaster.reset();
            break;
        case Command::Repair: RepairRaster(session.pixels, progress); break;
        case Command::ThinAuto: ThinAllSides(session.pixels, progress); break;
        case Command::Thin: ThinOneSide(session.pixels, session.thinningCount, progress); break;
        case Command::Vectorize:
            if (options.keepTracedRaster) state.tracedRaster = cli::RasterPng(session.pixels);
            VectorizeRaster(session.theMap, session.pixels, progress);
            messages.showMessage("Hotovo");
            break;
        case Command::Join: {
            const std::int32_t freeEnds = JoinEnds(session.theMap, session.connections, progress);
            messages.showMessage("Počet chyb " + std::to_string(freeEnds));
            break;
        }
        case Command::Save: SaveResult(step.path, session.theMap, session.connections); break;
        case Command::SaveRaster: WriteSelectionFile(step.path, session.pixels); break;
        case Command::Export: {
            ExportContent content{session.theMap, session.connections, {}};
            if (options.svgRaster && ExportFormatOf(step.path) == ExportFormat::Svg)
                content.rasterPng = state.tracedRaster ? *state.tracedRaster : cli::RasterPng(session.pixels);
            ExportResult(step.path, content);
            break;
        }
        case Command::Render: cli::RenderPng(step.path, session, state.drawingLock); break;
    }
}

// ---- batch -------------------------------------------------------------------

struct BatchJob {
    std::string input;
    std::vector<Step> steps;  // the open of `input`, then the commands with their names filled in
};

std::string Expand(const std::string& pattern, const std::string& name) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = pattern.find(kNamePlaceholder, from)) != std::string::npos;
         from = at + std::strlen(kNamePlaceholder))
        out += pattern.substr(from, at - from) + name;
    return out + pattern.substr(from);
}

// The files a step writes.
std::vector<std::string> Outputs(const Step& step) {
    if (step.command == Command::Save) return {step.path, ConnectionFileName(step.path)};
    if (TakesPath(step.command) && step.command != Command::Open) return {step.path};
    return {};
}

std::string Normal(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
    return ec ? std::filesystem::path(path).lexically_normal().string() : p.string();
}

std::vector<BatchJob> PlanBatch(const std::vector<Step>& commands, const std::vector<std::string>& inputs,
                                const std::string& outdir) {
    for (const Step& step : commands) {
        if (step.command == Command::Open)
            throw UsageError{"in a batch every FILE is opened first; leave 'open' out of the commands"};
        if (step.path.empty()) continue;
        if (step.path.find(kNamePlaceholder) == std::string::npos)
            throw UsageError{"in a batch the name after '" + std::string(commandName(step.command)) +
                             "' must contain {name} (the FILE's name without its extension), not '" + step.path +
                             "'"};
        if (step.path.find('/') != std::string::npos)
            throw UsageError{"in a batch the name after '" + std::string(commandName(step.command)) +
                             "' is a file name inside OUTDIR, without '/': '" + step.path + "'"};
    }
    if (inputs.empty()) throw UsageError{"--batch needs the input files after '--'"};

    std::set<std::string> inputPaths;
    for (const std::string& input : inputs)
        if (!inputPaths.insert(Normal(input)).second) throw UsageError{"'" + input + "' is given twice"};
    std::map<std::string, std::string> writer;  // output file -> input that writes it
    std::vector<BatchJob> jobs;
    for (const std::string& input : inputs) {
        BatchJob job{input, {{Command::Open, input}}};
        const std::string name = std::filesystem::path(input).stem().string();
        for (Step step : commands) {
            if (!step.path.empty()) step.path = (std::filesystem::path(outdir) / Expand(step.path, name)).string();
            for (const std::string& output : Outputs(step)) {
                const std::string key = Normal(output);
                if (inputPaths.count(key) != 0)
                    throw UsageError{"'" + output + "' would overwrite an input file"};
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

// The lines of a batch on the two streams, one whole line at a time.
class BatchReport {
public:
    BatchReport(std::ostream& out, std::ostream& err, std::size_t total) : out_(out), err_(err), total_(total) {}

    void done(const BatchJob& job, const std::vector<std::string>& messages, double seconds) {
        std::string text;
        for (const std::string& m : messages) text += (text.empty() ? "" : "; ") + m;
        char time[32];
        std::snprintf(time, sizeof time, "%.1f", seconds);
        const std::lock_guard<std::mutex> lock(mutex_);
        out_ << counter() << job.input << ": " << (text.empty() ? "ok" : text) << " (" << time << " s)" << std::endl;
    }

    void failed(const BatchJob& job, Command command, const std::string& why) {
        const std::lock_guard<std::mutex> lock(mutex_);
        failures_ = true;
        err_ << kProgram << ": " << counter() << job.input << ": " << commandName(command) << ": " << why << std::endl;
    }

    bool anyFailed() const { return failures_; }

private:
    std::string counter() { return "[" + std::to_string(++finished_) + "/" + std::to_string(total_) + "] "; }

    std::mutex mutex_;
    std::ostream& out_;
    std::ostream& err_;
    std::size_t total_;
    std::size_t finished_ = 0;
    bool failures_ = false;
};

// Runs one file's list on its own session; everything it touches is its own
// except the report, which serializes its lines, and the drawing lock.
void RunJob(const BatchJob& job, const Options& options, std::mutex& drawingLock, BatchReport& report) {
    const auto start = std::chrono::steady_clock::now();
    Session session;
    RunState state;
    state.drawingLock = &drawingLock;
    Progress progress;  // no bar: one line per file instead
    CollectedMessages messages;
    Command current = Command::Open;
    try {
        for (const Step& step : job.steps) {
            current = step.command;
            RunStep(step, options, session, state, progress, messages);
        }
    } catch (const std::bad_alloc&) {
        report.failed(job, current, "not enough memory");
        return;
    } catch (const std::exception& e) {
        report.failed(job, current, e.what());
        return;
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    report.done(job, messages.texts, seconds.count());
}

int RunBatch(const std::vector<BatchJob>& jobs, const Options& options, const std::string& outdir, unsigned threads,
             std::ostream& out, std::ostream& err) {
    std::error_code ec;
    std::filesystem::create_directories(outdir, ec);
    if (ec || !std::filesystem::is_directory(outdir)) {
        err << kProgram << ": cannot create the output folder " << Quoted(outdir) << ": "
            << (ec ? ec.message() : "a file of that name exists") << "\n";
        return 1;
    }

    cli::PrepareForWorkers();

    // The largest files first, so that no worker is left with a big one at
    // the end while the others have nothing to do.
    std::vector<std::pair<std::uintmax_t, std::size_t>> order;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        std::error_code sizeError;
        const std::uintmax_t size = std::filesystem::file_size(jobs[i].input, sizeError);
        order.emplace_back(sizeError ? 0 : size, i);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

    BatchReport report(out, err, jobs.size());
    std::mutex drawingLock;
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t k; (k = next.fetch_add(1)) < order.size();)
            RunJob(jobs[order[k].second], options, drawingLock, report);
    };
    std::vector<std::thread> workers;
    const std::size_t extra = std::min<std::size_t>(threads, jobs.size()) - 1;
    for (std::size_t i = 0; i < extra; ++i) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer threads than asked for; the others share the files
        }
    }
    work();
    for (std::thread& t : workers) t.join();
    return report.anyFailed() ? 1 : 0;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App app{"Mezorin: turns the ink strokes of a one-bit raster or a scanned image into vector polylines, joins "
                 "the pieces that belong together, and saves or exports the result.\n"
                 "One file:  mezorin-cli [OPTIONS] COMMAND...\n"
                 "A batch:   mezorin-cli --batch OUTDIR [--jobs N] [OPTIONS] COMMAND... -- FILE...",
                 kProgram};
    app.footer(kHelpFooter);
    std::vector<std::string> words;
    bool noProgress = false;
    Options options;
    std::string batchDir;
    unsigned jobCount = 0;
    app.add_flag("--no-progress", noProgress, "Never draw a progress bar");
    std::string thresholdText;
    CLI::Option* thresholdOption =
        app.add_option("--threshold", thresholdText,
                       "Luminance below which an image pixel is stroke (default: Otsu's threshold of the image)")
            ->type_name("0..255");
    app.add_flag("--invert", options.open.invert,
                 "Light strokes on a dark ground: an image pixel is stroke when its luminance is at or above the "
                 "threshold");
    std::string worldFile, srsDefinition;
    CLI::Option* worldOption =
        app.add_option("--world", worldFile,
                       "Georeference every opened raster by this world file (.tfw, .pgw, .jgw, .wld), in place of "
                       "its own")
            ->type_name("FILE");
    CLI::Option* srsOption =
        app.add_option("--srs", srsDefinition,
                       "The coordinate system of every opened raster, in place of its own: an EPSG code such as "
                       "EPSG:3857, WKT or a PROJ string")
            ->type_name("DEF");
    bool verbose = false;
    app.add_flag("-v,--verbose", verbose, "Also print the image library's warnings (on standard error)");
    app.add_flag("--svg-raster", options.svgRaster,
                 "Put the raster that vectorize traced under the lines of an SVG export");
    CLI::Option* batchOption =
        app.add_option("--batch", batchDir, "Run the commands over every FILE after '--', writing into OUTDIR")
            ->type_name("OUTDIR");
    CLI::Option* jobsOption =
        app.add_option("--jobs", jobCount, "Files processed at once in a batch (default: all cores)")
            ->check(CLI::Range(1, 4096).description(""))
            ->type_name("N")
            ->needs(batchOption);
    app.add_flag_callback(
        "--version", [&] { throw CLI::CallForVersion(std::string(kProgram) + " 0.1.0", 0); },
        "Print the version and exit");
    app.add_option("commands", words, "Commands and their file names (see below)");
    app.allow_extras(false);

    // Everything after the first "--" is a batch's list of files; without
    // --batch it stays a list of command words, as "--" has always meant.
    const auto separator = std::find(args.begin(), args.end(), std::string("--"));
    std::vector<std::string> head(args.begin(), separator);
    const std::vector<std::string> tail(separator == args.end() ? separator : separator + 1, args.end());
    std::vector<std::string> reversed(head.rbegin(), head.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        err << kProgram << ": " << e.what() << " (see --help)\n";
        return 2;
    }
    const bool batch = batchOption->count() > 0;
    if (!batch) words.insert(words.end(), tail.begin(), tail.end());

    try {
        if (thresholdOption->count() > 0) options.open.threshold = ParseThreshold(thresholdText);
        if (worldOption->count() > 0) options.open.world = cli::LoadWorldFile(worldFile);
        if (srsOption->count() > 0) options.open.srsWkt = cli::LoadCoordinateSystem(srsDefinition);
    } catch (const UsageError& e) {
        err << kProgram << ": " << e.text << "\n";
        return 2;
    } catch (const MezorinError& e) {
        err << kProgram << ": " << e.what() << "\n";
        return 2;
    }
    // GDAL's warnings, one whole line at a time (batch workers share it).
    StderrDiagnostics diagnostics(err);
    if (verbose) options.open.diagnostics = &diagnostics;

    std::vector<Step> steps;
    std::vector<BatchJob> jobs;
    try {
        if (batch && batchDir.empty()) throw UsageError{"--batch needs an output folder"};
        steps = ParseSteps(words);
        if (steps.empty())
            throw UsageError{batch ? "no commands given (e.g. 'vectorize save {name}.car'; see --help)"
                                   : "no commands given (start with 'open IN.bis'; see --help)"};
        if (batch) {
            std::vector<Step> withOpen{{Command::Open, "FILE"}};
            withOpen.insert(withOpen.end(), steps.begin(), steps.end());
            CheckOrder(withOpen, 0);
            jobs = PlanBatch(steps, tail, batchDir);
        } else {
            CheckOrder(steps, 1);
        }
        for (const Step& step : steps) {
            if (step.command == Command::Render && !cli::HaveQt())
                throw UsageError{"'render' needs Qt, and this mezorin-cli was built without it"};
            if (step.command == Command::Export && ExportFormatOf(step.path) == ExportFormat::Svg && options.svgRaster)
                options.keepTracedRaster = true;
        }
        if (options.svgRaster && !cli::HaveQt())
            throw UsageError{"--svg-raster needs Qt, and this mezorin-cli was built without it"};
    } catch (const UsageError& e) {
        err << kProgram << ": " << e.text << "\n";
        return 2;
    }

    // Text in rendered views needs a QGuiApplication, made here on the main
    // thread before any batch worker starts.
    std::optional<cli::GuiScope> gui;
    if (std::any_of(steps.begin(), steps.end(), [](const Step& s) { return s.command == Command::Render; }))
        gui.emplace();

    if (batch) {
        const unsigned threads = jobsOption->count() > 0 ? jobCount : std::max(1u, std::thread::hardware_concurrency());
        return RunBatch(jobs, options, batchDir, threads, out, err);
    }

    const bool showProgress = !noProgress && &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    TerminalProgress progress(stderr, showProgress);
    StreamMessages messages(out);
    Session session;
    RunState state;
    for (const Step& step : steps) {
        progress.setLabel(std::string(commandName(step.command)));
        try {
            RunStep(step, options, session, state, progress, messages);
            progress.finish();
        } catch (const std::bad_alloc&) {
            progress.finish();
            err << kProgram << ": not enough memory for '" << commandName(step.command) << "'\n";
            return 1;
        } catch (const std::exception& e) {
            progress.finish();
            err << kProgram << ": " << commandName(step.command) << ": " << e.what() << "\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace mz
