/*
 * Turns the words of a request into checked steps and refuses a bad command line with UsageError
 * before any command runs. CheckRequest drives it: IN [OUT] is first rewritten as command words,
 * so both forms pass through the same parser, and the resulting steps then go through the checks
 * of order, overwriting, standard output and map exports. A batch gets its jobs planned here too.
 * The request is changed on the way, since its words, scale and keep flags are set for the run
 * that follows.
 */
#include "cli/plan.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "cli/modules.h"
#include "io/export.h"
#include "io/export_formats.h"
#include "io/file_names.h"
#include "io/file_util.h"

namespace mz::cli {

namespace {

// Whether `export` writes a file of this name.
bool Exportable(const std::string& path, const RunOptions& options) {
    // With streamFormat set to Svg any name passes; otherwise the name must have a known export
    // format or be one that the map export handles, and that pointer may be null.
    if (ExportFormatOf(path) || options.streamFormat == ExportFormat::Svg) return true;
    return options.mapExport != nullptr && options.mapExport->handles(path, options.mapExportOptions.format);
}

// The command words and their file names or profiles, checked one by one.
// `mapProfiles`: the profiles of elevate are in map coordinates (--map).
std::vector<CommandStep> ParseSteps(const std::vector<std::string>& words, const RunOptions& options,
                                    bool mapProfiles) {
    std::vector<CommandStep> steps;
    // `i` stands on a command word at the top of each pass, and every branch leaves it on the last
    // word it consumed, so that ++i reaches the next command.
    for (std::size_t i = 0; i < words.size(); ++i) {
        const CommandInfo* info = FindCommand(words[i]);
        if (info == nullptr) throw UsageError{"unknown command '" + words[i] + "' (see --help)"};
        CommandStep step{info->command, {}, {}};
        if (info->takesPath()) {
            if (i + 1 >= words.size() || words[i + 1].empty()) throw UsageError{"'" + words[i] + "' needs a file name"};
            step.path = words[++i];
        }
        if (info->arguments == Arguments::Profile) {
            const std::size_t n = static_cast<std::size_t>(info->argumentCount());
            // Fewer words than the profile needs may remain: with n = 4 and two words left, `have`
            // is 2, so the range stays inside `words` and ParseProfile gets the short list.
            const std::size_t have = std::min(n, words.size() - i - 1);
            try {
                step.profile =
                    ParseProfile(std::vector<std::string>(words.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                                          words.begin() + static_cast<std::ptrdiff_t>(i + 1 + have)));
            } catch (const MezorinError& e) {
                throw UsageError{e.what()};
            }
            step.profile.mapCoordinates = mapProfiles;
            i += n;
        }
        if (info->arguments == Arguments::Heights) {
            // STEP, then every word of the form X,Y=H.
            std::size_t end = i + 2;
            while (end < words.size() && LooksLikeKnownPoint(words[end])) ++end;
            // The search starts past STEP, so `end` can exceed the list when 'heights' is the last
            // word; the clamp then gives an empty range. For 'heights 10 3,4=50 save a.car' with i
            // = 0, `end` goes from 2 to 3, and setting i to 2 lets the loop continue at 'save'.
            end = std::min(end, words.size());
            try {
                step.heights = ParseHeightsRequest(
                    std::vector<std::string>(words.begin() + static_cast<std::ptrdiff_t>(std::min(i + 1, words.size())),
                                             words.begin() + static_cast<std::ptrdiff_t>(end)));
            } catch (const MezorinError& e) {
                throw UsageError{e.what()};
            }
            for (KnownPoint& k : step.heights.known) k.mapCoordinates = mapProfiles;
            i = end - 1;
        }
        if (step.command == Command::Dem && step.path != kStandardOutput && !HasExtension(step.path, ".tif") &&
            !HasExtension(step.path, ".tiff"))
            throw UsageError{"'dem' writes GeoTIFF; give a name ending in .tif, not '" + step.path + "'"};
        // For open, '-' means standard input, so it does not count as an output here.
        const bool toStdout = step.path == kStandardOutput && step.command != Command::Open;
        if (step.command == Command::Export && !toStdout && !Exportable(step.path, options))
            throw UsageError{"'export' needs a name ending in " + ExportExtensionList(options.mapExport != nullptr) +
                             (options.mapExport != nullptr ? " (or --format NAME)" : "") + ", not '" + step.path + "'"};
        if (step.command == Command::Render && !toStdout && !HasExtension(step.path, ".png"))
            throw UsageError{"'render' writes PNG; give a name ending in .png, not '" + step.path + "'"};
        steps.push_back(std::move(step));
    }
    return steps;
}

// Checks the list against the enabling rules of the window. `firstNumber` is
// the number the user sees for steps[0] (a batch's implicit open has none).
void CheckOrder(const std::vector<CommandStep>& steps, int firstNumber) {
    if (auto why = WhyOutOfOrder(steps, firstNumber)) throw UsageError{*why};
}

// A word that stands for an input file rather than a command: "-" or an
// existing file that is not a folder.
bool NamesInput(const std::string& word) {
    if (word == "-") return true;  // standard input
    std::error_code ec;
    // The error_code overload keeps a path that cannot be examined from throwing; it simply does
    // not count as an input.
    const auto status = std::filesystem::status(word, ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

// IN [OUT] without command words: the commands of the whole job.
std::vector<std::string> WholeJobWords(const std::vector<std::string>& words, const Request& request) {
    const RunOptions& options = request.options;
    const std::string& input = words[0];
    // Only IN and OUT may stand here; a longer list has to start with a command word.
    if (words.size() > 2)
        throw UsageError{"'" + input +
                         "' is a file, not a command: give IN [OUT] alone for the whole job, or start "
                         "the commands with 'open " +
                         input + "' (see --help)"};
    std::string output;
    if (words.size() == 2) {
        output = words[1];
    } else {
        if (input == kStandardOutput) throw UsageError{"reading standard input ('-') needs OUT after it"};
        // filename() drops the folder, so maps/sheet.png becomes sheet with the default extension,
        // written to the current folder.
        output = std::filesystem::path(input).filename().replace_extension(DefaultOutputExtension()).string();
    }
    if (output.empty()) throw UsageError{"OUT is empty"};
    std::vector<std::string> result = {"open", input, "vectorize", "complete", "join"};
    // These words pass through CheckOrder later like typed ones, so their order matters: heights
    // comes after join, dem after heights, and the output last.
    if (!request.contourInterval.empty()) {
        result.insert(result.end(), {"heights", request.contourInterval});
        result.insert(result.end(), request.knownPoints.begin(), request.knownPoints.end());
    }
    if (!request.demPath.empty()) result.insert(result.end(), {"dem", request.demPath});
    // A .car name selects save; any other name selects export and is checked here, so that the
    // message speaks of OUT rather than of an 'export' the user never typed.
    if (HasExtension(output, ".car")) {
        result.insert(result.end(), {"save", output});
    } else {
        if (output != kStandardOutput && !Exportable(output, options))
            throw UsageError{"OUT must end in .car or in a format 'export' writes (see --help), not '" + output + "'"};
        result.insert(result.end(), {"export", output});
    }
    return result;
}

// The map exports' options and formats, and the folders every output goes
// into, before anything runs.
void CheckMapExports(const std::vector<CommandStep>& steps, const Request& request) {
    const MapExportOptions& map = request.options.mapExportOptions;
    const bool anyMapExport = std::any_of(
        steps.begin(), steps.end(), [&](const CommandStep& step) { return WritesMapExport(step, request.options); });
    if (!anyMapExport) {
        // Options that would have no effect are refused, not ignored; when several are given, the
        // message names the first in this order.
        const char* given = map.simplify > 0           ? "--simplify"
                            : map.minLength > 0        ? "--min-length"
                            : !map.layerPrefix.empty() ? "--layer-prefix"
                            : map.append               ? "--append"
                            : !map.toSrsWkt.empty()    ? "--to-srs"
                                                       : nullptr;
        if (given != nullptr)
            throw UsageError{std::string(given) +
                             " applies to map exports (GeoPackage, Shapefile, ..., and DXF or GeoJSON to standard "
                             "output), and no command here writes one: SVG, .car files and rasters are written "
                             "as they are"};
    }
    if (!request.batch) {
        if (auto why = WhyCannotWrite(steps, request.options)) throw UsageError{*why};
        return;
    }
    // A batch's names are made in OUTDIR when it runs: the formats only.
    for (const CommandStep& step : steps)
        if (step.command == Command::Export && step.path != kStandardOutput && WritesMapExport(step, request.options))
            if (auto why = request.options.mapExport->whyRefused(step.path, map))
                throw UsageError{"cannot export to '" + step.path + "': " + *why};
}

// The rules of "-" as an output: one command at most writes it, in a format
// it can tell, and it does not share standard output with --json.
void CheckStandardOutput(const std::vector<CommandStep>& steps, const Request& request) {
    int writers = 0;
    for (const CommandStep& step : steps) {
        if (step.command == Command::Open || step.path != kStandardOutput) continue;
        if (step.command == Command::Save)
            throw UsageError{
                "'save' writes two files (OUT.car and OUT.kon) and cannot write them to standard output "
                "('-'); give it a file name"};
        if (step.command == Command::Export && !request.options.streamFormat)
            throw UsageError{
                "'export -' writes to standard output, and needs --format svg, dxf or geojson (map "
                "formats are written to files)"};
        // Export with a stream format, dem and render all get here, so 'dem -' and 'render -' in
        // one list count as two writers.
        ++writers;
    }
    if (writers > 1) throw UsageError{"only one command can write to standard output ('-')"};
    if (writers > 0 && request.json)
        throw UsageError{"--json prints to standard output, so no command can write there ('-') with it"};
}

}  // namespace

// Checks run from the form of the command line to its outputs, and the first failure ends them.
// The steps are parsed once, after the rewriting, so a later change to request.words would not
// reach the plan.
Plan CheckRequest(Request& request) {
    Plan plan;
    if (request.batch && request.batchDir.empty()) throw UsageError{"--batch needs an output folder"};
    // A batch takes its inputs from request.files, so its words must be commands; otherwise a
    // first word that is no command selects the whole job.
    if (!request.batch && !request.words.empty() && FindCommand(request.words[0]) == nullptr) {
        if (!NamesInput(request.words[0]))
            throw UsageError{"'" + request.words[0] + "' is neither a command nor an existing file (see --help)"};
        request.words = WholeJobWords(request.words, request);
        request.wholeJob = true;
        if (!request.scaleGiven) request.image.scale = 0;  // the whole job chooses each image's scale
    } else if (!request.contourInterval.empty() || !request.demPath.empty()) {
        // Also reached when no words were given at all, ahead of the 'no commands given' message
        // below.
        throw UsageError{
            "--contour-interval, --known and --dem belong to the whole job (IN [OUT]); in a list of "
            "commands give 'heights STEP X,Y=H ...' and 'dem OUT.tif' after 'join'"};
    }
    plan.steps = ParseSteps(request.words, request.options, request.mapProfiles);
    if (plan.steps.empty())
        throw UsageError{
            request.batch ? "no commands given (e.g. 'vectorize save {name}.car'; see --help)"
                          : "no commands given (give IN [OUT] for the whole job, or start with 'open IN'; see --help)"};
    if (request.batch) {
        // A batch's commands leave out open, yet the order rules need one, so a placeholder goes
        // in front. Numbering starts at 0 for it, which makes the user's first command number 1.
        // plan.steps itself stays without this open.
        std::vector<CommandStep> withOpen{{Command::Open, "FILE"}};
        withOpen.insert(withOpen.end(), plan.steps.begin(), plan.steps.end());
        CheckOrder(withOpen, 0);
        plan.jobs = PlanBatch(plan.steps, request.files, request.batchDir, request.options);
        // Output names differ from job to job, so each job's own steps are checked for writing a
        // file twice.
        for (const BatchJob& job : plan.jobs)
            if (auto why = WhyWritesTwice(job.steps, request.options, 0)) throw UsageError{*why};
    } else {
        CheckOrder(plan.steps, 1);
        if (auto why = WhyOverwritesInput(plan.steps, request.options)) throw UsageError{*why};
        if (auto why = WhyWritesTwice(plan.steps, request.options, 1)) throw UsageError{*why};
    }
    // The copy of the traced raster is for complete and heights only.
    request.options.keepTracedPixels = std::any_of(plan.steps.begin(), plan.steps.end(), [](const CommandStep& step) {
        return step.command == Command::Complete || step.command == Command::Heights;
    });
    // This goes before CheckMapExports, so 'export -' without a format is refused here and not
    // judged as a map export there.
    CheckStandardOutput(plan.steps, request);
    CheckMapExports(plan.steps, request);
    for (const CommandStep& step : plan.steps) {
        if (step.command == Command::Render && !HaveQt())
            throw UsageError{"'render' needs Qt, and its module mezorin-cli-qt.so is not beside mezorin-cli"};
        // The flag is only switched on here; a run without --svg-raster or without an export to an
        // SVG name leaves it as it was.
        if (step.command == Command::Export && ExportFormatOf(step.path) == ExportFormat::Svg &&
            request.options.svgRaster)
            request.options.keepTracedRaster = true;
    }
    // Applies whatever the commands are: --svg-raster without Qt is refused even when nothing
    // exports SVG.
    if (request.options.svgRaster && !HaveQt())
        throw UsageError{"--svg-raster needs Qt, and its module mezorin-cli-qt.so is not beside mezorin-cli"};
    return plan;
}

}  // namespace mz::cli
