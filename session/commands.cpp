#include "session/commands.h"

#include <array>
#include <utility>
#include <cctype>
#include <filesystem>

#include "filters/filters.h"
#include "io/export.h"
#include "io/file_util.h"
#include "io/local_input.h"
#include "io/result_files.h"
#include "io/selection_file.h"
#include "join/join.h"
#include "vectorize/vectorize.h"

namespace mz {

namespace {

constexpr char kNoRaster[] = "no raster is open (use 'open' first)";

// In the order of Command.
constexpr std::array<CommandInfo, 10> kCommands{{
    {Command::Open, "open", true, Needs::Nothing, "", "",
     [](CommandRunner& r, const std::string& path) { r.open(path); }},
    {Command::Save, "save", true, Needs::Save, "", "nothing to save before 'vectorize'",
     [](CommandRunner& r, const std::string& path) { r.save(path); }},
    {Command::Repair, "repair", false, Needs::Filters, kNoRaster,
     "the filters are not available after 'vectorize' until the next 'open'",
     [](CommandRunner& r, const std::string&) { r.repair(); }},
    {Command::ThinAuto, "thin-auto", false, Needs::Filters, kNoRaster,
     "the filters are not available after 'vectorize' until the next 'open'",
     [](CommandRunner& r, const std::string&) { r.thinAuto(); }},
    {Command::Thin, "thin", false, Needs::Filters, kNoRaster,
     "the filters are not available after 'vectorize' until the next 'open'",
     [](CommandRunner& r, const std::string&) { r.thin(); }},
    {Command::Vectorize, "vectorize", false, Needs::Vectorize, kNoRaster,
     "the raster was already vectorized; 'open' it again first",
     [](CommandRunner& r, const std::string&) { r.vectorize(); }},
    {Command::Join, "join", false, Needs::Join, "", "'join' needs a new 'vectorize' first",
     [](CommandRunner& r, const std::string&) { r.join(); }},
    {Command::SaveRaster, "save-raster", true, Needs::Raster, "", kNoRaster,
     [](CommandRunner& r, const std::string& path) { r.saveRaster(path); }},
    {Command::Export, "export", true, Needs::Save, "", "nothing to export before 'vectorize'",
     [](CommandRunner& r, const std::string& path) { r.exportTo(path); }},
    {Command::Render, "render", true, Needs::Raster, "", kNoRaster,
     [](CommandRunner& r, const std::string& path) { r.render(path); }},
}};

constexpr bool InEnumOrder() {
    for (std::size_t i = 0; i < kCommands.size(); ++i)
        if (static_cast<std::size_t>(kCommands[i].command) != i) return false;
    return true;
}
static_assert(InEnumOrder(), "the command table follows the order of Command");

}  // namespace

std::span<const CommandInfo> AllCommands() { return kCommands; }

const CommandInfo& InfoOf(Command c) { return kCommands[static_cast<std::size_t>(c)]; }

const CommandInfo* FindCommand(std::string_view word) {
    for (const CommandInfo& info : kCommands)
        if (info.word == word) return &info;
    return nullptr;
}

std::string_view commandName(Command c) { return InfoOf(c).word; }

std::optional<std::string> WhyOutOfOrder(const std::vector<CommandStep>& steps, int firstNumber) {
    CommandState state;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Command c = steps[i].command;
        if (auto why = state.whyDisabled(c))
            return "'" + std::string(commandName(c)) + "' (command " +
                   std::to_string(static_cast<int>(i) + firstNumber) + ") is not available there: " + *why;
        state.begin(c);
        state.finish(c);
    }
    return std::nullopt;
}

std::vector<std::string> OutputsOf(const CommandStep& step) {
    if (step.command == Command::Save) return {step.path, ConnectionFileName(step.path)};
    if (InfoOf(step.command).takesPath && step.command != Command::Open) return {step.path};
    return {};
}

std::optional<std::string> WhyOverwritesInput(const std::vector<CommandStep>& steps) {
    std::vector<std::pair<std::string, std::pair<dev_t, ino_t>>> inputs;
    for (const CommandStep& step : steps) {
        if (step.command == Command::Open) {
            if (const auto id = FileIdentity(step.path)) inputs.emplace_back(step.path, *id);
            continue;
        }
        for (const std::string& output : OutputsOf(step)) {
            if (output == kStandardOutput) continue;
            const auto id = FileIdentity(output);
            if (!id) continue;
            for (const auto& [input, inputId] : inputs)
                if (*id == inputId) return "'" + output + "' would overwrite the input file '" + input + "'";
        }
    }
    return std::nullopt;
}

namespace {

bool EndsWithBis(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".bis";
}

// A message about the copy of standard input or a pipe names what was given.
[[noreturn]] void RethrowNamingInput(const LocalInput& input, const std::string& what) {
    std::string text = what;
    const std::string temp = Quoted(input.path());
    for (std::size_t at; (at = text.find(temp)) != std::string::npos;) text.replace(at, temp.size(), input.name());
    throw MezorinError(text);
}

}  // namespace

bool OpenRaster(const std::string& path, Session& session, ImageSupport& images, Progress& progress) {
    const LocalInput input(path);
    RasterFileKind kind = RasterFileKindOf(input.path());
    if (input.copied() && EndsWithBis(input.given())) kind = RasterFileKind::Selection;
    std::error_code ec;
    const bool regular = std::filesystem::is_regular_file(input.path(), ec);
    try {
        if (kind == RasterFileKind::Selection) {
            try {
                ReadSelectionFile(input.path(), session, progress);
            } catch (const MezorinError& e) {
                if (!regular || EndsWithBis(input.given())) throw;
                // Without the name and without a signature the file could have
                // been meant as anything: say so, and what the selection
                // reader missed.
                throw MezorinError("cannot open " + input.name() +
                                   ": it is no image of a type this program reads (PNG, JPEG, TIFF, BMP, GIF, WebP, "
                                   "PBM/PGM/PPM, JPEG 2000, VRT), nor a selection file: " +
                                   e.what());
            }
        } else {
            std::optional<PixelGrid> grid = images.readImage(input.path(), kind, progress);
            if (!grid) return false;
            InstallRaster(std::move(*grid), session);
        }
    } catch (const MezorinError& e) {
        if (!input.copied()) throw;
        RethrowNamingInput(input, e.what());
    }
    if (!input.copied()) session.georef = images.georeferenceOf(input.path(), kind);
    return true;
}

void CommandRunner::run(Command command, const std::string& path) { InfoOf(command).run(*this, path); }

bool CommandRunner::open(const std::string& path) {
    if (!OpenRaster(path, session_, host_.images(), host_.progress())) return false;  // cancelled: nothing changes
    if (options.geoTransform) session_.georef.geoTransform = options.geoTransform;
    if (options.srsWkt) session_.georef.srsWkt = *options.srsWkt;
    tracedRaster_.reset();
    host_.rasterOpened();
    state_.finish(Command::Open);
    host_.enablingChanged();
    host_.viewChanged(Command::Open);
    return true;
}

void CommandRunner::repair() {
    RepairRaster(session_.pixels, host_.progress());
    host_.viewChanged(Command::Repair);
}

void CommandRunner::thinAuto() {
    ThinAllSides(session_.pixels, host_.progress());
    host_.viewChanged(Command::ThinAuto);
}

void CommandRunner::thin() {
    try {
        ThinOneSide(session_.pixels, session_.thinningCount, host_.progress());
    } catch (const ProgressRangeError&) {
        // The run's progress maximum, 3 * width - 6, is negative: say what that means.
        if (session_.pixels.width() >= 2) throw;
        throw ProgressRangeError("the raster is too narrow to thin: thinning needs at least 2 columns, and it has " +
                                 std::to_string(session_.pixels.width()));
    }
    host_.viewChanged(Command::Thin);
}

void CommandRunner::vectorize() {
    state_.begin(Command::Vectorize);
    host_.enablingChanged();
    if (options.keepTracedRaster) tracedRaster_ = host_.images().rasterPng(session_.pixels);
    VectorizeRaster(session_.theMap, session_.pixels, host_.progress());
    host_.showMessage("Hotovo");
    host_.viewChanged(Command::Vectorize);
    state_.finish(Command::Vectorize);
    host_.enablingChanged();
}

void CommandRunner::join() {
    state_.begin(Command::Join);
    host_.enablingChanged();
    const std::int32_t freeEnds = JoinEnds(session_.theMap, session_.connections, host_.progress());
    host_.showMessage("Počet chyb " + std::to_string(freeEnds));
    host_.viewChanged(Command::Join);
}

void CommandRunner::save(const std::string& path) { SaveResult(path, session_.theMap, session_.connections); }

void CommandRunner::exportTo(const std::string& path) {
    const std::optional<ExportFormat> format = path == kStandardOutput ? options.streamFormat : ExportFormatOf(path);
    if (!format)
        throw MezorinError(path == kStandardOutput
                               ? "an export to standard output needs its format"
                               : "cannot export to " + Quoted(path) + ": the name must end in .svg, .dxf or .geojson");
    ExportContent content{session_.theMap, session_.connections, {}};
    if (options.svgRaster && format == ExportFormat::Svg)
        content.rasterPng = tracedRaster_ ? *tracedRaster_ : host_.images().rasterPng(session_.pixels);
    ExportResult(path, *format, content);
}

void CommandRunner::saveRaster(const std::string& path) { WriteSelectionFile(path, session_.pixels); }

void CommandRunner::render(const std::string& path) {
    const PixelGrid& pixels = session_.pixels;
    if (pixels.width() == 0 || pixels.height() == 0)  // a PNG has at least one row and one column
        throw MezorinError("cannot render " + Quoted(path) + ": the raster has " + std::to_string(pixels.width()) +
                           (pixels.width() == 1 ? " column" : " columns") + " and " + std::to_string(pixels.height()) +
                           (pixels.height() == 1 ? " row" : " rows") + ", and a picture needs at least one of each");
    host_.images().renderView(path, session_);
}

}  // namespace mz
