#include "session/commands.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <tuple>
#include <utility>

#include "filters/filters.h"
#include "io/export.h"
#include "io/file_util.h"
#include "io/local_input.h"
#include "io/result_files.h"
#include "io/selection_file.h"
#include "join/elevation.h"
#include "join/join.h"
#include "join/merge.h"
#include "vectorize/vectorize.h"

namespace mz {

namespace {

constexpr char kNoRaster[] = "no raster is open (use 'open' first)";
constexpr char kFiltersDone[] = "the filters are not available after 'vectorize' until the next 'open'";

// The command table, in the order of use.
constexpr CommandInfo kCommands[] = {
    {.command = Command::Open,
     .word = "open",
     .arguments = Arguments::Path,
     .usage = "IN",
     .help = "load a selection file (.bis) or an image (PNG, TIFF/GeoTIFF, BMP, PBM/PGM/PPM, JPEG, GIF, WebP, "
             "JPEG 2000, VRT); IN \"-\" reads standard input; drops all earlier lines and connections (the "
             "thinning side cycle goes on)",
     .needs = Needs::Nothing,
     .caption = "Otevřít",
     .menu = MenuGroup::File,
     .item = "Otevt1",
     .key = "Ctrl+O",
     .run = [](CommandRunner& r, const CommandStep& step) { r.open(step.path); }},
    {.command = Command::Repair,
     .word = "repair",
     .help = "fill background specks and notches in strokes",
     .needs = Needs::Filters,
     .whyNoRaster = kNoRaster,
     .whyDisabled = kFiltersDone,
     .caption = "Oprava",
     .button = "Button2",
     .menu = MenuGroup::Filter,
     .item = "Oprava1",
     .run = [](CommandRunner& r, const CommandStep&) { r.repair(); }},
    {.command = Command::ThinAuto,
     .word = "thin-auto",
     .help = "strip all four sides of every stroke",
     .needs = Needs::Filters,
     .whyNoRaster = kNoRaster,
     .whyDisabled = kFiltersDone,
     .caption = "Štíhlení auto",
     .button = "Button12",
     .menu = MenuGroup::Filter,
     .item = "thlen1",
     .run = [](CommandRunner& r, const CommandStep&) { r.thinAuto(); }},
    {.command = Command::Thin,
     .word = "thin",
     .help = "strip one side of every stroke (the side cycles bottom, right, top, left from run to run)",
     .needs = Needs::Filters,
     .whyNoRaster = kNoRaster,
     .whyDisabled = kFiltersDone,
     .caption = "Štíhlení",
     .button = "Button13",
     .menu = MenuGroup::Filter,
     .item = "theln11",
     .itemCaption = "Štíhelní",  // sic: the menu's own spelling
     .run = [](CommandRunner& r, const CommandStep&) { r.thin(); }},
    {.command = Command::Vectorize,
     .word = "vectorize",
     .help = "trace the strokes into lines; prints \"Hotovo\"",
     .needs = Needs::Vectorize,
     .whyNoRaster = kNoRaster,
     .whyDisabled = "the raster was already vectorized; 'open' it again first",
     .caption = "Vektorizace",
     .button = "Button10",
     .run = [](CommandRunner& r, const CommandStep&) { r.vectorize(); }},
    {.command = Command::Join,
     .word = "join",
     .help = "pair line ends; prints \"Počet chyb N\", N being the number of ends left without a partner",
     .needs = Needs::Join,
     .whyDisabled = "'join' needs a new 'vectorize' first",
     .caption = "Pospojovat",
     .button = "Button18",
     .run = [](CommandRunner& r, const CommandStep&) { r.join(); }},
    {.command = Command::Save,
     .word = "save",
     .arguments = Arguments::Path,
     .usage = "OUT.car",
     .help = "write the lines to OUT.car and the table of line ends to OUT.kon beside it",
     .needs = Needs::Save,
     .whyDisabled = "nothing to save before 'vectorize'",
     .caption = "Uložit",
     .menu = MenuGroup::File,
     .item = "Uloit1",
     .key = "Ctrl+S",
     .run = [](CommandRunner& r, const CommandStep& step) { r.save(step.path); }},
    {.command = Command::Export,
     .word = "export",
     .arguments = Arguments::Path,
     .usage = "OUT.EXT",
     .help = "write the lines (and, after join, the connections, merged lines and unjoined ends) for drawing, "
             "CAD and GIS programs; the extension picks the format: .svg, .gpkg, .shp, .geojson, .fgb, .gml, "
             ".kml, .dxf, .csv, .sqlite, .ods, .xlsx, .tab, .geojsonl (--format NAME: GDAL's name of one)",
     .needs = Needs::Save,
     .whyDisabled = "nothing to export before 'vectorize'",
     .caption = MZ_TEXT("Mezorin", "Exportovat…"),
     .menu = MenuGroup::File,
     .item = "Exportovat1",
     .key = "Ctrl+E",
     .run = [](CommandRunner& r, const CommandStep& step) { r.exportTo(step.path); }},
    {.command = Command::Elevate,
     .word = "elevate",
     .arguments = Arguments::Profile,
     .usage = "X0,Y0 X1,Y1 START STEP",
     .help = "contour heights (after join): the merged lines the profile from X0,Y0 to X1,Y1 crosses get START, "
             "START+STEP, ... in the order it meets them; points in pixels (x right, y down) or, with --map, in "
             "map coordinates; a merged line crossed twice, or given another height than by an earlier profile, "
             "is reported by its lines (the later profile wins); open, vectorize and join drop the heights",
     .needs = Needs::Elevate,
     .whyDisabled = "'elevate' needs the merged lines of a 'join' (after the last 'open' or 'vectorize')",
     .run = [](CommandRunner& r, const CommandStep& step) { r.elevate(step.profile); }},
    {.command = Command::Render,
     .word = "render",
     .arguments = Arguments::Path,
     .usage = "OUT.png",
     .help = "write the whole view as the window draws it: the raster, the lines in red with their numbers, the "
             "connections in aqua",
     .needs = Needs::Raster,
     .whyDisabled = kNoRaster,
     .run = [](CommandRunner& r, const CommandStep& step) { r.render(step.path); }},
    {.command = Command::SaveRaster,
     .word = "save-raster",
     .arguments = Arguments::Path,
     .usage = "OUT.bis",
     .help = "write the current raster as a selection file, under the name exactly as given (no extension is "
             "added; .bis is what open recognises without looking inside)",
     .needs = Needs::Raster,
     .whyDisabled = kNoRaster,
     .run = [](CommandRunner& r, const CommandStep& step) { r.saveRaster(step.path); }},
};

// Every value of Command has exactly one row.
constexpr bool OneRowEach() {
    for (int c = 0; c < static_cast<int>(std::size(kCommands)); ++c) {
        int rows = 0;
        for (const CommandInfo& info : kCommands)
            if (static_cast<int>(info.command) == c) ++rows;
        if (rows != 1) return false;
    }
    return true;
}
static_assert(OneRowEach(), "one row of the command table for each value of Command");

}  // namespace

int CommandInfo::argumentCount() const {
    switch (arguments) {
        case Arguments::None: return 0;
        case Arguments::Path: return 1;
        case Arguments::Profile: return 4;
    }
    return 0;
}

std::span<const CommandInfo> AllCommands() { return kCommands; }

const CommandInfo& InfoOf(Command c) {
    for (const CommandInfo& info : kCommands)
        if (info.command == c) return info;
    std::abort();  // unreachable: OneRowEach
}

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

namespace {

// The program's own format an export to `path` is written in: SVG when
// --format svg asks for it, else the one the name's extension picks.
std::optional<ExportFormat> OwnFormat(const std::string& path, const RunOptions& options) {
    if (options.streamFormat == ExportFormat::Svg) return ExportFormat::Svg;
    return ExportFormatOf(path);
}

// Whether an export to `path` goes through the map-export writer.
bool ToMapExport(const std::string& path, const RunOptions& options) {
    return path != kStandardOutput && OwnFormat(path, options) != ExportFormat::Svg && options.mapExport != nullptr &&
           options.mapExport->handles(path, options.mapExportOptions.format);
}

}  // namespace

bool WritesMapExport(const CommandStep& step, const RunOptions& options) {
    if (step.command != Command::Export || options.mapExport == nullptr) return false;
    if (step.path == kStandardOutput)
        return options.streamFormat == ExportFormat::Dxf || options.streamFormat == ExportFormat::GeoJson;
    return ToMapExport(step.path, options);
}

std::vector<std::string> OutputsOf(const CommandStep& step, const RunOptions& options) {
    if (step.command == Command::Save) return {step.path, ConnectionFileName(step.path)};
    if (step.command == Command::Export && ToMapExport(step.path, options))
        return options.mapExport->files(step.path, options.mapExportOptions);
    if (InfoOf(step.command).takesPath() && step.command != Command::Open) return {step.path};
    return {};
}

std::optional<std::string> WhyOverwritesInput(const std::vector<CommandStep>& steps, const RunOptions& options) {
    std::vector<std::pair<std::string, std::pair<dev_t, ino_t>>> inputs;
    for (const CommandStep& step : steps) {
        if (step.command == Command::Open) {
            if (const auto id = FileIdentity(step.path)) inputs.emplace_back(step.path, *id);
            continue;
        }
        for (const std::string& output : OutputsOf(step, options)) {
            if (output == kStandardOutput) continue;
            const auto id = FileIdentity(output);
            if (!id) continue;
            for (const auto& [input, inputId] : inputs)
                if (*id == inputId) return "'" + output + "' would overwrite the input file '" + input + "'";
        }
    }
    return std::nullopt;
}

std::optional<std::string> WhyCannotWrite(const std::vector<CommandStep>& steps, const RunOptions& options) {
    namespace fs = std::filesystem;
    for (const CommandStep& step : steps) {
        if (step.command == Command::Open || step.path == kStandardOutput) continue;
        if (step.command == Command::Export && ToMapExport(step.path, options))
            if (auto why = options.mapExport->whyRefused(step.path, options.mapExportOptions))
                return "cannot export to '" + step.path + "': " + *why;
        for (const std::string& output : OutputsOf(step, options)) {
            const fs::path file(output);
            const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
            std::error_code ec;
            const fs::file_status status = fs::status(folder, ec);
            if (!fs::exists(status))
                return "cannot write '" + output + "': the folder '" + folder.string() + "' does not exist";
            if (!fs::is_directory(status))
                return "cannot write '" + output + "': '" + folder.string() + "' is not a folder";
            const fs::file_status own = fs::status(file, ec);
            if (fs::is_directory(own)) return "cannot write '" + output + "': it is a folder";
            const bool writesIn = fs::exists(own) && !fs::is_regular_file(own);  // a device or FIFO
            if (writesIn ? ::access(output.c_str(), W_OK) != 0 : ::access(folder.c_str(), W_OK | X_OK) != 0)
                return "cannot write '" + output + "': " + ErrnoText(errno);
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
[[noreturn]] void RethrowNamingInput(const LocalInput& input, Message message) {
    message.replaceVerbatim(Quoted(input.path()), input.name());
    throw MezorinError(std::move(message));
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
                throw MezorinError(Message(MZ_TEXT("Message",
                                                   "cannot open %1: it is no image of a type this program reads (PNG, "
                                                   "JPEG, TIFF, BMP, GIF, WebP, PBM/PGM/PPM, JPEG 2000, VRT), nor a "
                                                   "selection file: %2"),
                                           input.name(), e.message()));
            }
        } else {
            std::optional<PixelGrid> grid = images.readImage(input.path(), kind, progress);
            if (!grid) return false;
            InstallRaster(std::move(*grid), session);
        }
    } catch (const MezorinError& e) {
        if (!input.copied()) throw;
        RethrowNamingInput(input, e.message());
    }
    if (!input.copied()) session.georef = images.georeferenceOf(input.path(), kind);
    return true;
}

namespace {

// A number of a profile, the whole word.
std::optional<double> ParseNumber(std::string_view text) {
    double value = 0.0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || first == last || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::pair<double, double> ParsePoint(const std::string& word, const char* which) {
    const auto comma = word.find(',');
    if (comma != std::string::npos) {
        const auto x = ParseNumber(std::string_view(word).substr(0, comma));
        const auto y = ParseNumber(std::string_view(word).substr(comma + 1));
        if (x && y) return {*x, *y};
    }
    throw MezorinError(std::string("'elevate': the profile's ") + which + " point '" + word +
                       "' is not X,Y (two numbers and a comma between them, e.g. 120,45.5)");
}

double ParseHeight(const std::string& word, const char* which) {
    if (const auto value = ParseNumber(word)) return *value;
    throw MezorinError(std::string("'elevate': the ") + which + " '" + word + "' is not a number");
}

std::string NumberText(double value) {
    std::ostringstream text;
    text << std::setprecision(12) << value;
    return text.str();
}

// "lines 3, 5 and 8" (or "line 3") of merged line m.
Message LinesOf(const MergedLine& merged) {
    std::vector<std::int32_t> lines;
    for (const MergedMember& member : merged.members) lines.push_back(member.line);
    std::sort(lines.begin(), lines.end());
    if (lines.size() == 1) return Message(MZ_TEXT("Message", "line %1"), lines.front());
    std::string list;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) list += (i > 0 ? ", " : "") + std::to_string(lines[i]);
    return Message(MZ_TEXT("Message", "lines %1 and %2"), list, lines.back());
}

}  // namespace

Profile ParseProfile(const std::vector<std::string>& words) {
    if (words.size() != 4)
        throw MezorinError("'elevate' needs four values: X0,Y0 X1,Y1 START STEP (got " + std::to_string(words.size()) +
                           ")");
    Profile profile;
    std::tie(profile.x0, profile.y0) = ParsePoint(words[0], "first");
    std::tie(profile.x1, profile.y1) = ParsePoint(words[1], "second");
    profile.start = ParseHeight(words[2], "start height");
    profile.step = ParseHeight(words[3], "height step");
    if (profile.x0 == profile.x1 && profile.y0 == profile.y1)
        throw MezorinError("'elevate': the profile's two points are the same (" + words[0] +
                           "); it must cross the lines");
    return profile;
}

void CommandRunner::run(Command command, const std::string& path) {
    const CommandInfo& info = InfoOf(command);
    if (info.arguments == Arguments::Profile)
        throw MezorinError("'" + std::string(info.word) + "' needs its profile (X0,Y0 X1,Y1 START STEP)");
    info.run(*this, CommandStep{command, path, {}});
}

void CommandRunner::run(const CommandStep& step) { InfoOf(step.command).run(*this, step); }

bool CommandRunner::open(const std::string& path) {
    if (!OpenRaster(path, session_, host_.images(), host_.progress())) return false;  // cancelled: nothing changes
    if (options.geoTransform) session_.georef.geoTransform = options.geoTransform;
    if (options.srsWkt) session_.georef.srsWkt = *options.srsWkt;
    if (options.srsWkt && !session_.georef.geoTransform)
        throw MezorinError(Quoted(path) +
                           " has no georeference (no world file, no GeoTIFF tags) to place the coordinate system of "
                           "--srs on: give a world file with --world as well");
    tracedRaster_.reset();
    history.clear();
    host_.rasterOpened();
    state_.finish(Command::Open);
    host_.enablingChanged();
    host_.viewChanged(Command::Open);
    return true;
}

void CommandRunner::repair() {
    history.beforeGridChange(session_, state_);
    RepairRaster(session_.pixels, host_.progress());
    host_.viewChanged(Command::Repair);
}

void CommandRunner::thinAuto() {
    history.beforeGridChange(session_, state_);
    ThinAllSides(session_.pixels, host_.progress());
    host_.viewChanged(Command::ThinAuto);
}

void CommandRunner::thin() {
    history.beforeGridChange(session_, state_);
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
    history.clear();
    host_.enablingChanged();
    if (options.keepTracedRaster) tracedRaster_ = host_.images().rasterPng(session_.pixels);
    session_.heights.clear();
    VectorizeRaster(session_.theMap, session_.pixels, host_.progress());
    host_.showMessage("Hotovo");
    host_.viewChanged(Command::Vectorize);
    state_.finish(Command::Vectorize);
    host_.enablingChanged();
}

void CommandRunner::join() {
    state_.begin(Command::Join);
    history.clear();
    host_.enablingChanged();
    session_.heights.clear();
    const std::int32_t freeEnds = JoinEnds(session_.theMap, session_.connections, host_.progress());
    host_.showMessage("Počet chyb " + std::to_string(freeEnds));
    host_.viewChanged(Command::Join);
    state_.finish(Command::Join);
    host_.enablingChanged();
}

namespace {

// The partner of end r, or nothing when there is no such end.
std::optional<std::int32_t> PartnerOf(const ConnectionTable& table, std::int32_t r) {
    if (r < 0 || r >= table.connectionCount) return std::nullopt;
    return table[r].partner;
}

}  // namespace

// A refused edit throws from the join's own checks and leaves no step in the history.
void CommandRunner::connectEnds(std::int32_t a, std::int32_t b) {
    const auto pa = PartnerOf(session_.connections, a);
    const auto pb = PartnerOf(session_.connections, b);
    if (a != b && pa && pb && *pa < 0 && *pb < 0) history.beforeConnectionChange(session_, state_);
    ConnectEnds(session_.connections, a, b);
    host_.viewChanged(Command::Join);
}

void CommandRunner::disconnect(std::int32_t record) {
    const auto partner = PartnerOf(session_.connections, record);
    if (partner && *partner >= 0) history.beforeConnectionChange(session_, state_);
    DisconnectEnds(session_.connections, record);
    host_.viewChanged(Command::Join);
}

bool CommandRunner::undo() {
    if (!history.undo(session_, state_)) return false;
    host_.enablingChanged();
    // The step was a filter's or a mending's; the view redraws as after one.
    host_.viewChanged(Command::Repair);
    return true;
}

bool CommandRunner::redo() {
    if (!history.redo(session_, state_)) return false;
    host_.enablingChanged();
    host_.viewChanged(Command::Repair);
    return true;
}

void CommandRunner::save(const std::string& path) { SaveResult(path, session_.theMap, session_.connections); }

void CommandRunner::exportTo(const std::string& path) {
    if (path == kStandardOutput) {
        if (!options.streamFormat)
            throw MezorinError("an export to standard output needs its format (svg, dxf or geojson)");
        // DXF and GeoJSON in the coordinates of the map exports' files.
        if (options.mapExport != nullptr && options.streamFormat != ExportFormat::Svg) {
            const MapExportContent content{session_.theMap, session_.connections, session_.georef, session_.heights};
            const char* driver = options.streamFormat == ExportFormat::Dxf ? "DXF" : "GeoJSON";
            WriteFileAtomically(kStandardOutput, options.mapExport->text(driver, content, options.mapExportOptions));
            return;
        }
        ExportContent content{session_.theMap, session_.connections, {}};
        if (options.svgRaster && options.streamFormat == ExportFormat::Svg)
            content.rasterPng = tracedRaster_ ? *tracedRaster_ : host_.images().rasterPng(session_.pixels);
        ExportResult(path, *options.streamFormat, content);
        return;
    }
    const std::optional<ExportFormat> own = OwnFormat(path, options);
    if (ToMapExport(path, options)) {
        const MapExportContent content{session_.theMap, session_.connections, session_.georef, session_.heights};
        options.mapExport->write(path, content, options.mapExportOptions);
        return;
    }
    if (options.mapExport != nullptr && !own)
        throw MezorinError(Message(MZ_TEXT("Message",
                                           "cannot export to %1: the name must end in .svg, .gpkg, .shp, "
                                           ".geojson, .fgb, .gml, .kml or .dxf (or give the format with "
                                           "--format)"),
                                   Quoted(path)));
    ExportContent content{session_.theMap, session_.connections, {}};
    if (options.svgRaster && own == ExportFormat::Svg)
        content.rasterPng = tracedRaster_ ? *tracedRaster_ : host_.images().rasterPng(session_.pixels);
    if (own)
        ExportResult(path, *own, content);
    else
        ExportResult(path, content);  // refuses the name
}

void CommandRunner::elevate(const Profile& profile) {
    ProfilePoint from{profile.x0, profile.y0};
    ProfilePoint to{profile.x1, profile.y1};
    if (profile.mapCoordinates) {
        const std::array<double, 6> t =
            session_.georef.geoTransform ? *session_.georef.geoTransform : std::array<double, 6>{0, 1, 0, 0, 0, -1};
        const double det = t[1] * t[5] - t[2] * t[4];
        if (det == 0)
            throw MezorinError(
                "'elevate': the raster's georeference maps every pixel onto one line; map coordinates "
                "cannot be turned into pixels");
        // From map coordinates to pixel corners, then to the pixel whose centre it is.
        auto toPixel = [&](ProfilePoint p) {
            const double dx = p.x - t[0];
            const double dy = p.y - t[3];
            return ProfilePoint{(t[5] * dx - t[2] * dy) / det - 0.5, (t[1] * dy - t[4] * dx) / det - 0.5};
        };
        from = toPixel(from);
        to = toPixel(to);
    }
    // Pixels to the traced vertices, the top-left corners of their windows.
    from = {from.x - kExportShift, from.y - kExportShift};
    to = {to.x - kExportShift, to.y - kExportShift};

    const std::vector<MergedLine> merged = MergeLines(session_.theMap, session_.connections);
    LineHeights heights = session_.heights;
    const ProfileOutcome outcome =
        ElevateAlongProfile(session_.theMap, merged, from, to, profile.start, profile.step, heights);
    session_.heights = std::move(heights);

    if (outcome.assigned.empty()) {
        host_.report(Message(MZ_TEXT("Message", "elevate: the profile crosses no line")));
        return;
    }
    if (outcome.assigned.size() == 1)
        host_.report(Message(MZ_TEXT("Message", "elevate: 1 merged line given heights %1"),
                             NumberText(outcome.assigned.front().second)));
    else
        host_.report(Message(MZ_TEXT("Message", "elevate: %1 merged lines given heights %2 to %3"),
                             outcome.assigned.size(), NumberText(outcome.assigned.front().second),
                             NumberText(outcome.assigned.back().second)));
    auto heightOf = [&](std::int32_t m) {
        for (const auto& [line, height] : outcome.assigned)
            if (line == m) return height;
        return 0.0;
    };
    for (const std::int32_t m : outcome.crossedAgain)
        host_.report(Message(MZ_TEXT("Message",
                                     "elevate: the profile crosses %1 more than once; kept the height of "
                                     "the first crossing, %2"),
                             LinesOf(merged[static_cast<std::size_t>(m)]), NumberText(heightOf(m))));
    for (const auto& [m, before] : outcome.replaced)
        host_.report(Message(MZ_TEXT("Message", "elevate: %1 had the height %2 from an earlier profile; now %3"),
                             LinesOf(merged[static_cast<std::size_t>(m)]), NumberText(before),
                             NumberText(heightOf(m))));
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
