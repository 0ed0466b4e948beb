/*
 * Turns the argument list into a filled Request, or into an exit status when the run ends here.
 * Values take two steps: CLI11 parses the words into strings and flags, then a list of checks
 * converts the strings and tests how options depend on one another. The checks hold references
 * into the Request, the option texts and the CLI11 app, so those must stay alive until the last
 * check has run. A bad value surfaces as an exception that ParseArguments prints on the error
 * stream and turns into status 2.
 */
#include "cli/arguments.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <functional>
#include <iostream>

#include "cli/batch.h"
#include "ink/working_scale.h"
#include "io/export.h"
#include "io/file_names.h"
#include "session/console.h"

namespace mz::cli {

namespace {

// --threshold: a whole number 0..255.
int ParseThreshold(const std::string& text) {
    // stol stops at the first character it cannot use and stores how many it consumed, so
    // comparing `used` with the length finds trailing text: "12x" gives 2 against 3 and is
    // refused.
    std::size_t used = 0;
    long value = -1;
    try {
        value = std::stol(text, &used);
    } catch (const std::exception&) {
        // stol throws both for text without digits and for a number too large for long. Zero never
        // equals the length of non-empty text, so both end in the "not a number" message.
        used = 0;
    }
    // stol skips leading blanks and counts them in `used`, so " 12" would pass the length test;
    // the isspace test refuses it. The empty test comes first because text[0] is read after it,
    // and the cast is needed because isspace is undefined for negative char values.
    if (text.empty() || used != text.size() || std::isspace(static_cast<unsigned char>(text[0])) != 0)
        throw UsageError{"--threshold: '" + text + "' is not a number (give a whole number 0..255)"};
    // A minus sign parses, so "-5" gets this message about the range rather than the one about not
    // being a number.
    if (value < 0 || value > 255) throw UsageError{"--threshold: " + text + " is outside 0..255"};
    return static_cast<int>(value);
}

// --ink-colour: #rrggbb[,#rrggbb...].
std::vector<Rgb> ParseInkColours(const std::string& text) {
    // Splits at the commas and returns after the last piece, so the result has at least one
    // colour. "#9e5c29,#000000" gives two pieces, with `start` moving from 0 to 8. A trailing
    // comma leaves an empty last piece, which goes through ParseColour like the others.
    std::vector<Rgb> inks;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string word = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::optional<Rgb> colour = ParseColour(word);
        if (!colour) throw UsageError{"--ink-colour: '" + word + "' is not a colour (give #rrggbb, e.g. #9e5c29)"};
        inks.push_back(*colour);
        if (comma == std::string::npos) return inks;
        start = comma + 1;
    }
}

// --scale: a whole number 1..kMaxScale, or auto (0).
int ParseScale(const std::string& text) {
    if (text == "auto") return 0;
    // Exactly one digit is accepted, so "04" and "+2" are refused. The comparison and the
    // subtraction work on a single character, which holds only while kMaxScale is at most 9.
    if (text.size() == 1 && text[0] >= '1' && text[0] <= '0' + kMaxScale) return text[0] - '0';
    throw UsageError{"--scale: '" + text + "' is not 1.." + std::to_string(kMaxScale) + " or auto"};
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
    // The same whole-text test as in ParseThreshold. stod also accepts "inf" and "nan", which
    // isfinite refuses; a value too large for double throws above and ends here as well.
    if (text.empty() || used != text.size() || std::isspace(static_cast<unsigned char>(text[0])) != 0 ||
        !std::isfinite(value))
        throw UsageError{std::string(option) + ": '" + text + "' is not a number"};
    // Zero passes. An option that needs more than zero, such as --cell, has to test for that
    // itself.
    if (value < 0) throw UsageError{std::string(option) + ": " + text + " is negative"};
    return value;
}

// --format: the format of an export to standard output.
std::optional<ExportFormat> StreamFormat(const std::string& name) { return ExportFormatOf("-." + Lowered(name)); }

// Reads the mapExport pointer, so it may only be called once ParseArguments has set it, which is
// just before the checks run.
void NeedMapExports(const Request& request) {
    if (request.options.mapExport == nullptr)
        throw UsageError{
            "--format, --simplify, --min-length, --layer-prefix, --append and --to-srs need GDAL, and its module "
            "mezorin-cli-gdal.so is not beside mezorin-cli"};
}

// For a file name beginning with "-" that was taken for an option: how to
// give it.
std::optional<std::string> DashNameHint(const std::vector<std::string>& words) {
    // Starts at 1 because a name counts only when the word before it is a command that takes a
    // path. The length test leaves a lone "-" alone, since that stands for standard output. For
    // "export -map.svg" the hint suggests './-map.svg'.
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& name = words[i];
        const CommandInfo* command = FindCommand(words[i - 1]);
        if (name.size() > 1 && name[0] == '-' && command != nullptr && command->takesPath())
            return "a file name that begins with '-' is taken for an option; write './" + name +
                   "', or put the commands after '--'";
    }
    return std::nullopt;
}

// The options as given, and the checks that turn them into the request.
struct Declared {
    // A deque, because adding at its end leaves references to the earlier strings valid. CLI11 and
    // the checks keep such references while more options are declared; a vector would move the
    // strings when it grows.
    std::deque<std::string> texts;              // the values of the options checked below
    std::vector<std::function<void()>> checks;  // in the order of the options; throw UsageError or MezorinError
    CLI::Option* batch = nullptr;
};

// Every option of mezorin-cli, in the order --help lists them. An option is
// one statement: its names, its help, where its value goes, and (for those
// whose value needs more than CLI11 checks) its check, run after the whole
// command line is read, in this order.
void DeclareOptions(CLI::App& app, Request& request, Declared& declared) {
    // The value of an option checked later, as given.
    auto text = [&]() -> std::string& { return declared.texts.emplace_back(); };
    // Runs `check` with the option's text when the option was given.
    auto check = [&](CLI::Option* option, std::string& value, std::function<void(const std::string&)> apply) {
        // The value is captured by reference because it is still empty now; CLI11 fills it during
        // the parse. The option pointer belongs to the app, so the app must outlive the checks.
        declared.checks.push_back([option, &value, apply] {
            // An option that was not given leaves the request's default untouched, and its empty
            // text is never parsed.
            if (option->count() > 0) apply(value);
        });
    };
    RunOptions& run = request.options;

    app.add_flag("--no-progress", request.noProgress, "Never draw a progress bar");

    std::string& threshold = text();
    check(app.add_option("--threshold", threshold,
                         "Luminance below which an image pixel is stroke (default: Otsu's threshold of the image)")
              ->type_name("0..255"),
          threshold, [&](const std::string& t) { request.image.threshold = ParseThreshold(t); });

    // The pointer is kept so that --ink-colour can exclude this flag. CLI11 reports such a
    // conflict as a parse error, before the checks run.
    CLI::Option* invert =
        app.add_flag("--invert", request.image.invert,
                     "Light strokes on a dark ground: an image pixel is stroke when its luminance is at or above the "
                     "threshold");

    std::string& inks = text();
    check(app.add_option("--ink-colour", inks,
                         "Stroke is what belongs to these colours (#rrggbb, several separated by commas) rather than "
                         "to the sheet's other colours, edge pixels that are half ink or more included; see --colours")
              ->type_name("COLOUR[,COLOUR...]")
              ->excludes("--threshold")
              ->excludes(invert),
          inks, [&](const std::string& t) {
              if (!HaveGdal()) throw UsageError{"--ink-colour needs GDAL, and this mezorin-cli was built without it"};
              request.image.inks = ParseInkColours(t);
          });

    std::string& scale = text();
    check(app.add_option("--scale", scale,
                         "Trace images at N times their resolution (their levels resampled before the threshold), or "
                         "auto: at the scale that makes strokes thinner than 4 pixels about 5 wide (the default of "
                         "the whole job; else 1); a selection file only with a number, each pixel made N x N")
              ->type_name("N|auto"),
          scale, [&](const std::string& t) {
              // Records that the user chose a scale, even if it was "auto", which ParseScale
              // returns as 0. A selection file cannot use 0, so it gets max(1, 0) = 1 and keeps
              // its size; "3" gives 3 for both.
              request.scaleGiven = true;
              request.image.scale = ParseScale(t);
              run.selectionScale = std::max(1, request.image.scale);
          });

    // The name goes straight into the request, as it needs no conversion; the check only tests
    // that it stands alone.
    check(app.add_option("--colours", request.coloursOf,
                         "List the colour classes of the image IN (colour and share of the sheet) and exit; with "
                         "--json as JSON")
              ->type_name("IN"),
          request.coloursOf, [&](const std::string&) {
              // By now the words after "--" have been added to request.words as well, unless this
              // is a batch, where they are files.
              if (!request.words.empty())
                  throw UsageError{"--colours IN lists the colours of IN and takes no commands"};
          });

    std::string& world = text();
    // The file is loaded during the checks, so a UsageError or MezorinError from it ends the run
    // with status 2 before any command starts.
    check(app.add_option("--world", world,
                         "Georeference every opened raster by this world file (.tfw, .pgw, .jgw, .wld), in place of "
                         "its own")
              ->type_name("FILE"),
          world, [&](const std::string& t) { run.geoTransform = LoadWorldFile(t); });

    std::string& srs = text();
    check(app.add_option("--srs", srs,
                         "The coordinate system of every opened raster, in place of its own: an EPSG code such as "
                         "EPSG:3857, WKT or a PROJ string")
              ->type_name("DEF"),
          srs, [&](const std::string& t) { run.srsWkt = LoadCoordinateSystem(t); });

    check(app.add_option("--format", run.mapExportOptions.format,
                         "Write map exports in this GDAL/OGR vector format (e.g. GPKG, \"ESRI Shapefile\", GeoJSON, "
                         "FlatGeobuf, GML, KML, DXF, CSV), whatever the name's extension (.svg excepted); svg writes "
                         "the program's own SVG; for 'export -' (standard output): svg, dxf or geojson")
              ->type_name("NAME"),
          run.mapExportOptions.format, [&](const std::string& name) {
              // svg, dxf and geojson are also the formats of 'export -', which the
              // program writes itself.
              run.streamFormat = StreamFormat(name);
              // Returning here lets svg, dxf and geojson work without the GDAL module. Other names
              // need the module, which then says whether it knows the format.
              if (run.streamFormat) return;
              NeedMapExports(request);
              if (const auto why = run.mapExport->whyUnknownFormat(name)) throw UsageError{"--format: " + *why};
          });

    std::string& simplify = text();
    check(app.add_option("--simplify", simplify,
                         "Simplify the lines and merged lines of map exports, no vertex moving more than T (map "
                         "units; pixels without georeferencing), keeping their topology")
              ->type_name("T"),
          simplify, [&](const std::string& t) {
              // The module is asked for before the value is parsed, so without it the user hears
              // about the module even when the number is malformed too.
              NeedMapExports(request);
              run.mapExportOptions.simplify = ParseDistance("--simplify", t);
          });

    std::string& minLength = text();
    check(app.add_option("--min-length", minLength,
                         "Leave out of map exports the lines shorter than L (map units; pixels without "
                         "georeferencing) that are not part of a longer merged line")
              ->type_name("L"),
          minLength, [&](const std::string& t) {
              NeedMapExports(request);
              run.mapExportOptions.minLength = ParseDistance("--min-length", t);
          });

    std::string& prefix = text();
    check(app.add_option("--layer-prefix", prefix,
                         "Name the layers of map exports P_lines, P_connections, ... (and their files, in the formats "
                         "of one layer a file)")
              ->type_name("P"),
          prefix, [&](const std::string& p) {
              NeedMapExports(request);
              run.mapExportOptions.layerPrefix = p;
          });

    std::string& append = text();
    // A flag carries no text, so the callback puts a word in the string that check() expects. What
    // decides is the option's count; the check ignores the word and sets the real option only
    // after the module test.
    CLI::Option* appendFlag = app.add_flag_function(
        "--append", [&append](std::int64_t) { append = "yes"; },
        "Add the features of map exports to the layers of the same names an existing file holds, in place of "
        "replacing them");
    check(appendFlag, append, [&](const std::string&) {
        NeedMapExports(request);
        run.mapExportOptions.append = true;
    });

    std::string& toSrs = text();
    check(app.add_option("--to-srs", toSrs,
                         "Reproject map exports into this coordinate system (an EPSG code, WKT or a PROJ string)")
              ->type_name("DEF"),
          toSrs, [&](const std::string& t) {
              NeedMapExports(request);
              run.mapExportOptions.toSrsWkt = LoadCoordinateSystem(t);
          });

    app.add_flag("--map", request.mapProfiles,
                 "The points of 'elevate', 'heights' and --known are map coordinates (of the raster's "
                 "georeference) rather than pixels");
    // The interval stays text in the request. The check below calls ParseContourInterval only for
    // the error it may throw and drops the result.
    CLI::Option* interval =
        app.add_option("--contour-interval", request.contourInterval,
                       "The whole job gives the merged lines heights (after join): contours every STEP, the heights "
                       "following from the --known points")
            ->type_name("STEP");
    // An option that fills a vector would otherwise go on taking the words after it: in "--known
    // 10,20=300 open a.bis" the word "open" would be read as another point. With extra arguments
    // off, each --known takes one value and is repeated for more.
    CLI::Option* known = app.add_option("--known", request.knownPoints,
                                        "A point of known height on or next to a contour, in pixels of the image (map "
                                        "coordinates with --map); give it again for more points")
                             ->type_name("X,Y=H")
                             ->allow_extra_args(false);
    check(interval, request.contourInterval, [known](const std::string& t) {
        ParseContourInterval(t, "--contour-interval");
        if (known->count() == 0)
            throw UsageError{"--contour-interval and --known go together: the interval and at least one known height"};
    });
    // Added to the list directly because check() handles a single string and this option holds
    // several. Together with the check before it, this makes the two options both present or both
    // absent. A malformed point is reported before an absent interval.
    declared.checks.push_back([&request, known, interval] {
        for (const std::string& k : request.knownPoints) ParseKnownPoint(k, "--known");
        if (known->count() > 0 && interval->count() == 0)
            throw UsageError{"--contour-interval and --known go together: the interval and at least one known height"};
    });
    CLI::Option* dem = app.add_option("--dem", request.demPath,
                                      "The whole job also writes the terrain model interpolated between the contours "
                                      "as a GeoTIFF (needs --contour-interval and --known)")
                           ->type_name("OUT.tif");
    // Testing the interval alone is enough: the checks run in order, and the earlier ones have
    // already refused an interval without known points.
    check(dem, request.demPath, [&run, interval](const std::string&) {
        if (interval->count() == 0)
            throw UsageError{"--dem needs the contours' heights: give --contour-interval and --known too"};
        if (run.terrainExport == nullptr)
            throw UsageError{"--dem needs GDAL, and this mezorin-cli was built without it"};
    });
    std::string& cell = text();
    check(app.add_option("--cell", cell,
                         "Cell size of the terrain model in map units (pixels without georeferencing); default: the "
                         "image's own grid")
              ->type_name("SIZE"),
          cell, [&](const std::string& t) {
              run.demCell = ParseDistance("--cell", t);
              // ParseDistance lets 0 through, but a cell needs a size, so zero is refused here.
              if (!(run.demCell > 0)) throw UsageError{"--cell: the cell size must be above 0"};
          });
    CLI::Option* verbose =
        app.add_flag("-v,--verbose", request.verbose,
                     "Also print the image library's warnings and the time of each command (on standard error)");
    app.add_flag("-q,--quiet", request.quiet,
                 "Print nothing but errors: no progress bar, no \"Hotovo\" or \"Počet chyb N\", no line per file "
                 "of a batch")
        ->excludes(verbose);
    app.add_flag("--json", request.json,
                 "Print one JSON object per file on standard output (lines, connections, unjoined ends, seconds, "
                 "files written), one a line, and nothing else there");
    app.add_flag("--svg-raster", run.svgRaster,
                 "Put the raster that vectorize traced under the lines of an SVG export");
    // Kept in Declared because ParseArguments uses its count to decide whether the words after
    // "--" are files or commands.
    declared.batch =
        app.add_option("--batch", request.batchDir, "Run the commands over every FILE after '--', writing into OUTDIR")
            ->type_name("OUTDIR");
    // The range applies to a given value only; without the option, jobs keeps its 0 for all cores.
    // The empty description keeps the range's own text out of --help.
    app.add_option("--jobs", request.jobs, "Files processed at once in a batch (default: all cores)")
        ->check(CLI::Range(1, 4096).description(""))
        ->type_name("N")
        ->needs(declared.batch);
    // The exception ends the parse at once and carries the text that ParseArguments prints before
    // returning 0.
    app.add_flag_callback(
        "--version", [&] { throw CLI::CallForVersion(std::string(kProgram) + " 0.1.0", 0); },
        "Print the version and exit");
}

}  // namespace

// The choice follows whether the map export module is there. GeoJSON is the fallback because the
// program writes it itself.
std::string DefaultOutputExtension() { return MapExports() != nullptr ? ".gpkg" : ".geojson"; }

// Works in three stages: split at "--", parse, then run the checks. `args` must not include the
// program's name, which would be taken for a command word. After a status is returned the request
// may be only partly filled and should not be used.
std::optional<int> ParseArguments(const std::vector<std::string>& args, Request& request, std::ostream& out,
                                  std::ostream& err) {
    CLI::App app{
        "Mezorin: turns the ink strokes of a one-bit raster or a scanned image into vector polylines, joins "
        "the pieces that belong together, and saves or exports the result.\n"
        "The whole job: mezorin-cli [OPTIONS] IN [OUT]\n"
        "One file:      mezorin-cli [OPTIONS] COMMAND...\n"
        "A batch:       mezorin-cli --batch OUTDIR [--jobs N] [OPTIONS] COMMAND... -- FILE...",
        kProgram};
    app.footer(HelpFooter());
    // Must live through both the parse, which writes into its texts, and the checks, which read
    // them.
    Declared declared;
    DeclareOptions(app, request, declared);
    app.add_option("commands", request.words, "Commands and their file names (see below)");
    app.allow_extras(false);

    // Everything after the first "--" is a batch's list of files; without
    // --batch it stays a list of command words, as "--" has always meant.
    const auto separator = std::find(args.begin(), args.end(), std::string("--"));
    std::vector<std::string> head(args.begin(), separator);
    // The "--" itself is dropped. The condition keeps the iterator from stepping past the end when
    // there is none. "--batch out vectorize -- a.tif" gives a head of three words and a tail of
    // one; a second "--" would stay in the tail as an ordinary word.
    const std::vector<std::string> tail(separator == args.end() ? separator : separator + 1, args.end());
    // CLI11's parse for a vector takes the arguments from the back, so they have to be handed over
    // in reverse order.
    std::vector<std::string> reversed(head.rbegin(), head.rend());
    try {
        // Help and version are caught before ParseError because CLI11 derives both from it; in the
        // other order they would be printed as errors with status 2.
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        err << kProgram << ": " << e.what() << " (see --help)\n";
        // Only the head is searched, since words after "--" are never read as options.
        if (const auto hint = DashNameHint(head)) err << kProgram << ": " << *hint << "\n";
        return 2;
    }
    request.batch = declared.batch->count() > 0;
    if (request.batch)
        request.files = tail;
    else
        request.words.insert(request.words.end(), tail.begin(), tail.end());
    try {
        // Both pointers must be set before the loop below, because the checks of --format, --dem
        // and the map export options test them for null.
        request.options.mapExport = MapExports();
        request.options.terrainExport = TerrainExports();
        // The first check that throws ends the loop, so one problem is reported per run, in the
        // order the options were declared.
        for (const auto& check : declared.checks) check();
    } catch (const UsageError& e) {
        err << kProgram << ": " << e.text << "\n";
        return 2;
    } catch (const MezorinError& e) {
        err << kProgram << ": " << e.what() << "\n";
        return 2;
    }
    // Nothing returned means the request is complete and the caller carries on with the run.
    return std::nullopt;
}

}  // namespace mz::cli
