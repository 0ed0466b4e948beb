// The command layer: every command of the program, run on a Session. The
// window, the command line, the batch and the desktop program's no-display
// mode all run their commands through here; what they differ in (where
// progress and messages go, what the window redraws, how an image's threshold
// is chosen) comes in through CommandHost and ImageSupport.
//
// Adding a command takes its algorithm in the core, with its tests; a value
// of Command (command_state.h: with its Needs flag and CommandState's
// begin/finish when it changes what other commands may do); one row in the
// command table (kCommands in commands.cpp: its word, arguments, enabling,
// help line, its summary for the README and, for the window, its caption,
// button, menu, key, tooltip and file dialog); and its function in
// CommandRunner, which the row's `run` calls. The command line's parsing,
// --help and order checks and the window's buttons, menu items, file dialogs
// and enabling all come from the row. The target update_readme writes the
// row into the README's table of commands (a test checks the table, --help
// and the window against the rows); a new caption, tooltip or dialog title is
// marked MZ_TEXT and translated after the target update_translations
// (app/translations).
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/pixel_grid.h"
#include "document/progress.h"
#include "document/session.h"
#include "io/export.h"
#include "io/raster_file_kind.h"
#include "session/command_state.h"
#include "session/command_host.h"
#include "session/edits.h"
#include "session/image_support.h"
#include "session/map_export.h"
#include "session/profile.h"
#include "session/terrain_export.h"

namespace mz {

// The flag of CommandState a command needs.
enum class Needs { Nothing, Raster, Filters, Vectorize, Save, Join, Elevate, Complete };

// What follows a command's word: nothing, a file name, a profile
// (X0,Y0 X1,Y1 START STEP), or an interval and known heights (STEP X,Y=H ...,
// as many X,Y=H as given).
enum class Arguments { None, Path, Profile, Heights };

// The window's menu a command's item stands in: "Soubor", "Filtr", "Čáry",
// "Úpravy" (the review's menu, whose command items follow its own), or none.
enum class MenuGroup { None, File, Filter, Lines, Edit };

class CommandRunner;
struct CommandStep;

// One name filter of a file dialog: "Obrázky (*.png *.tif ...)".
struct NameFilter {
    std::string name;                   // in Czech
    std::vector<std::string> patterns;  // "*.png"; "*" for every file
    bool translated = false;            // `name` is marked MZ_TEXT and shown in the window's language
};

// The window's file dialog of a command whose control takes a file.
struct FileDialogInfo {
    std::string_view name{};   // its object name; empty: the command has no file dialog
    bool save = false;         // a save dialog (else an open dialog for an existing file)
    std::string_view title{};  // its title, marked MZ_TEXT; empty: Qt's
    // Its name filters in the order shown; the first is chosen at first, and
    // the first pattern of the chosen one gives a typed name without an
    // extension its extension.
    std::vector<NameFilter> (*filters)(bool withGdal) = nullptr;
};

// One row of the command table: everything the program knows of a command
// besides its algorithm and its CommandRunner function. Rows are written with
// designated initializers; a field left out is empty (no button, no item...).
struct CommandInfo {
    Command command{};

    // The command line: its word, what follows it, and its lines in --help
    // ("open IN   "Otevřít": load ...", wrapped there).
    std::string_view word{};
    Arguments arguments = Arguments::None;
    std::string_view usage{};  // the words after `word` in --help: "IN", "OUT.car"
    std::string_view help{};   // what it does, one sentence or a few, for --help

    // When it is available, and why not.
    Needs needs = Needs::Nothing;
    std::string_view whyNoRaster{};  // why it is disabled while no raster is open (empty: whyDisabled)
    std::string_view whyDisabled{};  // why it is disabled otherwise

    // The window; a command without a caption has no control there. The
    // captions of the window's first commands are its own and stay Czech in
    // every language; a new caption is marked MZ_TEXT("Mezorin", "...") so
    // that it goes into the catalogues (app/translations).
    std::string_view caption{};  // of its button and menu item, in Czech
    std::string_view button{};   // object name of its button in the column of buttons, in table order
    MenuGroup menu = MenuGroup::None;
    std::string_view item{};         // object name of its menu item, in table order within its menu
    std::string_view itemCaption{};  // the menu item's caption where it differs from `caption`
    std::string_view key{};          // the menu item's shortcut, in QKeySequence's portable text ("Ctrl+O")
    // The tooltip of its button and menu item, in Czech, marked
    // MZ_TEXT("Mezorin", "...") for the catalogues.
    std::string_view tip{};
    // Its file dialog in the window, for a command that takes a file there.
    FileDialogInfo dialog{};
    // Its cell in the README's table of commands ("what it does"), in
    // Markdown; the table is made from the rows (target update_readme).
    std::string_view summary{};

    void (*run)(CommandRunner& runner, const CommandStep& step) = nullptr;

    bool takesPath() const { return arguments == Arguments::Path; }
    // The number of words after the command's word (Heights: at least this many).
    int argumentCount() const;
    // The caption of its menu item.
    std::string_view menuCaption() const { return itemCaption.empty() ? caption : itemCaption; }
};

// The rows in their order of use: --help, the README and the window's
// column of buttons and its menus list them in this order.
std::span<const CommandInfo> AllCommands();
const CommandInfo& InfoOf(Command c);
// The command with the command-line word `word`, or nullptr.
const CommandInfo* FindCommand(std::string_view word);
std::string_view commandName(Command c);  // the command-line word

// One command with what follows it, as a list of them is given on the command line.
struct CommandStep {
    Command command;
    std::string path;          // for the commands that take one
    Profile profile{};         // for elevate
    HeightsRequest heights{};  // for heights
};

// Whether `steps` may run in that order under the enabling rules, from a
// session where nothing is open; the reason when not. `firstNumber` is the
// number the user sees for steps[0].
std::optional<std::string> WhyOutOfOrder(const std::vector<CommandStep>& steps, int firstNumber);

struct RunOptions;
// Whether `step` is an export through the map-export writer (a map format's
// file, or DXF or GeoJSON on standard output), which --simplify, --min-length
// and the other map-export options apply to.
bool WritesMapExport(const CommandStep& step, const RunOptions& options);
// The files `step` writes when run with `options`: save's line file and its
// connection file, each file a map export's format makes (NAME_lines.shp,
// NAME_connections.shp, ... for a Shapefile), the one file of the other output
// commands; none for the rest.
std::vector<std::string> OutputsOf(const CommandStep& step, const RunOptions& options);

// OutputsOf and the files beside them that a map export writes or removes
// (a Shapefile's .dbf, .prj, ...): every file the step may change.
std::vector<std::string> FilesTouchedBy(const CommandStep& step, const RunOptions& options);

// Whether a step of `steps` would write over a file an earlier open read
// (the same file by device and inode, whatever the name, link or hard link);
// the reason when it would. Checked before anything runs, since the output
// would destroy the input.
std::optional<std::string> WhyOverwritesInput(const std::vector<CommandStep>& steps, const RunOptions& options);

// Why a step of `steps` cannot write its output, or nothing: a map export the
// format refuses, a folder that does not exist or cannot be written in, an
// output that is a folder. Checked before anything runs, so that a long job
// does not fail at its end.
std::optional<std::string> WhyCannotWrite(const std::vector<CommandStep>& steps, const RunOptions& options);

// Whether two steps of `steps`, or two files of one step, would write the
// same file, whatever the names (spelling, links, hard links; save's
// connection file too); the reason when they would. Standard output,
// character devices and FIFOs are streams and may be written more than once.
// `firstNumber` is the number the user sees for steps[0].
std::optional<std::string> WhyWritesTwice(const std::vector<CommandStep>& steps, const RunOptions& options,
                                          int firstNumber);

// Reads a selection file or, through `images`, an image, as the file's kind
// decides (io/raster_file_kind.h), and installs its raster in `session` with
// its georeference (empty when it has none). `path` "-" is standard input;
// pipes and FIFOs are read once (io/local_input.h). A file that is neither an
// image nor a selection file is refused saying so. False when the choice of
// an image's threshold was cancelled. The session is untouched then and when
// this throws. An image's raster is at the scale its reader chose; a
// selection file's is scaled by `selectionScale` (each pixel a square). A
// georeference whose transform cannot place the raster (document/
// georeference.h; at the working scale, WorkingGeoreference's) is dropped,
// the pixels kept, and `notes` (if any) told so, naming the file.
bool OpenRaster(const std::string& path, Session& session, ImageSupport& images, Progress& progress,
                MessageSink* notes = nullptr, int selectionScale = 1);

struct RunOptions {
    // SVG exports show the raster that vectorize traced under the lines.
    bool svgRaster = false;
    // Vectorize keeps a PNG of the raster it is about to trace, for svgRaster
    // (without it an SVG export shows the raster as it is at the export).
    bool keepTracedRaster = false;
    // Vectorize keeps a copy of the raster it traces for complete and for
    // the stroke widths of heights; a caller that knows neither will follow
    // may leave it out and save its memory.
    bool keepTracedPixels = true;
    // Open sets these in place of what the file says (--world, --srs).
    std::optional<std::array<double, 6>> geoTransform;
    std::optional<std::string> srsWkt;
    // Open scales the raster of a selection file by this (--scale N).
    int selectionScale = 1;
    // The writer of map exports (.gpkg, .shp, ...; .dxf and .geojson too);
    // without it export writes only .svg, .dxf and .geojson itself, in pixels.
    const MapExportSupport* mapExport = nullptr;
    // --format, --simplify, --min-length for map exports.
    MapExportOptions mapExportOptions;
    // The format of an export to standard output (kStandardOutput), which has
    // no extension to tell it; the program writes it itself. Svg also makes
    // an export to a file of any name the program's own SVG.
    std::optional<ExportFormat> streamFormat;
    // The writer of terrain models (GeoTIFF); without it `dem` refuses.
    const TerrainExportSupport* terrainExport = nullptr;
    // Cell size of the terrain model in map units (pixels without
    // georeferencing); 0: the grid of the opened raster.
    double demCell = 0.0;
};

// Runs commands on one session for one front end. A command that fails throws
// (MezorinError for what a user can cause, std::bad_alloc when memory runs
// out) and stops where it failed: what it already changed stays changed, and
// the enabling it would have changed at its end stays as it was.
class CommandRunner {
public:
    CommandRunner(Session& session, CommandState& state, CommandHost& host)
        : session_(session), state_(state), host_(host) {}

    RunOptions options;

    void run(Command command, const std::string& path = {});
    void run(const CommandStep& step);

    // The commands; `path` is the file to read or write.
    // Returns false when the choice of an image's threshold was cancelled.
    bool open(const std::string& path);
    void repair();
    void thinAuto();
    void thin();
    void vectorize();
    void join();
    // Traces the ink the lines of vectorize left (session/complete.cpp).
    void complete();
    void save(const std::string& path);
    void exportTo(const std::string& path);
    void saveRaster(const std::string& path);
    void render(const std::string& path);
    // Heights for the merged lines the profile crosses (after join); says
    // which lines it crossed twice and which had another height before.
    void elevate(const Profile& profile);
    // Heights for every merged line from the contour interval and a few known
    // points (after join): known, derived through the neighbouring contours,
    // or none; reports the lines that mix two contours, the known heights the
    // contours between them do not fit and the lines left without a height.
    void heights(const HeightsRequest& request);
    // Writes the terrain model interpolated between the contours with heights
    // to `path` (GeoTIFF, Float32, nodata where no contour reaches).
    void dem(const std::string& path);

    // Mending the joined ends by hand (the window's review): links two
    // unlinked ends as a join would, or frees a linked end and its partner.
    // Throws MezorinError naming the end when the edit is not possible.
    void connectEnds(std::int32_t a, std::int32_t b);
    void disconnect(std::int32_t record);

    // Undo and redo of the filters and of the mending, within the budget of
    // `history` (0 by default: nothing is kept). Open, vectorize and join
    // start a new history. False when there was nothing to undo or redo.
    bool undo();
    bool redo();
    EditHistory history;

private:
    Session& session_;
    CommandState& state_;
    CommandHost& host_;
    // PNG of the raster as the last vectorize found it; dropped by open.
    std::optional<std::string> tracedRaster_;
};

}  // namespace mz
