/*
 * Holds the table of commands and carries them out on one session. Free functions check a whole
 * list of steps without running it: the order against a simulated CommandState, the outputs
 * against inputs, folders and each other. CommandRunner sends a step through its table row to a
 * method, which changes the session, moves the enabling flags and tells the host what to show.
 * Elevate, heights and dem rebuild the merged lines from the traced map and the connection table
 * when they run. Heights are kept per traced line, so a merged line's height is written to each of
 * its members.
 */
#include "session/commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <map>
#include <sstream>
#include <tuple>
#include <utility>

#include "filters/filters.h"
#include "ink/working_scale.h"
#include "io/export.h"
#include "io/export_formats.h"
#include "io/file_names.h"
#include "io/file_util.h"
#include "io/local_input.h"
#include "io/result_files.h"
#include "io/selection_file.h"
#include "contours/graph.h"
#include "contours/heights.h"
#include "contours/strokes.h"
#include "contours/terrain.h"
#include "join/elevation.h"
#include "join/join.h"
#include "join/merge.h"
#include "vectorize/vectorize.h"

namespace mz {

namespace {

// Serves as whyNoRaster for the filters, vectorize and complete, and as whyDisabled for render and
// save-raster, which need nothing but an open raster.
constexpr char kNoRaster[] = "no raster is open (use 'open' first)";
constexpr char kFiltersDone[] = "the filters are not available after 'vectorize' until the next 'open'";

// The file dialogs' name filters.
std::vector<NameFilter> RasterFilters(bool withGdal) {
    std::vector<std::string> images = {"*.png", "*.tif", "*.tiff", "*.bmp", "*.pbm",
                                       "*.pgm", "*.ppm", "*.pnm",  "*.jpg", "*.jpeg"};
    // Must come before readable is put together, which copies images: that way the formats read
    // through GDAL appear both under the images and under the readable files.
    if (withGdal) images.insert(images.end(), {"*.gif", "*.webp", "*.jp2", "*.j2k", "*.vrt"});
    std::vector<std::string> readable = {"*.bis"};
    readable.insert(readable.end(), images.begin(), images.end());
    // "Selekce" is the program's own name of the type; the others are translated.
    return {{"Selekce", {"*.bis"}},
            {MZ_TEXT("Mezorin", "Obrázky"), images, true},
            {MZ_TEXT("Mezorin", "Všechny čitelné soubory"), readable, true},
            {MZ_TEXT("Mezorin", "Všechny soubory"), {"*"}, true}};
}

// The argument is unused. It is there because the dialog entry of the command table takes one
// signature for the three filter functions.
std::vector<NameFilter> LineFilters(bool) { return {{"cary", {"*.car"}}}; }

// The formats export writes, from their one table.
std::vector<NameFilter> ExportFilters(bool withGdal) {
    std::vector<NameFilter> filters;
    for (const ExportFormatRow* row : ExportFormatsWritten(withGdal)) {
        // The reference stays valid while the patterns are added, because filters itself does not
        // grow before the next row.
        NameFilter& filter = filters.emplace_back(NameFilter{row->name, {}});
        for (const char* ext : row->extensions) filter.patterns.push_back(std::string("*.") + ext);
    }
    return filters;
}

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
     .tip = MZ_TEXT("Mezorin", "Otevře selekci (.bis) nebo obrázek; dosavadní čáry a spojení zahodí"),
     .dialog = {.name = "OpenDialog1", .filters = RasterFilters},
     .summary = "loads a selection file (`.bis`) or a scanned image (PNG, TIFF/GeoTIFF, BMP, PBM/PGM/PPM, JPEG, GIF, "
                "WebP, JPEG 2000, VRT); `-` reads standard input; earlier lines and connections are dropped",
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
     .tip = MZ_TEXT("Mezorin", "Vyplní tečky a zářezy pozadí uvnitř tahů"),
     .summary = "fills background specks and notches inside strokes",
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
     .tip = MZ_TEXT("Mezorin", "Ztenčí každý tah ze všech čtyř stran"),
     .summary = "strips all four sides in one run",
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
     .tip = MZ_TEXT("Mezorin", "Ztenčí každý tah z jedné strany; strana se s každým během mění"),
     .summary =
         "strips one pixel from one side of every stroke; the side cycles bottom, right, top, left from run to run",
     .run = [](CommandRunner& r, const CommandStep&) { r.thin(); }},
    {.command = Command::Vectorize,
     .word = "vectorize",
     .help = "trace the strokes into lines; prints \"Hotovo\"",
     .needs = Needs::Vectorize,
     .whyNoRaster = kNoRaster,
     .whyDisabled = "the raster was already vectorized; 'open' it again first",
     .caption = "Vektorizace",
     .button = "Button10",
     .menu = MenuGroup::Lines,
     .item = "Vektorizace1",
     .key = "Ctrl+T",
     .tip = MZ_TEXT("Mezorin", "Převede tahy rastru na čáry"),
     .summary = "traces every stroke into a polyline (\"Hotovo\")",
     .run = [](CommandRunner& r, const CommandStep&) { r.vectorize(); }},
    {.command = Command::Complete,
     .word = "complete",
     .help = "trace the ink vectorize's lines left (strokes too short or thin for the tracer, stretches it "
             "skipped) and hook the new lines onto the traced ends they continue, so that the ends join leaves "
             "unpaired are real gaps; prints the share of the ink's length the lines cover, and why when it is "
             "below 90 %; once after each vectorize",
     .needs = Needs::Complete,
     .whyNoRaster = kNoRaster,
     .whyDisabled = "'complete' needs a 'vectorize' that has not been completed yet",
     .caption = MZ_TEXT("Mezorin", "Doplnit chybějící čáry"),
     .menu = MenuGroup::Edit,
     .item = "Doplnit1",
     .tip = MZ_TEXT("Mezorin",
                    "Dotáhne čáry tam, kde vektorizace tahy vynechala (krátké nebo tenké tahy), a připojí je ke "
                    "koncům, na které navazují"),
     .summary = "after `vectorize`: traces the ink its lines left and hooks the new lines onto the traced ends they "
                "continue (see below)",
     .run = [](CommandRunner& r, const CommandStep&) { r.complete(); }},
    {.command = Command::Join,
     .word = "join",
     .help = "pair line ends; prints \"Počet chyb N\", N being the number of ends left without a partner",
     .needs = Needs::Join,
     .whyDisabled = "'join' needs a new 'vectorize' first",
     .caption = "Pospojovat",
     .button = "Button18",
     .menu = MenuGroup::Lines,
     .item = "Pospojovat1",
     .key = "Ctrl+J",
     .tip = MZ_TEXT("Mezorin", "Spojí konce čar, které k sobě patří, a spočítá konce, které zůstaly bez partnera"),
     .summary = "pairs line ends that belong together (\"Počet chyb N\": ends left without a partner)",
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
     .tip = MZ_TEXT("Mezorin", "Zapíše čáry do souboru .car a tabulku jejich konců do souboru .kon vedle něj"),
     .dialog = {.name = "SaveDialog1", .save = true, .filters = LineFilters},
     .summary = "writes the lines (`OUT.car`) and the table of line ends (`OUT.kon`)",
     .run = [](CommandRunner& r, const CommandStep& step) { r.save(step.path); }},
    {.command = Command::Export,
     .word = "export",
     .arguments = Arguments::Path,
     .usage = "OUT.EXT",
     .help = "write the lines (and, after join, the connections, merged lines and unjoined ends) for drawing, "
             "CAD and GIS programs; the extension picks the format (.svg, .dxf, .geojson and the map exports "
             "below; --format NAME: GDAL's name of one)",
     .needs = Needs::Save,
     .whyDisabled = "nothing to export before 'vectorize'",
     .caption = MZ_TEXT("Mezorin", "Exportovat…"),
     .menu = MenuGroup::File,
     .item = "Exportovat1",
     .key = "Ctrl+E",
     .tip =
         MZ_TEXT("Mezorin", "Zapíše čáry a spojení pro kreslicí, CAD a GIS programy (SVG, DXF, GeoJSON, GeoPackage…)"),
     .dialog =
         {.name = "ExportDialog1", .save = true, .title = MZ_TEXT("Mezorin", "Exportovat"), .filters = ExportFilters},
     .summary = "writes the lines (and, after `join`, the connections, merged lines and unjoined ends) for drawing, "
                "CAD and GIS programs; OUT's extension picks the format (see Exports below)",
     .run = [](CommandRunner& r, const CommandStep& step) { r.exportTo(step.path); }},
    {.command = Command::Elevate,
     .word = "elevate",
     .arguments = Arguments::Profile,
     .usage = "X0,Y0 X1,Y1 START STEP",
     .help = "contour heights (after join): the merged lines the profile from X0,Y0 to X1,Y1 crosses get START, "
             "START+STEP, ... in the order it meets them; points in pixels (x right, y down) or, with --map, in "
             "map coordinates; a merged line crossed twice, or given another height than by an earlier profile, "
             "is reported by its lines (the later profile wins); open, vectorize and join drop the heights; a "
             "profile that contradicts the contour graph (a gap, a ridge, a turn) stops there and says so",
     .needs = Needs::Elevate,
     .whyDisabled = "'elevate' needs the merged lines of a 'join' (after the last 'open' or 'vectorize')",
     .tip = MZ_TEXT("Mezorin", "Dá vrstevnicím, které profil protne, výšky od první po intervalu"),
     .summary = "after `join`: contour heights along a profile, for the exports",
     .run = [](CommandRunner& r, const CommandStep& step) { r.elevate(step.profile); }},
    {.command = Command::Heights,
     .word = "heights",
     .arguments = Arguments::Heights,
     .usage = "STEP X,Y=H ...",
     .help = "contour heights (after join) from the interval STEP and points of known height on or next to "
             "contours (pixels, or map coordinates with --map): neighbouring contours differ by 0 or STEP; joins "
             "mixing two contours are split and reported, lines no known height reaches are listed; the "
             "exports' height_source says known, derived, profile or none",
     .needs = Needs::Elevate,
     .whyDisabled = "'heights' needs the merged lines of a 'join' (after the last 'open' or 'vectorize')",
     .tip = MZ_TEXT("Mezorin", "Dopočítá výšky vrstevnic z intervalu a z výšek vrstevnic, na které kliknete"),
     .summary = "after `join`: every contour's height from the interval and a few known points (in the window: Úpravy "
                "→ Výšky vrstevnic, a click on a contour)",
     .run = [](CommandRunner& r, const CommandStep& step) { r.heights(step.heights); }},
    {.command = Command::Dem,
     .word = "dem",
     .arguments = Arguments::Path,
     .usage = "OUT.tif",
     .help = "the terrain model between the contours with heights, as a GeoTIFF (Float32, nodata where no "
             "contour reaches) on the image's grid, or cells of --cell SIZE map units",
     .needs = Needs::Elevate,
     .whyDisabled = "'dem' needs the merged lines of a 'join' with their heights (after the last 'open' or "
                    "'vectorize')",
     .summary = "after `heights` (or `elevate`): the terrain model between the contours, as a GeoTIFF",
     .run = [](CommandRunner& r, const CommandStep& step) { r.dem(step.path); }},
    {.command = Command::Render,
     .word = "render",
     .arguments = Arguments::Path,
     .usage = "OUT.png",
     .help = "write the whole view as the window draws it: the raster, the lines in red with their numbers, the "
             "connections in aqua",
     .needs = Needs::Raster,
     .whyDisabled = kNoRaster,
     .summary = "writes the whole view as the window draws it: raster, lines with their numbers, connections",
     .run = [](CommandRunner& r, const CommandStep& step) { r.render(step.path); }},
    {.command = Command::SaveRaster,
     .word = "save-raster",
     .arguments = Arguments::Path,
     .usage = "OUT.bis",
     .help = "write the current raster as a selection file, under the name exactly as given (no extension is "
             "added; .bis is what open recognises without looking inside)",
     .needs = Needs::Raster,
     .whyDisabled = kNoRaster,
     .summary = "writes the current raster as a selection file",
     .run = [](CommandRunner& r, const CommandStep& step) { r.saveRaster(step.path); }},
};

// Every value of Command has exactly one row.
constexpr bool OneRowEach() {
    // The range comes from the number of rows, not from the enum: with 14 rows the values 0 to 13
    // must each be found exactly once. Two rows for one command, or a row whose command was
    // changed to another's, fail the static_assert below.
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

// Counts the words a command takes after its name. A profile is four words, X0,Y0 X1,Y1 START
// STEP. Heights gives 2, the interval and one known point, although its usage lets more points
// follow.
int CommandInfo::argumentCount() const {
    switch (arguments) {
        case Arguments::None: return 0;
        case Arguments::Path: return 1;
        case Arguments::Profile: return 4;
        case Arguments::Heights: return 2;
    }
    return 0;
}

// The span looks into the constant table of this file, so it stays valid for the whole run of the
// program.
std::span<const CommandInfo> AllCommands() { return kCommands; }

// Finds the row by a linear search and returns a reference into the constant table, which callers
// may keep.
const CommandInfo& InfoOf(Command c) {
    for (const CommandInfo& info : kCommands)
        if (info.command == c) return info;
    std::abort();  // unreachable: OneRowEach
}

// The word must match exactly, capitals included. An unknown word gives nullptr, so callers have
// to test the result, unlike that of InfoOf.
const CommandInfo* FindCommand(std::string_view word) {
    for (const CommandInfo& info : kCommands)
        if (info.word == word) return &info;
    return nullptr;
}

std::string_view commandName(Command c) { return InfoOf(c).word; }

// Plays the list on a fresh state, taking each step to succeed, and stops at the first one that is
// not enabled. For open, vectorize, repair with firstNumber 1, the vectorize clears the filters
// flag, and repair at index 2 is reported as command 3.
std::optional<std::string> WhyOutOfOrder(const std::vector<CommandStep>& steps, int firstNumber) {
    CommandState state;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Command c = steps[i].command;
        if (auto why = state.whyDisabled(c))
            return "'" + std::string(commandName(c)) + "' (command " +
                   std::to_string(static_cast<int>(i) + firstNumber) + ") is not available there: " + *why;
        // Both halves are applied: vectorize turns the filters off in begin() and join on in
        // finish(), and the steps after it depend on both.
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
    // The null test has to stand before the call of handles(). Standard output is left out here
    // because it has no name to pick a format from; exportTo and WritesMapExport treat it
    // separately.
    return path != kStandardOutput && OwnFormat(path, options) != ExportFormat::Svg && options.mapExport != nullptr &&
           options.mapExport->handles(path, options.mapExportOptions.format);
}

}  // namespace

// Has to follow the same choices as exportTo. On standard output DXF and GeoJSON go through the
// map writer and SVG does not; for a named file ToMapExport decides.
bool WritesMapExport(const CommandStep& step, const RunOptions& options) {
    if (step.command != Command::Export || options.mapExport == nullptr) return false;
    if (step.path == kStandardOutput)
        return options.streamFormat == ExportFormat::Dxf || options.streamFormat == ExportFormat::GeoJson;
    return ToMapExport(step.path, options);
}

// Lists the files a step writes as its result. Save gives two, the lines and the table of ends
// beside them, and a map export gives what its writer names. Open takes a path too, but reads it,
// so it is excluded along with the commands that have no path.
std::vector<std::string> OutputsOf(const CommandStep& step, const RunOptions& options) {
    if (step.command == Command::Save) return {step.path, SavedConnectionFile(step.path)};
    if (step.command == Command::Export && ToMapExport(step.path, options))
        return options.mapExport->files(step.path, options.mapExportOptions);
    if (InfoOf(step.command).takesPath() && step.command != Command::Open) return {step.path};
    return {};
}

// Adds to the outputs the side files the map writer names. The checks for overwritten inputs and
// for files written twice use this wider list, while WhyCannotWrite looks at the outputs alone.
std::vector<std::string> FilesTouchedBy(const CommandStep& step, const RunOptions& options) {
    std::vector<std::string> files = OutputsOf(step, options);
    if (step.command == Command::Export && ToMapExport(step.path, options))
        for (std::string& side : options.mapExport->sideFiles(step.path, options.mapExportOptions))
            files.push_back(std::move(side));
    return files;
}

// Compares files by device and inode, not by name, so an output that reaches the input through a
// link or another spelling is found as well. The list is walked in order: an output is compared
// with the files opened before it, so a file written first and opened later is allowed.
std::optional<std::string> WhyOverwritesInput(const std::vector<CommandStep>& steps, const RunOptions& options) {
    std::vector<std::pair<std::string, std::pair<dev_t, ino_t>>> inputs;
    for (const CommandStep& step : steps) {
        if (step.command == Command::Open) {
            if (const auto id = FileIdentity(step.path)) inputs.emplace_back(step.path, *id);
            continue;
        }
        for (const std::string& output : FilesTouchedBy(step, options)) {
            if (output == kStandardOutput) continue;
            const auto id = FileIdentity(output);
            // An output without an identity, such as one that does not exist yet, cannot be one of
            // the inputs.
            if (!id) continue;
            for (const auto& [input, inputId] : inputs)
                if (*id == inputId) return "'" + output + "' would overwrite the input file '" + input + "'";
        }
    }
    return std::nullopt;
}

// Looks at the file system without writing anything and returns the first obstacle found. The
// answer holds for the moment of the check: a folder that an earlier step or another program would
// create later still counts as missing.
std::optional<std::string> WhyCannotWrite(const std::vector<CommandStep>& steps, const RunOptions& options) {
    namespace fs = std::filesystem;
    for (const CommandStep& step : steps) {
        if (step.command == Command::Open || step.path == kStandardOutput) continue;
        // The map writer's own objection comes before the tests of the folder, so a name or format
        // it refuses is told as such.
        if (step.command == Command::Export && ToMapExport(step.path, options))
            if (auto why = options.mapExport->whyRefused(step.path, options.mapExportOptions))
                return "cannot export to '" + step.path + "': " + *why;
        for (const std::string& output : OutputsOf(step, options)) {
            const fs::path file(output);
            // A bare name such as out.car has an empty parent path, which would count as a folder
            // that does not exist. The current folder stands in for it.
            const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
            std::error_code ec;
            const fs::file_status status = fs::status(folder, ec);
            if (!fs::exists(status))
                return "cannot write '" + output + "': the folder '" + folder.string() + "' does not exist";
            if (!fs::is_directory(status))
                return "cannot write '" + output + "': '" + folder.string() + "' is not a folder";
            // For a file not there yet this gives the status "not found" instead of throwing, and
            // the two tests after it then come out false.
            const fs::file_status own = fs::status(file, ec);
            if (fs::is_directory(own)) return "cannot write '" + output + "': it is a folder";
            const bool writesIn = fs::exists(own) && !fs::is_regular_file(own);  // a device or FIFO
            // A device or FIFO is written into directly, so it must itself be writable. For a
            // regular file, new or existing, the folder's permission to write and to enter is what
            // counts.
            if (writesIn ? ::access(output.c_str(), W_OK) != 0 : ::access(folder.c_str(), W_OK | X_OK) != 0)
                return "cannot write '" + output + "': " + ErrnoText(errno);
        }
    }
    return std::nullopt;
}

namespace {

// What names one output file whatever its spelling: the name with its links
// followed and its folder made absolute, and the file's identity where it
// exists (for hard links). Nothing for the outputs that are streams rather
// than files: standard output, character devices and FIFOs.
struct OutputIdentity {
    std::string name;
    // Empty when the file does not exist, so two empty values say nothing about two files being
    // the same.
    std::optional<std::pair<dev_t, ino_t>> file;
};

std::optional<OutputIdentity> IdentityOfOutput(const std::string& output) {
    if (output == kStandardOutput) return std::nullopt;
    const std::string target = OutputTarget(output);
    struct stat st {};
    // stat follows links, so a link to a device counts as the device. Writing twice to a stream
    // does not replace what was written first, which is why such outputs take no part in the
    // comparison.
    if (::stat(target.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) return std::nullopt;
    std::error_code ec;
    // weakly_canonical resolves the part of the path that exists and tidies the rest, so an output
    // still to be created gets a comparable name too: maps/../a.car and a.car come out alike when
    // maps is an ordinary folder.
    std::filesystem::path name = std::filesystem::weakly_canonical(std::filesystem::absolute(target, ec), ec);
    // When the links cannot be followed, the name is made absolute and cleaned of "." and ".." by
    // its text alone.
    if (ec) name = std::filesystem::absolute(target, ec).lexically_normal();
    return OutputIdentity{name.string(), FileIdentity(target)};
}

}  // namespace

// Compares each output with those recorded before it, both from earlier steps and from the same
// step. Steps are numbered from firstNumber in the message, so index 2 with firstNumber 1 is
// called command 3.
std::optional<std::string> WhyWritesTwice(const std::vector<CommandStep>& steps, const RunOptions& options,
                                          int firstNumber) {
    struct Written {
        std::string output;
        // An index into steps, not the number shown to the user.
        std::size_t step;
        OutputIdentity id;
    };
    std::vector<Written> written;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].command == Command::Open) continue;
        for (const std::string& output : FilesTouchedBy(steps[i], options)) {
            auto id = IdentityOfOutput(output);
            if (!id) continue;
            for (const Written& w : written) {
                // The same name is enough, and so is the same existing file under another name.
                // The test of w.id.file is needed because two files that do not exist both have an
                // empty identity, and two empty optionals compare equal.
                if (w.id.name != id->name && !(w.id.file && w.id.file == id->file)) continue;
                auto named = [&](std::size_t k) {
                    return "'" + std::string(commandName(steps[k].command)) + "' (command " +
                           std::to_string(static_cast<int>(k) + firstNumber) + ")";
                };
                const std::string which = w.output == output ? "'" + output + "' again"
                                                             : "'" + output + "', the same file as '" + w.output + "'";
                // An entry from the current step means that two of its own files coincide; then
                // the message says "it writes" instead of naming an earlier command.
                const std::string by = w.step == i ? "it writes" : named(w.step) + " writes";
                return named(i) + " would write " + which + ", which " + by + "; a command list writes each file once";
            }
            // Recorded at once, before the step's next output is looked at, so that the files of
            // one step are also compared with each other.
            written.push_back({output, i, std::move(*id)});
        }
    }
    return std::nullopt;
}

namespace {

// Why the image's transform `t` cannot place the session's raster: at a
// working scale, the transform taken to the working raster's pixels, as the
// exports and the points given in map coordinates use it.
std::optional<Message> WhyUnusableWorkingTransform(const std::array<double, 6>& t, const Session& session) {
    Georeference image;
    image.geoTransform = t;
    return WhyUnusableTransform(*WorkingGeoreference(image, session.scale).geoTransform, session.pixels.width(),
                                session.pixels.height());
}

// A message about the copy of standard input or a pipe names what was given.
[[noreturn]] void RethrowNamingInput(const LocalInput& input, Message message) {
    message.replaceVerbatim(Quoted(input.path()), input.name());
    throw MezorinError(std::move(message));
}

}  // namespace

// Returns false when the image reader gives no grid, which open() takes as cancelled, and throws
// on failure. The pixels and the scale are put into the session first, because the test of the
// georeference at the end needs the raster's size and the working scale. A null notes drops an
// unusable georeference without a message.
bool OpenRaster(const std::string& path, Session& session, ImageSupport& images, Progress& progress, MessageSink* notes,
                int selectionScale) {
    const LocalInput input(path);
    RasterFileKind kind = RasterFileKindOf(input.path());
    // For a copied input path() names the copy, so the ending is looked up in the name that was
    // given. A piped file given with the ending .bis is thus read as a selection.
    if (input.copied() && HasExtension(input.given(), ".bis")) kind = RasterFileKind::Selection;
    std::error_code ec;
    const bool regular = std::filesystem::is_regular_file(input.path(), ec);
    try {
        if (kind == RasterFileKind::Selection) {
            try {
                ReadSelectionFile(input.path(), session, progress);
            } catch (const MezorinError& e) {
                // A file named .bis was meant as a selection, and something that is not a regular
                // file fails for reasons of its own. In both cases the selection reader's message
                // is passed on unchanged.
                if (!regular || HasExtension(input.given(), ".bis")) throw;
                // Without the name and without a signature the file could have
                // been meant as anything: say so, and what the selection
                // reader missed.
                throw MezorinError(Message(MZ_TEXT("Message",
                                                   "cannot open %1: it is no image of a type this program reads (PNG, "
                                                   "JPEG, TIFF, BMP, GIF, WebP, PBM/PGM/PPM, JPEG 2000, VRT), nor a "
                                                   "selection file: %2"),
                                           input.name(), e.message()));
            }
            // The enlarged grid is computed from the pixels just read and then put in their place.
            // At a factor of 3, a selection of 100 by 80 pixels is worked on at 300 by 240. A
            // factor of 1 leaves the raster as it was read.
            if (selectionScale > 1) {
                InstallRaster(ScaledGrid(session.pixels, selectionScale), session);
                session.scale = selectionScale;
            }
        } else {
            std::optional<PixelGrid> grid = images.readImage(input.path(), kind, progress);
            // Leaves before InstallRaster, so that after a cancelled read the session still holds
            // its earlier raster.
            if (!grid) return false;
            InstallRaster(std::move(*grid), session);
            // The scale belongs to the image just read, so it is asked for after readImage.
            // Heights, profiles and exports later use it to get from the image's pixels to the
            // working raster's.
            session.scale = images.lastScale().scale;
        }
    } catch (const MezorinError& e) {
        if (!input.copied()) throw;
        RethrowNamingInput(input, e.message());
    }
    // The georeference is looked up by path, and for a copied input that would be the path of the
    // copy, so it is skipped.
    if (!input.copied()) session.georef = images.georeferenceOf(input.path(), kind);
    if (session.georef.geoTransform)
        if (auto why = WhyUnusableWorkingTransform(*session.georef.geoTransform, session)) {
            // Only the transform is dropped; a coordinate system read with it stays in the
            // session. The raster opens all the same, since tracing does not need a georeference.
            session.georef.geoTransform.reset();
            if (notes != nullptr)
                notes->report(Message(MZ_TEXT("Message",
                                              "the georeference of %1 is not usable: %2; the raster is opened "
                                              "without it, at pixel coordinates"),
                                      input.name(), std::move(*why)));
        }
    return true;
}

namespace {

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

// Serves the commands that need a path or nothing. Elevate and heights carry data this form has no
// room for, so they are refused before anything changes. Neither form of run() tests whether the
// command is enabled.
void CommandRunner::run(Command command, const std::string& path) {
    const CommandInfo& info = InfoOf(command);
    if (info.arguments == Arguments::Profile)
        throw MezorinError("'" + std::string(info.word) + "' needs its profile (X0,Y0 X1,Y1 START STEP)");
    if (info.arguments == Arguments::Heights)
        throw MezorinError("'" + std::string(info.word) + "' needs the contour interval and known points");
    info.run(*this, CommandStep{command, path, {}});
}

void CommandRunner::run(const CommandStep& step) { InfoOf(step.command).run(*this, step); }

// Returns false when the reading was cancelled and leaves the lines, the history and the flags
// alone in that case. After a successful read, the options may replace the image's transform and
// coordinate system before the flags move and the host is told.
bool CommandRunner::open(const std::string& path) {
    if (!OpenRaster(path, session_, host_.images(), host_.progress(), &host_, options.selectionScale))
        return false;  // cancelled: nothing changes
    // Told only when the program chose the scale itself and really enlarged the image; a scale the
    // user asked for needs no explanation.
    if (const WorkingScale scale = host_.images().lastScale(); scale.chosen && session_.scale > 1) {
        char width[32];
        std::snprintf(width, sizeof width, "%.1f", scale.strokeWidth);
        host_.report(Message(MZ_TEXT("Message",
                                     "the strokes are about %1 pixels wide: traced at %2 times the image's "
                                     "resolution (--scale 1 to trace at its own)"),
                             std::string(width), session_.scale));
    }
    // A usable world file given in the options wins over the image's own transform. An unusable
    // one is reported, and whatever transform the image brought stays in force.
    if (options.geoTransform) {
        if (auto why = WhyUnusableWorkingTransform(*options.geoTransform, session_))
            host_.report(Message(MZ_TEXT("Message",
                                         "the world file given for %1 is not usable for its raster: %2; the raster is "
                                         "opened without it"),
                                 path == "-" ? std::string("standard input") : Quoted(path), std::move(*why)));
        else
            session_.georef.geoTransform = options.geoTransform;
    }
    if (options.srsWkt) session_.georef.srsWkt = *options.srsWkt;
    if (options.srsWkt && !session_.georef.geoTransform)
        throw MezorinError(Quoted(path) +
                           " has no georeference (no world file, no GeoTIFF tags) to place the coordinate system of "
                           "--srs on: give a world file with --world as well");
    // The kept picture and the undo steps belong to the previous raster. An undo after this point
    // would otherwise bring old pixels into the new session.
    tracedRaster_.reset();
    history.clear();
    host_.rasterOpened();
    // The flags move before enablingChanged(), so that a host that reads them when told finds the
    // new ones.
    state_.finish(Command::Open);
    host_.enablingChanged();
    host_.viewChanged(Command::Open);
    return true;
}

void CommandRunner::repair() {
    // Taken before the filter runs, because the filter changes the pixels in place and the old
    // ones would be gone. The flags go along, so that undo can put back both. The two thinning
    // commands do the same.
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
        // The count is kept in the session, so the side goes on from run to run instead of
        // starting anew with each call.
        ThinOneSide(session_.pixels, session_.thinningCount, host_.progress());
    } catch (const ProgressRangeError&) {
        // The run's progress maximum, 3 * width - 6, is negative: say what that means.
        if (session_.pixels.width() >= 2) throw;
        throw ProgressRangeError("the raster is too narrow to thin: thinning needs at least 2 columns, and it has " +
                                 std::to_string(session_.pixels.width()));
    }
    host_.viewChanged(Command::Thin);
}

// Starts by taking away what no longer holds: the filters, the undo steps, and the heights and
// measurements of earlier lines. finish() comes after the tracing, so a run that throws or is
// cancelled by an exception does not enable join or complete.
void CommandRunner::vectorize() {
    state_.begin(Command::Vectorize);
    history.clear();
    host_.enablingChanged();
    // The picture is taken before tracing and used by the SVG export, which then shows the raster
    // the lines were made from.
    if (options.keepTracedRaster) tracedRaster_ = host_.images().rasterPng(session_.pixels);
    // Heights are stored by line number, and the new lines reuse those numbers: old heights would
    // land on unrelated lines.
    session_.heights.clear();
    session_.heightSources.clear();
    // Emptied even when no copy is wanted. AttemptHeights takes an empty grid to mean that no
    // stroke widths can be measured, and pixels left from an earlier run would give it widths of
    // other strokes.
    session_.tracedPixels = SparseGrid();
    if (options.keepTracedPixels) session_.tracedPixels = SparseGrid(session_.pixels);
    session_.tracedShare.reset();
    session_.coveredShare.reset();
    VectorizeRaster(session_.theMap, session_.pixels, host_.progress());
    host_.showMessage("Hotovo");
    host_.viewChanged(Command::Vectorize);
    state_.finish(Command::Vectorize);
    host_.enablingChanged();
}

// Pairs the ends anew. The flag for elevate is off while this runs and comes back in finish(), so
// a join that fails does not offer heights on a half-made table.
void CommandRunner::join() {
    state_.begin(Command::Join);
    history.clear();
    host_.enablingChanged();
    // A height belongs to a merged line, and new pairs make other merged lines, so the heights
    // given so far are dropped.
    session_.heights.clear();
    session_.heightSources.clear();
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
    // A step is recorded when both ends exist, differ and are free, a negative partner meaning no
    // partner. ConnectEnds is called in the other cases too, so that it can refuse them with its
    // own message.
    if (a != b && pa && pb && *pa < 0 && *pb < 0) history.beforeConnectionChange(session_, state_);
    ConnectEnds(session_.connections, a, b);
    host_.viewChanged(Command::Join);
}

void CommandRunner::disconnect(std::int32_t record) {
    const auto partner = PartnerOf(session_.connections, record);
    // An end without a partner has nothing to undo, so no step is recorded; DisconnectEnds still
    // gets the call and decides what to say.
    if (partner && *partner >= 0) history.beforeConnectionChange(session_, state_);
    DisconnectEnds(session_.connections, record);
    host_.viewChanged(Command::Join);
}

bool CommandRunner::undo() {
    // Nothing to undo gives false, and the host is not told of a change. Otherwise the flags may
    // have changed along with the session, hence enablingChanged().
    if (!history.undo(session_, state_)) return false;
    host_.enablingChanged();
    // The step was a filter's or a mending's; the view redraws as after one.
    host_.viewChanged(Command::Repair);
    return true;
}

bool CommandRunner::redo() {
    // The counterpart of undo(), with the same calls to the host, since a step put back can change
    // pixels, connections and flags alike.
    if (!history.redo(session_, state_)) return false;
    host_.enablingChanged();
    host_.viewChanged(Command::Repair);
    return true;
}

void CommandRunner::save(const std::string& path) { SaveResult(path, session_.theMap, session_.connections); }

// Tries three ways in order: standard output by the format asked for, the map writer for the names
// it handles, and the program's own formats. ToMapExport makes the choice here and in the checks
// made beforehand, so both name the same files; a change to one has to be made in the other.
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
        // The picture kept from the tracing is preferred. Without one, the raster as it is now is
        // encoded, which costs a conversion with each export.
        if (options.svgRaster && options.streamFormat == ExportFormat::Svg)
            content.rasterPng = tracedRaster_ ? *tracedRaster_ : host_.images().rasterPng(session_.pixels);
        ExportResult(path, *options.streamFormat, content);
        return;
    }
    const std::optional<ExportFormat> own = OwnFormat(path, options);
    if (ToMapExport(path, options)) {
        // The lines are in pixels of the working raster, so the image's georeference is first
        // converted to that scale. Without this, an image traced at 3 times its size would come
        // out three times too large on the map.
        const MapExportContent content{session_.theMap, session_.connections,
                                       WorkingGeoreference(session_.georef, session_.scale), session_.heights,
                                       &session_.heightSources};
        options.mapExport->write(path, content, options.mapExportOptions);
        return;
    }
    // With a map writer at hand the message can name the endings that would have worked. Without
    // one, a name of no known format goes on to the last branch below.
    if (options.mapExport != nullptr && !own)
        throw MezorinError(Message(
            MZ_TEXT("Message", "cannot export to %1: the name must end in %2 or %3 (or give the format with --format)"),
            Quoted(path), ExportExtensionsAndLast(true).first, ExportExtensionsAndLast(true).second));
    ExportContent content{session_.theMap, session_.connections, {}};
    // The raster is encoded for SVG alone; the other formats get an empty picture.
    if (options.svgRaster && own == ExportFormat::Svg)
        content.rasterPng = tracedRaster_ ? *tracedRaster_ : host_.images().rasterPng(session_.pixels);
    if (own)
        ExportResult(path, *own, content);
    else
        ExportResult(path, content);  // refuses the name
}

namespace {

// The pixel of the raster (x right, y down, integers at pixel centres) at map
// coordinates (x, y) of the raster's georeference. `command` names who asks.
ProfilePoint MapToPixel(const Georeference& georef, ProfilePoint p, const char* command) {
    // Without a georeference, the map coordinates are the column and minus the row, as the map
    // exports use them. The six numbers are the origin x, its change per column and per row, then
    // the same three for y.
    const std::array<double, 6> t =
        georef.geoTransform ? *georef.geoTransform : std::array<double, 6>{0, 1, 0, 0, 0, -1};
    const double det = t[1] * t[5] - t[2] * t[4];
    // A zero determinant means that columns and rows run along the same line or have no length,
    // and the division below would have no answer.
    if (det == 0)
        throw MezorinError(std::string("'") + command +
                           "': the raster's georeference maps every pixel onto one line; map coordinates "
                           "cannot be turned into pixels");
    // From map coordinates to pixel corners, then to the pixel whose centre it is.
    const double dx = p.x - t[0];
    const double dy = p.y - t[3];
    // Solves the two equations of the transform for column and row, then takes off half a pixel,
    // because whole numbers stand for pixel centres here. Without a georeference, (10, -20) gives
    // det = -1, column 10 and row 20, and so the point (9.5, 19.5).
    return ProfilePoint{(t[5] * dx - t[2] * dy) / det - 0.5, (t[1] * dy - t[4] * dx) / det - 0.5};
}

// A point of a traced line where the contours have it: in pixels, the
// centre of the traced window (as the map exports place it).
ContourPoint ContourPointOf(const Hbod2D& p) {
    return {static_cast<double>(p.x) + kExportShift, static_cast<double>(p.y) + kExportShift};
}

// The traced lines, one contour polyline each.
std::vector<ContourPolyline> TracedPolylines(const Hmapa& map) {
    // A line without points still gets its empty polyline, so that index i stays traced line i.
    // PiecesOf, GapWallsOf and MixedJoins rely on that.
    std::vector<ContourPolyline> lines;
    lines.reserve(map.lines.size());
    for (const Hcara& line : map.lines) {
        ContourPolyline piece;
        for (const Hbod2D& p : line.points) piece.points.push_back(ContourPointOf(p));
        lines.push_back(std::move(piece));
    }
    return lines;
}

// The merged lines as contour polylines in pixels (the centres of the
// traced windows).
std::vector<ContourPolyline> ContourLinesOf(const Hmapa& map, const std::vector<MergedLine>& merged) {
    // Keeps the order of merged, so that index m means the same line in both lists, in the graph
    // and in the derived heights.
    std::vector<ContourPolyline> lines;
    lines.reserve(merged.size());
    for (const MergedLine& m : merged) {
        ContourPolyline line;
        line.closed = m.closed;
        for (const Hbod2D& p : MergedVertices(map, m)) line.points.push_back(ContourPointOf(p));
        lines.push_back(std::move(line));
    }
    return lines;
}

// "merged lines 3, 7 and 12" (or "merged line 3"), the numbers of the
// exports' merged layer.
Message MergedNumbers(const std::vector<std::int32_t>& numbers) {
    // Needs at least one number, since the size less one is used below. The callers test for an
    // empty list first.
    if (numbers.size() == 1) return Message(MZ_TEXT("Message", "merged line %1"), numbers.front());
    std::string list;
    // At most 40 numbers are listed before the last part. 41 numbers give 40 and the last one, so
    // none is hidden; 42 give 40 "and 2 more".
    const std::size_t shown = std::min<std::size_t>(numbers.size() - 1, 40);
    for (std::size_t i = 0; i < shown; ++i) list += (i > 0 ? ", " : "") + std::to_string(numbers[i]);
    if (shown + 1 < numbers.size())
        return Message(MZ_TEXT("Message", "merged lines %1 and %2 more"), list, numbers.size() - shown);
    return Message(MZ_TEXT("Message", "merged lines %1 and %2"), list, numbers.back());
}

}  // namespace

// Brings the two points to the coordinates of the traced vertices, counts the heights along the
// profile on a copy, looks for the first place where the counting cannot be right, and cuts the
// result there. The session is changed after the last check that can refuse the profile, so a
// throw leaves the old heights in place.
void CommandRunner::elevate(const Profile& profile) {
    ProfilePoint from{profile.x0, profile.y0};
    ProfilePoint to{profile.x1, profile.y1};
    if (!profile.mapCoordinates && session_.scale > 1) {
        // The image's pixels to the working raster's.
        const double n = session_.scale;
        // Scales about the pixel centres. At 3 times the size, image pixel 10 covers working
        // pixels 30 to 32, and (10 + 0.5) * 3 - 0.5 gives 31, the middle one.
        from = {(from.x + 0.5) * n - 0.5, (from.y + 0.5) * n - 0.5};
        to = {(to.x + 0.5) * n - 0.5, (to.y + 0.5) * n - 0.5};
    }
    if (profile.mapCoordinates) {
        // The working georeference already contains the scale, so points in map coordinates must
        // not go through the scaling above as well.
        const Georeference working = WorkingGeoreference(session_.georef, session_.scale);
        from = MapToPixel(working, from, "elevate");
        to = MapToPixel(working, to, "elevate");
    }
    // Points farther out than this many pixels are refused: the crossings of
    // lines a few thousand pixels long with a profile of 1e100 pixels would
    // be rounding noise, and would give every line a height.
    constexpr double kFarthest = 4294967296.0;
    // Written as "not within" instead of "beyond", so that a coordinate that is not a number is
    // refused too: its comparisons come out false.
    auto far = [&](ProfilePoint p) { return !(std::abs(p.x) <= kFarthest && std::abs(p.y) <= kFarthest); };
    if (far(from))
        throw MezorinError(Message(MZ_TEXT(
            "Message", "'elevate': the profile's first point lies more than 4294967296 pixels from the raster")));
    if (far(to))
        throw MezorinError(Message(MZ_TEXT(
            "Message", "'elevate': the profile's second point lies more than 4294967296 pixels from the raster")));
    // Pixels to the traced vertices, the top-left corners of their windows.
    from = {from.x - kExportShift, from.y - kExportShift};
    to = {to.x - kExportShift, to.y - kExportShift};

    const std::vector<MergedLine> merged = MergeLines(session_.theMap, session_.connections);
    // Kept whole, because a cut further down starts again from these heights and enters only those
    // that still hold.
    const LineHeights before = session_.heights;
    LineHeights heights = before;
    ProfileOutcome outcome =
        ElevateAlongProfile(session_.theMap, merged, from, to, profile.start, profile.step, heights);

    // The order of the contours says how many intervals lie between two lines
    // the profile meets one after the other: one, the same way all along, or
    // the profile's count is wrong from there on. The heights stop there.
    std::optional<std::size_t> cut;
    // The reason for the cut. cut itself is an index into outcome.assigned: the entries before it
    // keep their heights, and the entry at it is the first to lose its own.
    Message why;
    // A merged line met a second time: the ground went down again, or the
    // line mixes two contours; counting on from there is no longer sure.
    {
        // The place along the profile of the earliest second crossing among the merged lines;
        // twice is the line it belongs to, and first holds where each line is met for the first
        // time. Infinity stands for "not met".
        double again = std::numeric_limits<double>::infinity();
        std::int32_t twice = -1;
        std::vector<double> first(merged.size(), std::numeric_limits<double>::infinity());
        for (std::size_t m = 0; m < merged.size(); ++m) {
            const std::vector<double> ts = ProfileCrossings(from, to, MergedVertices(session_.theMap, merged[m]));
            if (!ts.empty()) first[m] = ts.front();
            // The crossings are taken in order along the profile, so ts[1] is where the line is
            // met the second time. The smallest of these over the lines is the place from which
            // the counting is no longer sure.
            if (ts.size() >= 2 && ts[1] < again) {
                again = ts[1];
                twice = static_cast<std::int32_t>(m);
            }
        }
        if (twice >= 0) {
            // Counts the lines first met before that place. With first crossings at 0.1, 0.3 and
            // 0.6 and the first line met again at 0.5, two lines keep their heights and the third
            // is cut. This counter hides the heights of the same name outside the block.
            std::size_t before = 0;
            while (before < outcome.assigned.size() &&
                   first[static_cast<std::size_t>(outcome.assigned[before].first)] < again)
                ++before;
            // If no new line is met after the second crossing, the heights given stand and nothing
            // is cut. A line the outcome lists as crossed again is then just reported at the end.
            if (before < outcome.assigned.size()) {
                cut = before;
                why = Message(MZ_TEXT("Message",
                                      "the profile meets %1 a second time before %2 (the ground goes down again, "
                                      "or the line mixes two contours)"),
                              LinesOf(merged[static_cast<std::size_t>(twice)]),
                              LinesOf(merged[static_cast<std::size_t>(outcome.assigned[before].first)]));
            }
        }
    }
    // A comparison needs two neighbours, so with a single line met the graph is not built at all.
    if (outcome.assigned.size() >= 2) {
        const ContourGraph graph =
            BuildContourGraph(ContourLinesOf(session_.theMap, merged), session_.theMap.width, session_.theMap.height);
        const ContourOrder order = OrderContours(graph);
        int direction = 0;
        // Only pairs before a cut already found are looked at, and the loop ends with the first
        // contradiction. So the earliest one along the profile decides, and its reason replaces
        // the one found before.
        const std::size_t checked = cut ? *cut : outcome.assigned.size();
        for (std::size_t i = 1; i < checked && !(cut && *cut <= i); ++i) {
            const auto a = static_cast<std::size_t>(outcome.assigned[i - 1].first);
            const auto b = static_cast<std::size_t>(outcome.assigned[i].first);
            // Levels can be compared only within one part of the ordered graph. A negative part
            // means the line was not placed, and such pairs neither prove nor disprove the count.
            if (order.part[a] < 0 || order.part[a] != order.part[b]) continue;
            // How many intervals the graph puts between the two lines. The profile counted exactly
            // one, so anything but 1 or -1 is a contradiction: levels 3, 4, 6 pass the first pair
            // and are cut at the second, with 2 intervals.
            const std::int32_t steps = order.level[b] - order.level[a];
            const Message pair(MZ_TEXT("Message", "%1 and %2"), LinesOf(merged[a]), LinesOf(merged[b]));
            if (steps == 0) {
                cut = i;
                why = Message(MZ_TEXT("Message",
                                      "the profile meets %1 one after the other, but the contours around them put "
                                      "them at one level (one contour on both sides of a ridge or valley, or two "
                                      "pieces of one contour)"),
                              pair);
            } else if (steps > 1 || steps < -1) {
                cut = i;
                why = Message(MZ_TEXT("Message",
                                      "the profile meets %1 one after the other, but the contours around them put "
                                      "%2 intervals between them (the profile passes a gap of a contour between "
                                      "them, or one was not traced)"),
                              pair, steps < 0 ? -steps : steps);
            } else if (direction != 0 && steps != direction) {
                cut = i;
                why = Message(MZ_TEXT("Message",
                                      "the profile meets %1 one after the other, but the ground turns there (a "
                                      "hilltop or a hollow): a profile counts one way only"),
                              pair);
            } else {
                // The first pair that can be compared sets the direction, up or down, and the
                // later ones must agree with it. Pairs skipped above leave it as it is.
                direction = steps;
            }
        }
    }
    if (cut) {
        // Only the heights before the contradiction are kept.
        heights = before;
        // The earlier heights may be empty or shorter than the list of lines, and the members
        // below are written by line number.
        heights.resize(std::max(heights.size(), session_.theMap.lines.size()));
        std::vector<std::int32_t> kept;
        for (std::size_t i = 0; i < *cut; ++i) {
            kept.push_back(outcome.assigned[i].first);
            for (const MergedMember& member : merged[static_cast<std::size_t>(outcome.assigned[i].first)].members)
                heights[static_cast<std::size_t>(member.line)] = outcome.assigned[i].second;
        }
        // The messages below read their counts and their first and last height from this list, so
        // it must end at the cut too.
        outcome.assigned.resize(*cut);
        auto keptLine = [&](std::int32_t m) { return std::find(kept.begin(), kept.end(), m) != kept.end(); };
        // Without this, the messages would speak of replaced heights on lines that got none from
        // this profile.
        std::erase_if(outcome.replaced, [&](const auto& r) { return !keptLine(r.first); });
        std::erase_if(outcome.crossedAgain, [&](std::int32_t m) { return !keptLine(m); });
    }
    // START + k * STEP beyond the range of numbers: refused, the heights as they were.
    for (std::size_t k = 0; k < outcome.assigned.size(); ++k)
        if (!std::isfinite(outcome.assigned[k].second))
            throw MezorinError(Message(MZ_TEXT("Message",
                                               "'elevate': the height %1 + %2 x %3 of crossing %4 of the profile "
                                               "is beyond the range of numbers; no heights were given"),
                                       NumberText(profile.start), k, NumberText(profile.step), k + 1));
    // The session is first touched here. The checks that refuse a profile lie above, and a refused
    // one leaves the earlier heights as they were.
    session_.heights = std::move(heights);
    // Sources are kept in step with the heights, one for each traced line. Entries already there
    // stay, so lines this profile did not meet keep theirs.
    session_.heightSources.resize(session_.theMap.lines.size(), HeightSource::None);
    for (const auto& [m, height] : outcome.assigned)
        for (const MergedMember& member : merged[static_cast<std::size_t>(m)].members)
            session_.heightSources[static_cast<std::size_t>(member.line)] = HeightSource::Profile;

    // Has to leave before the messages below, which read the first and the last entry of the list.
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
    // Looks up the height this profile gave to a merged line. The 0.0 is a fallback for a line
    // that is not in the list.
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
    if (cut)
        host_.report(
            Message(MZ_TEXT("Message", "elevate: %1; the lines after them got no height from this profile"), why));
}

namespace {

// The heights of the merged lines of `table` by the rules of contours.
struct HeightsAttempt {
    // merged, lines, the graph and the derived heights share one index, the merged line's place in
    // this attempt. A split or a new join renumbers them, so such an index must not be carried
    // from one attempt to another.
    std::vector<MergedLine> merged;
    std::vector<ContourPolyline> lines;
    ContourGraph graph;
    DerivedHeights derived;
    // How far the known heights are from fitting the contours between them:
    // the sum of the intervals missing or too many.
    double misfit = 0.0;
};

// The gaps the join left open: walls between the free ends (see GapWalls).
std::vector<ContourPolyline> GapWallsOf(const Hmapa& map, const ConnectionTable& table) {
    // The traced lines are passed in their own order, because each end names its line by index.
    const std::vector<ContourPolyline> lines = TracedPolylines(map);
    std::vector<ContourEnd> ends;
    for (std::int32_t r = 0; r < table.connectionCount; ++r)
        if (table[r].partner == FreeEnd) ends.push_back({ContourPointOf(table[r].endPoint), table[r].lineIndex});
    return GapWalls(lines, ends);
}

// The traced lines and the bridges of the joins of a connection table as
// pieces of its merged lines, and their graph: the sheet is divided among
// them once, and the graph of the merged lines of every table the search for
// mixed joins tries is put together from it.
struct HeightsPieces {
    // The pieces are numbered in three groups: the traced lines first, then the bridges, then the
    // walls. With 5 lines and 2 bridges, the bridges are pieces 5 and 6 and the walls begin at 7.
    ContourGraph graph;
    std::int32_t lineCount = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> bridges;  // the records of the leaving and the entered end
};

HeightsPieces PiecesOf(const Hmapa& map, const std::vector<MergedLine>& merged,
                       const std::vector<ContourPolyline>& walls) {
    HeightsPieces pieces;
    pieces.lineCount = static_cast<std::int32_t>(map.lines.size());
    std::vector<ContourPolyline> lines = TracedPolylines(map);
    // For each piece, whether its start and its end are the outer ends of an open merged line.
    // Ends that a join continues stay false, and so do the ends of closed lines.
    std::vector<std::array<bool, 2>> ends(map.lines.size(), {false, false});
    std::vector<ContourPolyline> bridges;
    for (const MergedLine& m : merged) {
        const std::size_t n = m.members.size();
        if (n == 0) continue;
        if (!m.closed) {
            const MergedMember& first = m.members.front();
            const MergedMember& last = m.members.back();
            // A reversed member is walked from its last point to its first, so the merged line
            // begins at that member's end. For the last member it is the other way round.
            ends[static_cast<std::size_t>(first.line)][first.reversed ? 1 : 0] = true;
            ends[static_cast<std::size_t>(last.line)][last.reversed ? 0 : 1] = true;
        }
        // Walks the pairs of neighbouring members. An open line of three has the pairs 0-1 and
        // 1-2, a closed one also 2-0. A closed line of one member needs no bridge to itself.
        for (std::size_t i = 0; i < n && (i + 1 < n || (m.closed && n > 1)); ++i) {
            const MergedMember& from = m.members[i];
            const MergedMember& to = m.members[(i + 1) % n];
            const std::vector<Hbod2D>& a = map.lines[static_cast<std::size_t>(from.line)].points;
            const std::vector<Hbod2D>& b = map.lines[static_cast<std::size_t>(to.line)].points;
            if (a.empty() || b.empty()) continue;
            const Hbod2D p = from.reversed ? a.front() : a.back();
            const Hbod2D q = to.reversed ? b.back() : b.front();
            // Ends that lie on the same point already touch, and a bridge between them would have
            // no length.
            if (p == q) continue;
            bridges.push_back({{ContourPointOf(p), ContourPointOf(q)}, false});
            pieces.bridges.emplace_back(2 * from.line + (from.reversed ? 0 : 1), 2 * to.line + (to.reversed ? 1 : 0));
        }
    }
    for (ContourPolyline& b : bridges) {
        // The bridges go right behind the traced lines and in the order of pieces.bridges, because
        // AttemptHeights finds bridge k at lineCount + k. A second entry goes to ends each time,
        // since the two lists must stay equally long.
        lines.push_back(std::move(b));
        ends.push_back({false, false});
    }
    for (const ContourPolyline& w : walls) {  // pieces of no line
        lines.push_back(w);
        ends.push_back({false, false});
    }
    pieces.graph = BuildContourGraph(lines, map.width, map.height, ends);
    return pieces;
}

// The stroke width under each merged line, by its members (2 x line +
// reversed, then -1 for a closed line): trials share most merged lines.
using StrokeWidths = std::map<std::vector<std::int32_t>, double>;

// Derives the heights for one connection table and measures how well they fit. Given pieces, it
// assembles the graph from the division made once; without them it divides the sheet anew, which
// takes longer but follows this table's own lines. strokeWidths is a cache shared by the calls. A
// known point too far from the lines throws.
HeightsAttempt AttemptHeights(const Session& session, const ConnectionTable& table, const HeightsRequest& request,
                              const std::vector<ContourPolyline>& walls, StrokeWidths& strokeWidths,
                              const HeightsPieces* pieces = nullptr, bool onlyCost = false) {
    const Hmapa& map = session.theMap;
    HeightsAttempt a;
    a.merged = MergeLines(map, table);
    a.lines = ContourLinesOf(map, a.merged);
    if (pieces != nullptr) {
        const std::size_t count = pieces->graph.length.size();
        // The merged line a piece belongs to. -1 stays for the walls, for lines in no merged line
        // and for bridges whose join this table does not have.
        std::vector<std::int32_t> owner(count, -1);
        std::vector<bool> reversed(count, false);
        for (std::size_t m = 0; m < a.merged.size(); ++m)
            for (const MergedMember& member : a.merged[m].members) {
                owner[static_cast<std::size_t>(member.line)] = static_cast<std::int32_t>(m);
                reversed[static_cast<std::size_t>(member.line)] = member.reversed;
            }
        for (std::size_t k = 0; k < pieces->bridges.size(); ++k) {
            const auto [leaving, entered] = pieces->bridges[k];
            // A bridge counts only while its two ends are still partners in the table being tried.
            // After a split the ends are free, the bridge keeps owner -1 and no longer links the
            // two lines.
            const bool joined = (leaving < table.connectionCount && table[leaving].partner == entered) ||
                                (entered < table.connectionCount && table[entered].partner == leaving);
            const std::int32_t m = owner[static_cast<std::size_t>(leaving / 2)];
            if (!joined || m < 0 || m != owner[static_cast<std::size_t>(entered / 2)]) continue;
            const std::size_t piece = static_cast<std::size_t>(pieces->lineCount) + k;
            owner[piece] = m;
            // Walked forward when its line leaves the bridge's first end.
            const bool back = reversed[static_cast<std::size_t>(leaving / 2)];
            reversed[piece] = 2 * (leaving / 2) + (back ? 0 : 1) != leaving;
        }
        a.graph = CombineContourGraph(pieces->graph, owner, reversed, a.lines, map.width, map.height);
    } else {
        a.graph = BuildContourGraph(a.lines, walls, map.width, map.height);
    }

    HeightRules rules;
    rules.step = request.step;
    rules.onlyCost = onlyCost;
    // One list for each merged line, because several known points may fall on the same one.
    // Contradictions between them are left to DeriveHeights.
    rules.known.resize(a.merged.size());
    // Known points are given in the image's pixels or map coordinates; the
    // lines are in the working raster's pixels.
    const double n = session.scale;
    // Contains the working scale already, so points in map coordinates skip the scaling that
    // points in image pixels get.
    const Georeference working = WorkingGeoreference(session.georef, session.scale);
    for (const KnownPoint& k : request.known) {
        ProfilePoint p{k.x, k.y};
        if (k.mapCoordinates)
            p = MapToPixel(working, p, "heights");
        else if (session.scale > 1)
            p = {(p.x + 0.5) * n - 0.5, (p.y + 0.5) * n - 0.5};
        // The nearest merged line, within a few stroke widths.
        double best = std::numeric_limits<double>::infinity();
        std::size_t bestLine = 0;
        for (std::size_t m = 0; m < a.lines.size(); ++m) {
            const std::vector<ContourPoint>& v = a.lines[m].points;
            for (std::size_t i = 0; i < v.size(); ++i) {
                const ContourPoint u = v[i];
                // The last vertex is paired with itself, which gives a segment of length zero.
                // That way a line of a single vertex also has a distance.
                const ContourPoint w = i + 1 < v.size() ? v[i + 1] : v[i];
                const double ex = w.x - u.x, ey = w.y - u.y;
                const double len2 = ex * ex + ey * ey;
                // The place of the foot of the perpendicular along the segment, then held between
                // 0 and 1 so that it stays on it. For a segment from (0,0) to (10,0) and the point
                // (13,4), t is 1.3, becomes 1, and the distance is 5.
                double t = len2 > 0 ? ((p.x - u.x) * ex + (p.y - u.y) * ey) / len2 : 0.0;
                t = std::clamp(t, 0.0, 1.0);
                const double dx = u.x + t * ex - p.x, dy = u.y + t * ey - p.y;
                const double d = std::sqrt(dx * dx + dy * dy);
                if (d < best) {
                    best = d;
                    bestLine = m;
                }
            }
        }
        // A few stroke widths of the working raster; told in the image's pixels.
        constexpr double kReach = 20.0;
        const std::string point = NumberText(k.x) + "," + NumberText(k.y) + "=" + NumberText(k.height);
        // With no lines at all the distance is still infinite, and the negated test refuses that
        // as well as a distance that is not a number. The reach is 20 working pixels, so at twice
        // the image's resolution the message speaks of 10.
        if (!(best <= kReach))
            throw MezorinError(Message(MZ_TEXT("Message",
                                               "'heights': the known point %1 lies on no contour (the nearest "
                                               "merged line is %2 pixels away, more than %3)"),
                                       point, a.lines.empty() ? std::string("-") : NumberText(std::round(best / n)),
                                       NumberText(kReach / n)));
        rules.known[bestLine].push_back(k.height);
    }
    // Without the traced pixels no widths can be measured, and the heights are derived without the
    // hint of thicker lines.
    if (!session.tracedPixels.empty()) {
        std::vector<double> widths;
        for (std::size_t m = 0; m < a.lines.size(); ++m) {
            std::vector<std::int32_t> key;
            for (const MergedMember& member : a.merged[m].members)
                key.push_back(2 * member.line + (member.reversed ? 1 : 0));
            if (a.merged[m].closed) key.push_back(-1);
            // try_emplace tells whether the key is new, so a width is measured once per distinct
            // merged line. The trials change a few joins at a time, and most lines come back with
            // the same members.
            const auto [it, fresh] = strokeWidths.try_emplace(std::move(key), 0.0);
            if (fresh) it->second = StrokeWidthUnder(session.tracedPixels, a.lines[m].points);
            widths.push_back(it->second);
        }
        rules.index = ThickerLines(widths, a.graph.length);
    }
    a.derived = DeriveHeights(a.graph, rules);
    // If two known heights are 3 intervals apart and the contours between them count 2, that adds
    // 1. Each line that would need two heights adds 1 more below, so 0 means that everything fits.
    for (const auto& d : a.derived.disagreements) a.misfit += std::fabs(d.knownSteps - d.graphSteps);
    a.misfit += static_cast<double>(a.derived.mixed.size());
    return a;
}

// The joins of merged line `m` (the records of the leaving ends), the most
// doubtful first: long bridges and sharp turns.
std::vector<std::pair<double, std::int32_t>> DoubtfulJoins(const MergedLine& m, const ConnectionTable& table) {
    std::vector<std::pair<double, std::int32_t>> joins;
    const std::size_t n = m.members.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The last member of an open line is not joined to anything. In a closed line it is joined
        // to the first.
        if (i + 1 == n && !m.closed) break;
        const MergedMember& member = m.members[i];
        // The end by which the walk leaves this member: its start if reversed, else its end. The
        // range is tested next, because the table may hold fewer records than the lines have ends.
        const std::int32_t exit = 2 * member.line + (member.reversed ? 0 : 1);
        if (exit >= table.connectionCount) continue;
        const std::int32_t partner = table[exit].partner;
        if (partner < 0 || partner >= table.connectionCount) continue;
        const ConnectionRecord& a = table[exit];
        const ConnectionRecord& b = table[partner];
        const double gx = static_cast<double>(b.endPoint.x) - a.endPoint.x;
        const double gy = static_cast<double>(b.endPoint.y) - a.endPoint.y;
        // The length of the bridge, raised by the turn. A gap of 4 pixels with a turn of 100 gon,
        // a right angle, gives 4 * (1 + 2) = 12 and ranks before a straight gap of 10. Ends that
        // touch give 0 whatever the turn.
        const double doubt = std::sqrt(gx * gx + gy * gy) * (1.0 + JoinTurnGon(a, b) / 50.0);
        joins.emplace_back(doubt, exit);
    }
    std::sort(joins.begin(), joins.end(), [](const auto& p, const auto& q) { return p.first > q.first; });
    return joins;
}

// Joins that link pieces of two contours: ordered by their neighbours
// alone, the traced lines (pieces) on the two sides of the join lie at
// different levels. The records of the leaving ends.
std::vector<std::int32_t> MixedJoins(const Session& session, const ConnectionTable& table,
                                     const HeightsAttempt& attempt) {
    const Hmapa& map = session.theMap;
    // The traced lines are ordered without their joins. With the joins in, the two sides of a
    // wrong one would be a single line with a single level, and nothing would show.
    const std::vector<ContourPolyline> pieces = TracedPolylines(map);
    const ContourGraph graph = BuildContourGraph(pieces, map.width, map.height);
    const ContourOrder order = OrderContours(graph);
    std::vector<std::int32_t> joins;
    for (const MergedLine& m : attempt.merged) {
        const std::size_t n = m.members.size();
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const std::int32_t p = m.members[i].line, q = m.members[i + 1].line;
            const auto pi = static_cast<std::size_t>(p), qi = static_cast<std::size_t>(q);
            // Two pieces of one contour must lie at the same level. Pieces in different parts, or
            // not placed at all, have no levels to compare, so their join is not called mixed.
            if (order.part[pi] < 0 || order.part[pi] != order.part[qi] || order.level[pi] == order.level[qi]) continue;
            const std::int32_t exit = 2 * p + (m.members[i].reversed ? 0 : 1);
            if (exit < table.connectionCount && table[exit].partner >= 0) joins.push_back(exit);
        }
    }
    return joins;
}

}  // namespace

// Looks for joins that mix two contours, splits them in a copy of the connection table until the
// known heights fit as well as it can make them, and stores the heights of the table it ends with.
// The session's connections and heights are left alone until the search is over, so a throw during
// it, as for a known point on no contour, changes nothing.
void CommandRunner::heights(const HeightsRequest& request) {
    const Hmapa& map = session_.theMap;
    StrokeWidths strokeWidths;
    // Built once, from the joins as they were at the start, and used for every table tried. A gap
    // opened by a trial split gets no wall.
    const std::vector<ContourPolyline> walls = GapWallsOf(map, session_.connections);
    HeightsAttempt attempt =
        AttemptHeights(session_, session_.connections, request, walls, strokeWidths, nullptr, true);
    // The tables tried below differ from this one by a few joins: their
    // graphs are put together from the pieces, divided once.
    const HeightsPieces pieces = PiecesOf(map, attempt.merged, walls);

    // Known heights that the contours between them do not fit, a merged line
    // that would need two heights, or one whose neighbours' sides do not fit
    // it: a merged line may mix two contours. Each round tries the joins of
    // the most suspect lines, each line's most doubtful first, and splits the
    // one that leaves the known heights the fewest intervals from fitting, and
    // of those the one that lowers the cost of the heights most; a split that
    // fits the known heights no better must save at least what leaving a line
    // out costs. A line that folds two contours together (a join between the
    // ends of two neighbours, such as two contours leaving the sheet side by
    // side) fits its neighbours' sides everywhere, one contour's ground rising
    // away from the other's: only the count of the contours between the known
    // heights tells it, and while a second fold is left, splitting the first
    // may cost more.
    ConnectionTable table = session_.connections;
    // splits holds the line numbers for the messages and splitRecords the ends themselves. Both
    // lists must be extended and shortened together.
    std::vector<std::pair<std::int32_t, std::int32_t>> splits;        // lines of the two ends
    std::vector<std::pair<std::int32_t, std::int32_t>> splitRecords;  // the two ends
    // The first limit holds for all rounds of this search together, the second for one round: ten
    // full rounds use up the 160 trials. Each trial derives the heights of the whole map, which is
    // what the limits keep in bounds.
    constexpr int kTrials = 160;
    constexpr std::size_t kTrialsPerRound = 16;
    constexpr double kLeastGain = 40.0;
    int trials = 0;
    while (trials < kTrials) {
        std::vector<std::pair<double, std::int32_t>> suspects;  // how suspect, line
        std::vector<bool> suspect(attempt.merged.size(), false);
        // Refers into attempt, which is replaced at the end of the round, so it must be taken
        // afresh in each round.
        const std::vector<double>& against = attempt.derived.against;
        // Enters a line once, with the first reason given. The reasons from the known heights are
        // added first, so a line that also has much against it keeps the high rank.
        auto add = [&](std::int32_t m, double how) {
            if (suspect[static_cast<std::size_t>(m)]) return;
            suspect[static_cast<std::size_t>(m)] = true;
            suspects.emplace_back(how + against[static_cast<std::size_t>(m)], m);
        };
        constexpr double kKnownMisfit = 1e9;  // named by the known heights: first
        for (const auto& d : attempt.derived.disagreements)
            for (const std::int32_t m : d.between) add(m, kKnownMisfit);
        for (const std::int32_t m : attempt.derived.mixed) add(m, kKnownMisfit);
        for (std::size_t m = 0; m < against.size(); ++m)
            if (against[m] >= kLeastGain) add(static_cast<std::int32_t>(m), 0.0);
        // Lines equally suspect keep the order in which they were added, so the choice of trials
        // does not vary from run to run.
        std::stable_sort(suspects.begin(), suspects.end(),
                         [](const auto& p, const auto& q) { return p.first > q.first; });
        std::vector<std::int32_t> joins;
        // Fills the round from the most suspect line downward. A line with 16 or more joins takes
        // the whole round, and the others wait until it has been split or drops out.
        for (const auto& [how, m] : suspects) {
            for (const auto& [doubt, record] : DoubtfulJoins(attempt.merged[static_cast<std::size_t>(m)], table))
                if (joins.size() < kTrialsPerRound) joins.push_back(record);
            if (joins.size() >= kTrialsPerRound) break;
        }
        std::optional<HeightsAttempt> best;
        std::int32_t bestRecord = -1;
        // The starting values make the present table the one to beat. At an equal misfit, a cost
        // falling from 500 to 455 is a gain of 45 and passes; a fall to 470 is a gain of 30 and
        // does not.
        double bestGain = kLeastGain;
        double bestMisfit = attempt.misfit;
        for (std::size_t j = 0; j < joins.size() && trials < kTrials; ++j, ++trials) {
            ConnectionTable split = table;
            DisconnectEnds(split, joins[j]);
            HeightsAttempt next = AttemptHeights(session_, split, request, walls, strokeWidths, &pieces, true);
            const double gain = attempt.derived.cost - next.derived.cost;
            // A smaller misfit wins whatever the cost does, and bestGain may then become negative.
            // From there on, trials with that same misfit are compared by gain alone.
            if (next.misfit < bestMisfit || (next.misfit == bestMisfit && gain > bestGain)) {
                bestMisfit = next.misfit;
                bestGain = gain;
                bestRecord = joins[j];
                best = std::move(next);
            }
        }
        // No split helps enough, or there was no suspect join to try. This is the usual end of the
        // search, before the limit on trials.
        if (!best) break;
        splits.emplace_back(bestRecord / 2, table[bestRecord].partner / 2);
        splitRecords.emplace_back(bestRecord, table[bestRecord].partner);
        DisconnectEnds(table, bestRecord);
        // The next round needs the merged lines and the evidence that belong to the table as just
        // split.
        attempt = std::move(*best);
    }
    // Which lines another height fits as well: the table so far in full.
    attempt = splits.empty() ? AttemptHeights(session_, table, request, walls, strokeWidths)
                             : AttemptHeights(session_, table, request, walls, strokeWidths, &pieces);
    // Remembers how many splits came from the first search. The check further down that may join
    // lines again looks at these alone, not at the ones added in between.
    std::size_t countSplits = splits.size();
    // Joins whose two pieces the neighbours put at different levels: split
    // there when the merged lines then get different heights and the known
    // heights fit no worse.
    {
        std::vector<std::int32_t> mixed = MixedJoins(session_, table, attempt);
        std::vector<std::pair<double, std::int32_t>> byDoubt;
        for (const std::int32_t record : mixed) {
            const ConnectionRecord& a = table[record];
            const ConnectionRecord& b = table[a.partner];
            const double gx = static_cast<double>(b.endPoint.x) - a.endPoint.x;
            const double gy = static_cast<double>(b.endPoint.y) - a.endPoint.y;
            // The same measure of doubt as in DoubtfulJoins, here over the mixed joins of all
            // merged lines.
            byDoubt.emplace_back(std::sqrt(gx * gx + gy * gy) * (1.0 + JoinTurnGon(a, b) / 50.0), record);
        }
        std::sort(byDoubt.begin(), byDoubt.end(), [](const auto& p, const auto& q) { return p.first > q.first; });
        // A line that mixes contours on a long way (a ring of pieces of two
        // contours) needs all such joins split before one split helps: each
        // merged line's at once first.
        {
            // Gives the merged line for each traced line. It is used at once to sort the records
            // by line, as the numbers of merged lines change with the first accepted split; the
            // record numbers do not.
            std::vector<std::int32_t> lineOf(map.lines.size(), -1);
            for (std::size_t m = 0; m < attempt.merged.size(); ++m)
                for (const MergedMember& member : attempt.merged[m].members)
                    lineOf[static_cast<std::size_t>(member.line)] = static_cast<std::int32_t>(m);
            std::vector<std::vector<std::int32_t>> byLine(attempt.merged.size());
            for (const std::int32_t record : mixed) {
                const std::int32_t m = lineOf[static_cast<std::size_t>(record / 2)];
                if (m >= 0) byLine[static_cast<std::size_t>(m)].push_back(record);
            }
            for (const std::vector<std::int32_t>& records : byLine) {
                // A line with a single mixed join is left to the loop below, which tries joins one
                // at a time.
                if (records.size() < 2) continue;
                ConnectionTable split = table;
                // The splits of one line are made together in one copy and judged together: a
                // partial result could look worse than none.
                for (const std::int32_t record : records)
                    if (split[record].partner >= 0) DisconnectEnds(split, record);
                HeightsAttempt next = AttemptHeights(session_, split, request, walls, strokeWidths, &pieces);
                // Accepted when the known heights fit no worse and the cost falls by more than
                // kLeastGain. Otherwise the copy is dropped, and the joins get another chance one
                // by one.
                if (next.misfit > attempt.misfit || attempt.derived.cost - next.derived.cost <= kLeastGain) continue;
                for (const std::int32_t record : records) {
                    // Read from table, which still has the joins; in split they are already gone.
                    // That is why the records are noted before table is replaced.
                    const std::int32_t partner = table[record].partner;
                    if (partner < 0) continue;
                    splits.emplace_back(record / 2, partner / 2);
                    splitRecords.emplace_back(record, partner);
                }
                table = std::move(split);
                attempt = std::move(next);
            }
        }
        // Takes the most doubtful joins first and looks at no more than 16 of them, since each
        // trial derives the heights of the whole map in full.
        for (std::size_t j = 0, tried = 0; j < byDoubt.size() && tried < kTrialsPerRound; ++j, ++tried) {
            const std::int32_t record = byDoubt[j].second;
            const std::int32_t partner = table[record].partner;
            // The join was already split together with others of its line in the block above.
            if (partner < 0) continue;
            ConnectionTable split = table;
            DisconnectEnds(split, record);
            HeightsAttempt next = AttemptHeights(session_, split, request, walls, strokeWidths, &pieces);
            // The height in the trial of the merged line that now holds this traced line. It is
            // empty when that line got no height or the line is in no merged line.
            auto heightOfLine = [&](std::int32_t line) -> std::optional<double> {
                for (std::size_t m = 0; m < next.merged.size(); ++m)
                    for (const MergedMember& member : next.merged[m].members)
                        if (member.line == line) return next.derived.height[m];
                return std::nullopt;
            };
            const auto h1 = heightOfLine(record / 2), h2 = heightOfLine(partner / 2);
            // The split stands if both sides have a height, the heights differ, and neither the
            // misfit nor the cost has grown. Unlike in the first search, no gain is demanded,
            // because the neighbours' levels already speak for the split.
            if (!h1 || !h2 || *h1 == *h2 || next.misfit > attempt.misfit || next.derived.cost > attempt.derived.cost)
                continue;
            splits.emplace_back(record / 2, partner / 2);
            splitRecords.emplace_back(record, partner);
            table = std::move(split);
            attempt = std::move(next);
        }
    }
    // A split of the first search that the pieces did not confirm: joined
    // again when both sides now have one height.
    for (std::size_t i = 0; i < countSplits && i < splits.size();) {
        // A copy, not a reference, because the entry may be erased further down while a and b are
        // still in use.
        const auto [a, b] = splitRecords[i];
        std::optional<double> ha, hb;
        for (std::size_t m = 0; m < attempt.merged.size(); ++m)
            for (const MergedMember& member : attempt.merged[m].members) {
                if (member.line == a / 2) ha = attempt.derived.height[m];
                if (member.line == b / 2) hb = attempt.derived.height[m];
            }
        // Equal heights on both sides mean that the split separated nothing. Both ends must still
        // be free, as ConnectEnds needs them to be.
        if (ha && hb && *ha == *hb && table[a].partner < 0 && table[b].partner < 0) {
            ConnectionTable joined = table;
            ConnectEnds(joined, a, b);
            HeightsAttempt next = AttemptHeights(session_, joined, request, walls, strokeWidths, &pieces);
            // The join comes back only when the fit and the cost are no worse with it than without
            // it.
            if (next.misfit <= attempt.misfit && next.derived.cost <= attempt.derived.cost) {
                table = std::move(joined);
                attempt = std::move(next);
                // Erased from both lists, so that the messages do not report a split that no
                // longer exists. The next entry moves to index i, hence the continue without
                // counting on.
                splits.erase(splits.begin() + static_cast<std::ptrdiff_t>(i));
                splitRecords.erase(splitRecords.begin() + static_cast<std::ptrdiff_t>(i));
                --countSplits;
                continue;
            }
        }
        ++i;
    }
    if (!splits.empty()) {
        // The heights of the table chosen, from its own division of the sheet.
        attempt = AttemptHeights(session_, table, request, walls, strokeWidths);
        // Recorded before the connections are replaced, so that undo brings back the joins this
        // command split. When nothing was split there is no step, because only heights change
        // then.
        history.beforeConnectionChange(session_, state_);
        session_.connections = std::move(table);
        host_.viewChanged(Command::Join);
    }
    const std::vector<MergedLine>& merged = attempt.merged;
    const DerivedHeights& derived = attempt.derived;
    // Reported after the joins put back were taken off the list, so these are the splits that are
    // really in the session now.
    for (const auto& [a, b] : splits)
        host_.report(Message(MZ_TEXT("Message",
                                     "heights: the join of lines %1 and %2 mixed two contours; the lines are no "
                                     "longer joined there"),
                             a, b));

    // Heights of the lines: known and derived ones replace a profile's; a
    // line the rules leave open keeps the height a profile gave it.
    LineHeights heights = session_.heights;
    // Before the first heights command or profile the list may be empty, and the members below are
    // written by line number.
    heights.resize(map.lines.size());
    std::vector<HeightSource> sources = session_.heightSources;
    sources.resize(map.lines.size(), HeightSource::None);
    // Indexed by the value of HeightSource, which has four: none, known, derived and profile. It
    // counts merged lines, not traced ones.
    std::array<std::size_t, 4> count{};
    std::vector<std::int32_t> changedProfile;
    for (std::size_t m = 0; m < merged.size(); ++m) {
        // The members of a merged line carry the same height and source, so the first one can
        // speak for the whole line.
        const std::int32_t first = merged[m].members.empty() ? -1 : merged[m].members.front().line;
        HeightSource source = HeightSource::None;
        std::optional<double> height;
        if (derived.height[m]) {
            height = derived.height[m];
            source = derived.source[m] == ContourHeightSource::Known ? HeightSource::Known : HeightSource::Derived;
            // Must be asked before the members are overwritten below. A profile's height that is
            // merely confirmed is not reported, only one that differs.
            if (first >= 0 && sources[static_cast<std::size_t>(first)] == HeightSource::Profile &&
                heights[static_cast<std::size_t>(first)] != height)
                changedProfile.push_back(static_cast<std::int32_t>(m));
        } else if (first >= 0 && sources[static_cast<std::size_t>(first)] == HeightSource::Profile) {
            height = heights[static_cast<std::size_t>(first)];
            source = HeightSource::Profile;
        }
        ++count[static_cast<std::size_t>(source)];
        for (const MergedMember& member : merged[m].members) {
            // Written for lines without a height too. This clears what an earlier run of the
            // command derived, so that no height outlives the known points it came from.
            heights[static_cast<std::size_t>(member.line)] = height;
            sources[static_cast<std::size_t>(member.line)] = source;
        }
    }
    session_.heights = std::move(heights);
    session_.heightSources = std::move(sources);

    host_.report(Message(MZ_TEXT("Message",
                                 "heights: %1 merged lines: %2 known, %3 derived, %4 from profiles, %5 without a "
                                 "height"),
                         merged.size(), count[static_cast<std::size_t>(HeightSource::Known)],
                         count[static_cast<std::size_t>(HeightSource::Derived)],
                         count[static_cast<std::size_t>(HeightSource::Profile)],
                         count[static_cast<std::size_t>(HeightSource::None)]));
    for (const auto& d : derived.disagreements)
        host_.report(Message(MZ_TEXT("Message",
                                     "heights: the known heights of %1 and %2 are %3 intervals apart, but the "
                                     "contours between them count %4 (a contour missing, or mixed with another, "
                                     "between them)"),
                             LinesOf(merged[static_cast<std::size_t>(d.a)]),
                             LinesOf(merged[static_cast<std::size_t>(d.b)]), NumberText(d.knownSteps), d.graphSteps));
    for (const std::int32_t m : derived.mixed)
        host_.report(Message(MZ_TEXT("Message",
                                     "heights: %1 would need two heights: it mixes two contours (a join to the "
                                     "wrong line); left without a height"),
                             LinesOf(merged[static_cast<std::size_t>(m)])));
    // Lines without a height from the rules that still have one from a profile are not listed,
    // since the user would look for a gap that is not there.
    std::vector<std::int32_t> open;
    for (const std::int32_t m : derived.undecided)
        if (session_.heightSources.empty() || merged[static_cast<std::size_t>(m)].members.empty() ||
            session_.heightSources[static_cast<std::size_t>(
                merged[static_cast<std::size_t>(m)].members.front().line)] != HeightSource::Profile)
            open.push_back(m);
    if (!open.empty())
        host_.report(Message(MZ_TEXT("Message",
                                     "heights: no height for %1 (no known height reaches them through the "
                                     "neighbouring contours, or not which way the ground rises)"),
                             MergedNumbers(open)));
    if (!changedProfile.empty())
        host_.report(
            Message(MZ_TEXT("Message", "heights: %1 had other heights from a profile"), MergedNumbers(changedProfile)));
}

// Takes the merged lines that have a height, guesses the interval from those heights, and
// interpolates a grid that lies on the image, not on the enlarged working raster. Without GDAL
// support it refuses before doing any work.
void CommandRunner::dem(const std::string& path) {
    if (options.terrainExport == nullptr)
        throw MezorinError(Message(MZ_TEXT("Message",
                                           "cannot write %1: terrain models need GDAL, and this "
                                           "program was built without it"),
                                   Quoted(path)));
    const Hmapa& map = session_.theMap;
    const std::vector<MergedLine> merged = MergeLines(map, session_.connections);
    std::vector<HeightedContour> contours;
    std::vector<double> levels;
    for (const MergedLine& m : merged) {
        if (m.members.empty()) continue;
        const std::size_t first = static_cast<std::size_t>(m.members.front().line);
        // The list of heights is empty until elevate or heights has run, so its length is tested
        // before it is read. Lines without a height take no part in the model.
        if (first >= session_.heights.size() || !session_.heights[first]) continue;
        HeightedContour c;
        c.height = *session_.heights[first];
        for (const Hbod2D& p : MergedVertices(map, m)) c.points.push_back(ContourPointOf(p));
        levels.push_back(c.height);
        contours.push_back(std::move(c));
    }
    if (contours.empty())
        throw MezorinError(Message(MZ_TEXT("Message",
                                           "cannot write %1: no contour has a height (give them heights "
                                           "with 'heights' or 'elevate' first)"),
                                   Quoted(path)));
    // The interval: the smallest difference between two heights.
    std::sort(levels.begin(), levels.end());
    double step = 0.0;
    // Heights 200, 200, 210, 230 differ by 0, 10 and 20; the 0 is skipped as two contours of one
    // height, and the interval is 10. Differences up to 1e-9 count as rounding.
    for (std::size_t i = 1; i < levels.size(); ++i) {
        const double d = levels[i] - levels[i - 1];
        if (d > 1e-9 && (step == 0.0 || d < step)) step = d;
    }
    // With all contours at one height there is no difference to go by, and the interpolation still
    // needs an interval above zero.
    if (step == 0.0) step = 1.0;

    // The model lies on the image's grid (its pixels, or cells of demCell map
    // units of the image's georeference); the contours are in the working
    // raster's pixels, `scale` of them to an image pixel.
    TerrainModel model;
    const double n = session_.scale;
    TerrainGrid grid{map.width, map.height, n};
    // Without a georeference, the pixel coordinates of the map exports: x the
    // column, y minus the row, at pixel corners.
    std::array<double, 6> t =
        session_.georef.geoTransform ? *session_.georef.geoTransform : std::array<double, 6>{0, 1, 0, 0, 0, -1};
    double cell = 1.0;  // image pixels
    if (options.demCell > 0) {
        // Cells of demCell map units: as many pixels as that makes along x.
        const double pixel = std::sqrt(t[1] * t[1] + t[4] * t[4]);
        // How many image pixels make one cell. Cells of 5 map units on pixels of 2 give 2.5, and
        // at a working scale of 3 the cell measures 7.5 working pixels. The pixel's size is taken
        // along a row, so a rotated image is measured correctly as well.
        cell = options.demCell / (pixel > 0 ? pixel : 1.0);
        // The steps per column and per row grow with the cell, while the origin in 0 and 3 stays,
        // so the model keeps the image's top left corner.
        for (const int i : {1, 2, 4, 5}) t[static_cast<std::size_t>(i)] *= cell;
    }
    if (options.demCell > 0 || session_.scale > 1) {
        grid.cell = cell * n;
        // Rounded up, so that a part of a cell at the right edge is still covered: 1000 working
        // pixels at 7.5 give 133.3 and so 134 columns. At least one cell remains when the cell is
        // larger than the sheet.
        grid.width = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::ceil(map.width / grid.cell)));
        grid.height = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::ceil(map.height / grid.cell)));
    }
    model.width = grid.width;
    model.height = grid.height;
    model.heights = InterpolateTerrain(contours, step, grid);
    // The image's own transform fits here, not the working one, because the cells are counted in
    // image pixels.
    model.georef.geoTransform = t;
    model.georef.srsWkt = session_.georef.srsWkt;
    options.terrainExport->write(path, model);
}

// Writes the raster as the session holds it now, after the filters and at the working scale.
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
