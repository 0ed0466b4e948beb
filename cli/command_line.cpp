#include "cli/command_line.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include "cli/batch.h"
#include "cli/images.h"
#include "cli/qt_support.h"
#include "cli/summary.h"
#include "io/export.h"
#include "io/file_util.h"
#include "session/console.h"
#include "session/terminal_progress.h"

namespace mz {

using cli::kProgram;
using cli::UsageError;

namespace {

constexpr char kHelpFooter[] = R"(The whole job: mezorin-cli IN [OUT] (IN is an existing file, or "-" for
standard input, and no command words follow) runs open IN, vectorize, join and
then save OUT when OUT ends in .car, export OUT otherwise. Without OUT it
writes IN's name with @EXT@ in the current folder (as the desktop program
without a display writes NAME.car), and says "wrote OUT" when it is done.

Commands (run in the order given, on one session, as in one window session):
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
  export OUT.EXT      write the lines (and, after join, the connections, merged
                     lines and unjoined ends) for drawing, CAD and GIS programs;
                     the extension picks the format: .svg, .gpkg, .shp,
                     .geojson, .fgb, .gml, .kml, .dxf, .csv, .sqlite, .ods,
                     .xlsx, .tab, .geojsonl (--format NAME: GDAL's name of one)
  elevate X0,Y0 X1,Y1 START STEP
                     contour heights (after join): the merged lines the profile
                     from X0,Y0 to X1,Y1 crosses get START, START+STEP, ... in
                     the order it meets them; points in pixels (x right, y
                     down) or, with --map, in map coordinates; a merged line
                     crossed twice, or given another height than by an earlier
                     profile, is reported by its lines (the later profile
                     wins); open, vectorize and join drop the heights
  render OUT.png     write the whole view as the window draws it: the raster,
                     the lines in red with their numbers, the connections in aqua
  save-raster OUT.bis
                     write the current raster as a selection file, under the
                     name exactly as given (no extension is added; .bis is
                     what open recognises without looking inside)

Standard output: "-" in place of the name of export (with --format svg, dxf
or geojson: SVG in pixel coordinates; DXF and GeoJSON as their map export
files, GeoJSON as one FeatureCollection whose features' "layer" names their
layer; other map formats go to files), render (PNG) or save-raster writes that
one file to standard output, and the messages go to standard error so that
they do not mix with it. A reader that stops early (| head) ends it quietly.
save writes two files and refuses "-"; so does a second command writing "-".

Output files: each one is complete or not written at all (a temporary file
beside it, renamed into place); save replaces OUT.car and OUT.kon together. An
existing file keeps its mode, owner and group; a link is followed; a device or
FIFO is written straight into; a folder, or a file you may not write, is
refused. An output that is the same file as an input opened before it is
refused before anything runs. Write a file name beginning with '-' as
./-name, or put the commands after '--'.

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
        the raster that vectorize traced under them; pixel coordinates: x to the
        right, y downward, (0, 0) the top-left pixel's centre

Map exports (written by GDAL/OGR): .gpkg GeoPackage, .shp Shapefile, .geojson
GeoJSON, .fgb FlatGeobuf, .gml GML, .kml KML, .dxf DXF, .csv CSV and .ods/.xlsx
spreadsheets (the geometry as WKT text), .sqlite SQLite, .tab/.mif MapInfo,
.geojsonl GeoJSON lines, or --format NAME for one of them; a format that would
write no file, a folder or another name is refused before anything runs. Four
layers:
  lines          one per traced line: line, vertices, length, start_state and
                 end_state (free, edge, joined), start_angle_gon, end_angle_gon,
                 start_to_line, start_to_end, end_to_line, end_to_end (the line
                 and end it is joined to),
                 merged (its merged line), elevation
  connections    one per pair of joined ends: from_line, from_end, to_line,
                 to_end, distance (the join's score), length
  merged         the lines chained through their connections: merged, members
                 ("3,7r,12": line numbers in walking order, r walked backwards),
                 member_count, vertices, length, closed, joins, longest_join,
                 largest_turn_gon (the sharpest turn at a join), elevation
  unjoined_ends  a point for every end the join left without a partner (those
                 that "Počet chyb N" counts): line, end (start, end), angle_gon
GeoPackage, GML and KML hold the four layers in one file; the formats with one
layer per file (Shapefile, GeoJSON, FlatGeobuf, ...) write NAME_lines.EXT,
NAME_connections.EXT, NAME_merged.EXT and NAME_unjoined_ends.EXT beside OUT,
EXT the format's own when OUT's is not (Shapefile field names are cut to 10
characters; a members list longer than 254 characters goes on in members_2,
...). --layer-prefix P names the layers P_lines, ... An existing GeoPackage,
SQLite, ODS or XLSX file keeps its other layers: only the layers of the same
names that a map export wrote are replaced (with --append: added to; a layer
of that name Mezorin did not write refuses the export). DXF draws the four as
drawing layers of one file, with each line's number as a text on layer
line_numbers and the heights as the polylines' elevation, $INSUNITS from the
coordinate system. After elevate the lines and merged lines with a height are
3D (LineString Z); those without stay 2D (a Shapefile or FlatGeobuf layer
with both is 2D, the heights in elevation). Every file
appears complete or not at all (written in a temporary folder beside OUT and
renamed into place).
Map coordinates: every vertex is moved by (+2, +2) to the centre of its 5 x 5
tracking window (the .car and .kon files keep the window's top-left corner),
then to the centre of that pixel (+0.5) and through the raster's
georeference, in its coordinate system, which every layer carries. Without
georeferencing x is the column and y minus the row, at pixel corners, so the
lines lie on the image as GIS programs show it (GeoPackage: "Undefined
Cartesian SRS"); GeoJSON and KML, longitude and latitude on WGS 84 (RFC 7946),
are refused there: give --world and --srs, or use GeoPackage. --srs needs a
georeference to go with (the raster's own or --world). --to-srs DEF
reprojects the map exports.
--simplify T drops vertices (no line moving more than T; a line keeps more
where a shortcut would cross, touch or pass another line);
--min-length L leaves out lines shorter than L unless their merged line is
longer, with their connections and unjoined ends. .car and .kon files are never
affected; given with no map export to apply to, they are refused.

What is printed: the messages "Hotovo" and "Počet chyb N" on standard output,
errors on standard error, a progress bar on standard error when it is a
terminal (--no-progress: never). -q/--quiet leaves only the errors; -v/--verbose
adds the image library's warnings and, after each command, its time
("mezorin-cli: vectorize: 0.412 s") on standard error (in a batch the warnings
only; the line of each FILE has its time). --json prints instead one JSON object
per file on standard output, one a line (JSON Lines): "file", "ok", "lines",
"connections", "unjoined_ends" (the N of "Počet chyb N"; null for a command that
did not run), "seconds", "written" (the files written) and, for a file that
failed, "error"; in a single run a file is each open with the commands after
it, in a batch each FILE.

Exit status: 0 success; 1 a command failed (its message is printed and the run
stops; files written by earlier commands stay; in a batch: any FILE failed);
2 a usage error, or an output that cannot be written (a folder that is not
there or not writable, a map format that cannot write it), found before
anything runs. A standard output closed early (| head) does not stop the
commands; it is reported once at the end and does not change the status.

Examples:
  mezorin-cli scan.png
  mezorin-cli -q map.bis map.car
  mezorin-cli open map.bis repair thin-auto vectorize join save map.car
  mezorin-cli --format geojson --world scan.pgw --srs EPSG:5514 open scan.png vectorize join export - | jq .
  mezorin-cli --json scan.png scan.geojson
  mezorin-cli --threshold 140 open scan.png vectorize join export scan.svg
  mezorin-cli --invert --world scan.tfw --srs EPSG:5514 open scan.tif vectorize save scan.car
  curl -s https://example.org/scan.png | mezorin-cli open - vectorize save scan.car
  mezorin-cli open a.bis vectorize save a.car open b.bis vectorize save b.car
  mezorin-cli open map.tif vectorize join export map.gpkg
  mezorin-cli --simplify 20 --min-length 500 open map.tif vectorize join export map.shp
  mezorin-cli open contours.png vectorize join elevate 10,400 600,20 100 10 export contours.gpkg
  mezorin-cli --batch out --jobs 4 vectorize join save {name}.car export {name}.geojson -- scans/*.png)";

bool HasExtension(const std::string& path, const char* ext) {
    std::string e = std::filesystem::path(path).extension().string();
    for (char& ch : e) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return e == ext;
}

// For a file name beginning with "-" that was taken for an option: how to
// give it.
std::optional<std::string> DashNameHint(const std::vector<std::string>& words) {
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& name = words[i];
        const CommandInfo* command = FindCommand(words[i - 1]);
        if (name.size() > 1 && name[0] == '-' && command != nullptr && command->takesPath())
            return "a file name that begins with '-' is taken for an option; write './" + name +
                   "', or put the commands after '--'";
    }
    return std::nullopt;
}

// Whether `export` writes a file of this name.
bool Exportable(const std::string& path, const RunOptions& options) {
    if (ExportFormatOf(path) || options.streamFormat == ExportFormat::Svg) return true;
    return options.mapExport != nullptr && options.mapExport->handles(path, options.mapExportOptions.format);
}

// The command words and their file names or profiles, checked one by one.
// `mapProfiles`: the profiles of elevate are in map coordinates (--map).
std::vector<CommandStep> ParseSteps(const std::vector<std::string>& words, const RunOptions& options,
                                    bool mapProfiles) {
    std::vector<CommandStep> steps;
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
        const bool toStdout = step.path == kStandardOutput && step.command != Command::Open;
        if (step.command == Command::Export && !toStdout && !Exportable(step.path, options))
            throw UsageError{options.mapExport != nullptr
                                 ? "'export' needs a name ending in .svg, .gpkg, .shp, .geojson, .fgb, .gml, .kml, "
                                   ".dxf, .csv, .sqlite, .ods, .xlsx, .tab or .geojsonl (or --format NAME), not '" +
                                       step.path + "'"
                                 : "'export' needs a name ending in .svg, .dxf or .geojson, not '" + step.path + "'"};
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

// --simplify, --min-length: a distance, 0 or more.
double ParseDistance(const char* option, const std::string& text) {
    std::size_t used = 0;
    double value = -1;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (text.empty() || used != text.size() || std::isspace(static_cast<unsigned char>(text[0])) != 0 ||
        !std::isfinite(value))
        throw UsageError{std::string(option) + ": '" + text + "' is not a number"};
    if (value < 0) throw UsageError{std::string(option) + ": " + text + " is negative"};
    return value;
}

// The image library's warnings with --verbose, one whole line at a time
// (batch workers share it), after clearing the progress bar if there is one.
class ErrorStreamNotes : public MessageSink {
public:
    explicit ErrorStreamNotes(std::ostream& err) : err_(err) {}
    void showMessage(const std::string& text) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (bar != nullptr) bar->finish();
        err_ << kProgram << ": " << text << std::endl;
    }

    TerminalProgress* bar = nullptr;

private:
    std::mutex mutex_;
    std::ostream& err_;
};

// A word that stands for an input file rather than a command: "-" or an
// existing file that is not a folder.
bool NamesInput(const std::string& word) {
    if (word == "-") return true;  // standard input
    std::error_code ec;
    const auto status = std::filesystem::status(word, ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

// What the whole job writes without OUT: GeoPackage where export writes it.
std::string DefaultOutputExtension() { return cli::MapExports() != nullptr ? ".gpkg" : ".geojson"; }

// --format: the format of an export to standard output.
std::optional<ExportFormat> StreamFormat(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ExportFormatOf("-." + name);
}

// What the arguments ask for.
struct Request {
    std::vector<std::string> words;  // the commands and their file names
    std::vector<std::string> files;  // the inputs of a batch (after "--")
    bool noProgress = false;
    std::string threshold;      // as given; checked into image.threshold
    std::string worldFile;      // --world: read into options.geoTransform
    std::string srsDefinition;  // --srs: read into options.srsWkt
    std::string simplify;       // --simplify, --min-length: read into options.mapExportOptions
    std::string minLength;
    std::string toSrs;  // --to-srs: read into options.mapExportOptions.toSrsWkt
    bool mapProfiles = false;  // --map
    bool verbose = false;      // the image library's warnings and the commands' times on standard error
    bool quiet = false;        // errors only
    bool json = false;         // one summary per file on standard output, nothing else there
    bool wholeJob = false;     // IN [OUT] without command words
    cli::ImageOptions image;
    RunOptions options;
    bool batch = false;
    std::string batchDir;
    unsigned jobs = 0;  // 0: all cores
};

// Reads the options and words into `request`. Returns the exit status when the
// run ends here (help, version, a malformed option), nothing otherwise.
std::optional<int> ParseArguments(const std::vector<std::string>& args, Request& request, std::ostream& out,
                                  std::ostream& err) {
    CLI::App app{
        "Mezorin: turns the ink strokes of a one-bit raster or a scanned image into vector polylines, joins "
        "the pieces that belong together, and saves or exports the result.\n"
        "The whole job: mezorin-cli [OPTIONS] IN [OUT]\n"
        "One file:      mezorin-cli [OPTIONS] COMMAND...\n"
        "A batch:       mezorin-cli --batch OUTDIR [--jobs N] [OPTIONS] COMMAND... -- FILE...",
        kProgram};
    std::string footer = kHelpFooter;
    footer.replace(footer.find("@EXT@"), 5, DefaultOutputExtension());
    app.footer(footer);
    app.add_flag("--no-progress", request.noProgress, "Never draw a progress bar");
    CLI::Option* thresholdOption =
        app.add_option("--threshold", request.threshold,
                       "Luminance below which an image pixel is stroke (default: Otsu's threshold of the image)")
            ->type_name("0..255");
    app.add_flag("--invert", request.image.invert,
                 "Light strokes on a dark ground: an image pixel is stroke when its luminance is at or above the "
                 "threshold");
    CLI::Option* worldOption =
        app.add_option("--world", request.worldFile,
                       "Georeference every opened raster by this world file (.tfw, .pgw, .jgw, .wld), in place of "
                       "its own")
            ->type_name("FILE");
    CLI::Option* srsOption =
        app.add_option("--srs", request.srsDefinition,
                       "The coordinate system of every opened raster, in place of its own: an EPSG code such as "
                       "EPSG:3857, WKT or a PROJ string")
            ->type_name("DEF");
    CLI::Option* formatOption =
        app.add_option("--format", request.options.mapExportOptions.format,
                       "Write map exports in this GDAL/OGR vector format (e.g. GPKG, \"ESRI Shapefile\", GeoJSON, "
                       "FlatGeobuf, GML, KML, DXF, CSV), whatever the name's extension (.svg excepted); svg writes the "
                       "program's own SVG; for 'export -' (standard output): svg, dxf or geojson")
            ->type_name("NAME");
    CLI::Option* simplifyOption =
        app.add_option("--simplify", request.simplify,
                       "Simplify the lines and merged lines of map exports, no vertex moving more than T (map "
                       "units; pixels without georeferencing), keeping their topology")
            ->type_name("T");
    CLI::Option* minLengthOption =
        app.add_option("--min-length", request.minLength,
                       "Leave out of map exports the lines shorter than L (map units; pixels without "
                       "georeferencing) that are not part of a longer merged line")
            ->type_name("L");
    CLI::Option* prefixOption =
        app.add_option("--layer-prefix", request.options.mapExportOptions.layerPrefix,
                       "Name the layers of map exports P_lines, P_connections, ... (and their files, in the formats "
                       "of one layer a file)")
            ->type_name("P");
    CLI::Option* appendOption =
        app.add_flag("--append", request.options.mapExportOptions.append,
                     "Add the features of map exports to the layers of the same names an existing file holds, "
                     "in place of replacing them");
    CLI::Option* toSrsOption =
        app.add_option("--to-srs", request.toSrs,
                       "Reproject map exports into this coordinate system (an EPSG code, WKT or a PROJ string)")
            ->type_name("DEF");
    app.add_flag("--map", request.mapProfiles,
                 "The points of 'elevate' are map coordinates (of the raster's georeference) rather than pixels");
    CLI::Option* verboseOption =
        app.add_flag("-v,--verbose", request.verbose,
                     "Also print the image library's warnings and the time of each command (on standard error)");
    app.add_flag("-q,--quiet", request.quiet,
                 "Print nothing but errors: no progress bar, no \"Hotovo\" or \"Počet chyb N\", no line per file "
                 "of a batch")
        ->excludes(verboseOption);
    app.add_flag("--json", request.json,
                 "Print one JSON object per file on standard output (lines, connections, unjoined ends, seconds, "
                 "files written), one a line, and nothing else there");
    app.add_flag("--svg-raster", request.options.svgRaster,
                 "Put the raster that vectorize traced under the lines of an SVG export");
    CLI::Option* batchOption =
        app.add_option("--batch", request.batchDir, "Run the commands over every FILE after '--', writing into OUTDIR")
            ->type_name("OUTDIR");
    app.add_option("--jobs", request.jobs, "Files processed at once in a batch (default: all cores)")
        ->check(CLI::Range(1, 4096).description(""))
        ->type_name("N")
        ->needs(batchOption);
    app.add_flag_callback(
        "--version", [&] { throw CLI::CallForVersion(std::string(kProgram) + " 0.1.0", 0); },
        "Print the version and exit");
    app.add_option("commands", request.words, "Commands and their file names (see below)");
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
        if (const auto hint = DashNameHint(head)) err << kProgram << ": " << *hint << "\n";
        return 2;
    }
    request.batch = batchOption->count() > 0;
    if (request.batch)
        request.files = tail;
    else
        request.words.insert(request.words.end(), tail.begin(), tail.end());
    try {
        if (thresholdOption->count() > 0) request.image.threshold = ParseThreshold(request.threshold);
        if (worldOption->count() > 0) request.options.geoTransform = cli::LoadWorldFile(request.worldFile);
        if (srsOption->count() > 0) request.options.srsWkt = cli::LoadCoordinateSystem(request.srsDefinition);
        request.options.mapExport = cli::MapExports();
        const bool mapOptions = (formatOption->count() > 0 && !StreamFormat(request.options.mapExportOptions.format)) ||
                                simplifyOption->count() + minLengthOption->count() + prefixOption->count() +
                                        appendOption->count() + toSrsOption->count() >
                                    0;
        if (mapOptions && request.options.mapExport == nullptr)
            throw UsageError{
                "--format, --simplify, --min-length, --layer-prefix, --append and --to-srs need GDAL, and this "
                "mezorin-cli was built without it"};
        if (toSrsOption->count() > 0)
            request.options.mapExportOptions.toSrsWkt = cli::LoadCoordinateSystem(request.toSrs);
        if (formatOption->count() > 0) {
            // svg, dxf and geojson are also the formats of 'export -', which the
            // program writes itself.
            request.options.streamFormat = StreamFormat(request.options.mapExportOptions.format);
            if (!request.options.streamFormat)
                if (const auto why =
                        request.options.mapExport->whyUnknownFormat(request.options.mapExportOptions.format))
                    throw UsageError{"--format: " + *why};
        }
        if (simplifyOption->count() > 0)
            request.options.mapExportOptions.simplify = ParseDistance("--simplify", request.simplify);
        if (minLengthOption->count() > 0)
            request.options.mapExportOptions.minLength = ParseDistance("--min-length", request.minLength);
    } catch (const UsageError& e) {
        err << kProgram << ": " << e.text << "\n";
        return 2;
    } catch (const MezorinError& e) {
        err << kProgram << ": " << e.what() << "\n";
        return 2;
    }
    return std::nullopt;
}

// The checked commands, and for a batch one job per file. Throws UsageError.
struct Plan {
    std::vector<CommandStep> steps;
    std::vector<cli::BatchJob> jobs;
};

// IN [OUT] without command words: the commands of the whole job.
std::vector<std::string> WholeJobWords(const std::vector<std::string>& words, const RunOptions& options) {
    const std::string& input = words[0];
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
        output = std::filesystem::path(input).filename().replace_extension(DefaultOutputExtension()).string();
    }
    if (output.empty()) throw UsageError{"OUT is empty"};
    std::vector<std::string> result = {"open", input, "vectorize", "join"};
    if (HasExtension(output, ".car")) {
        result.insert(result.end(), {"save", output});
    } else {
        if (output != kStandardOutput && !Exportable(output, options))
            throw UsageError{"OUT must end in .car or in a format 'export' writes (see --help), not '" + output + "'"};
        result.insert(result.end(), {"export", output});
    }
    return result;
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
        ++writers;
    }
    if (writers > 1) throw UsageError{"only one command can write to standard output ('-')"};
    if (writers > 0 && request.json)
        throw UsageError{"--json prints to standard output, so no command can write there ('-') with it"};
}

// The map exports' options and formats, and the folders every output goes
// into, before anything runs.
void CheckMapExports(const std::vector<CommandStep>& steps, const Request& request) {
    const MapExportOptions& map = request.options.mapExportOptions;
    const bool anyMapExport = std::any_of(steps.begin(), steps.end(), [&](const CommandStep& step) {
        return WritesMapExport(step, request.options);
    });
    if (!anyMapExport) {
        const char* given = map.simplify > 0              ? "--simplify"
                            : map.minLength > 0           ? "--min-length"
                            : !map.layerPrefix.empty()    ? "--layer-prefix"
                            : map.append                  ? "--append"
                            : !map.toSrsWkt.empty()       ? "--to-srs"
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
        if (step.command == Command::Export && step.path != kStandardOutput &&
            WritesMapExport(step, request.options))
            if (auto why = request.options.mapExport->whyRefused(step.path, map))
                throw UsageError{"cannot export to '" + step.path + "': " + *why};
}

Plan CheckRequest(Request& request) {
    Plan plan;
    if (request.batch && request.batchDir.empty()) throw UsageError{"--batch needs an output folder"};
    if (!request.batch && !request.words.empty() && FindCommand(request.words[0]) == nullptr) {
        if (!NamesInput(request.words[0]))
            throw UsageError{"'" + request.words[0] + "' is neither a command nor an existing file (see --help)"};
        request.words = WholeJobWords(request.words, request.options);
        request.wholeJob = true;
    }
    plan.steps = ParseSteps(request.words, request.options, request.mapProfiles);
    if (plan.steps.empty())
        throw UsageError{
            request.batch ? "no commands given (e.g. 'vectorize save {name}.car'; see --help)"
                          : "no commands given (give IN [OUT] for the whole job, or start with 'open IN'; see --help)"};
    if (request.batch) {
        std::vector<CommandStep> withOpen{{Command::Open, "FILE"}};
        withOpen.insert(withOpen.end(), plan.steps.begin(), plan.steps.end());
        CheckOrder(withOpen, 0);
        plan.jobs = cli::PlanBatch(plan.steps, request.files, request.batchDir, request.options);
    } else {
        CheckOrder(plan.steps, 1);
        if (auto why = WhyOverwritesInput(plan.steps, request.options)) throw UsageError{*why};
    }
    CheckStandardOutput(plan.steps, request);
    CheckMapExports(plan.steps, request);
    for (const CommandStep& step : plan.steps) {
        if (step.command == Command::Render && !cli::HaveQt())
            throw UsageError{"'render' needs Qt, and this mezorin-cli was built without it"};
        if (step.command == Command::Export && ExportFormatOf(step.path) == ExportFormat::Svg &&
            request.options.svgRaster)
            request.options.keepTracedRaster = true;
    }
    if (request.options.svgRaster && !cli::HaveQt())
        throw UsageError{"--svg-raster needs Qt, and this mezorin-cli was built without it"};
    return plan;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Request request;
    if (const std::optional<int> status = ParseArguments(args, request, out, err)) {
        ReportLostOutput(out, err, kProgram);
        return *status;
    }

    Plan plan;
    try {
        plan = CheckRequest(request);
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
        const unsigned threads = request.jobs > 0 ? request.jobs : std::max(1u, std::thread::hardware_concurrency());
        const cli::BatchOutput output{request.quiet, request.json};
        const int status =
            cli::RunBatch(plan.jobs, request.image, request.options, request.batchDir, threads, output, out, err);
        ReportLostOutput(out, err, kProgram);
        return status;
    }

    const bool showProgress =
        !request.noProgress && !request.quiet && &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    TerminalProgress bar(stderr, showProgress);
    notes.bar = &bar;
    // With a command writing to standard output, the messages go to standard error.
    const bool outputIsStream = std::any_of(plan.steps.begin(), plan.steps.end(), [](const CommandStep& s) {
        return s.command != Command::Open && s.path == kStandardOutput;
    });
    std::ostream& messages = outputIsStream ? err : out;

    ConsoleOptions console;
    console.progress = &bar;
    console.showMessages = !request.quiet && !request.json;
    console.showTimes = request.verbose;
    std::optional<cli::FileSummary> file;  // --json: the file of the last open
    auto print = [&] {
        if (file) out << file->json() << std::endl;
        file.reset();
    };
    if (request.json) {
        console.ran = [&](const CommandStep& step, const Session& session, double seconds) {
            if (step.command == Command::Open) {
                print();
                file.emplace().file = step.path;
            }
            file->ran(step, session, seconds, request.options);
        };
        console.failed = [&](const CommandStep& step, const std::string& message) {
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
        for (std::size_t i = 1; i < written.size(); ++i)
            messages << (i + 1 == written.size() ? " and " : ", ") << written[i];
        messages << std::endl;
    }
    ReportLostOutput(out, err, kProgram);
    return status;
}

}  // namespace mz
