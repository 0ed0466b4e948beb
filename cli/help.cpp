// The text of --help below the options; its list of commands comes from the
// command table.
#include <sstream>
#include <string>
#include <string_view>

#include "cli/arguments.h"
#include "io/export_formats.h"
#include "session/commands.h"

namespace mz::cli {

namespace {

// HelpFooter looks for the mark @EXT@ in this text and puts the default extension in its place, so
// the mark has to stay, and just once: only the first is replaced, and without it
// std::string::replace throws std::out_of_range. The lines are broken by hand and not wrapped
// again after the replacement. The empty line at the end separates this paragraph from the heading
// of the commands.
constexpr char kWholeJob[] = R"(The whole job: mezorin-cli IN [OUT] (IN is an existing file, or "-" for
standard input, and no command words follow) runs open IN, vectorize,
complete, join (with --contour-interval STEP --known X,Y=H...: heights, and with --dem
OUT.tif: dem) and then save OUT when OUT ends in .car, export OUT otherwise.
Without OUT it writes IN's name with @EXT@ in the current folder (as the
desktop program without a display writes NAME.car), and says "wrote OUT" when
it is done.

)";

// Printed as it stands except for @MAPFORMATS@, so it must be changed by hand together with the
// behaviour it describes, such as the exit statuses, the fields of --json and where messages go
// when "-" is an output. The mark stands directly before the row of "lines" because its
// replacement ends with a line break, which leaves that row its two leading blanks. Being a raw
// string, the text ends at the first closing parenthesis followed directly by a double quote, so
// that pair cannot be used inside it.
constexpr char kAfterCommands[] = R"(Standard output: "-" in place of the name of export (with --format svg, dxf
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

Colour sheets: --ink-colour '#9e5c29' makes stroke what belongs to that colour
(or colours, separated by commas) rather than to the sheet's other colours,
found in the image (--colours IN lists them with their shares); edge pixels
that are half ink or more count as stroke.

Thin strokes: the whole job measures each image's stroke width and, below 4
pixels, traces it at 2 to 4 times its resolution (the image's levels resampled
before the threshold), saying so; --scale N|auto sets it for every image, and
command lists trace at the image's own resolution unless it is given. Map
exports and the points of elevate stay in the image's pixels and map
coordinates; .car and .kon files hold the working raster's pixels. A selection
file is scaled only by a number (each pixel made N x N).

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

@MAPFORMATS@  lines          one per traced line: line, vertices, length, start_state and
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
with both is 2D, the heights in elevation). Every file appears complete or not
at all: the format writes into memory and the files are committed together as
every output is (side files of an earlier export that this one does not write,
such as a stale .prj, are removed with them).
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
did not run), "ink_covered" and "traced_covered" (after complete: the share of
the ink's length, 0 to 1, that all lines and the traced lines alone cover),
"seconds", "written" (the files written) and, for a file that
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
  mezorin-cli --ink-colour '#9e5c29' topo.jpg topo.gpkg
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
  mezorin-cli --contour-interval 5 --known 1803,525=120 --known 669,631=170 --dem dem.tif topo.jpg topo.gpkg
  mezorin-cli --batch out --jobs 4 vectorize join save {name}.car export {name}.geojson -- scans/*.png)";

// Where the text of a command's help starts, and the width of the lines.
constexpr std::size_t kHelpIndent = 21;
// The wrapping below breaks a line before it reaches this many bytes, so wrapped lines have at
// most 79, except where a single word is too long. Bytes are counted, not characters: an accented
// letter takes two in UTF-8, so such a line breaks a little early.
constexpr std::size_t kHelpWidth = 80;

// `text` wrapped at word boundaries, its first line after `head` and the
// others indented to kHelpIndent.
std::string Wrapped(std::string head, std::string_view text) {
    std::string result;
    std::string line = std::move(head);
    // A head needs at least one blank before the help text. With 20 bytes it still fits, padded to
    // 21; with 21 or more it gets a line to itself and the text starts on the next.
    if (line.size() + 1 > kHelpIndent) {
        result += line + "\n";
        line.clear();
    }
    // Never cuts anything: the line is at most 20 bytes here, or empty after a long head, in which
    // case this makes the plain indent.
    line.resize(kHelpIndent, ' ');
    // Tells whether the line has a word of the text yet. The size of the line cannot tell, since
    // the head and the indent already fill it.
    bool empty = true;
    // With parentheses in place of the braces this would declare a function. The stream splits at
    // white space, so line breaks and double blanks in `text` do not survive.
    std::istringstream words{std::string(text)};
    for (std::string word; words >> word;) {
        // The 1 is the blank before the word. At 70 bytes a word of 8 still fits (79), while one
        // of 9 makes 80 and moves to the next line. The test on `empty` lets a word longer than
        // the line go out whole; without it, a line holding nothing but the indent would be
        // written before that word.
        if (!empty && line.size() + 1 + word.size() >= kHelpWidth) {
            result += line + "\n";
            line.assign(kHelpIndent, ' ');
            empty = true;
        }
        if (!empty) line += ' ';
        line += word;
        empty = false;
    }
    // The last line is still pending after the loop. With an empty `text` this is the head alone,
    // padded with blanks, so each command keeps its entry.
    return result + line + "\n";
}

}  // namespace

// The paragraph of the map formats, from the table of export formats.
std::string MapFormats() {
    // Builds the paragraph as one long line first and breaks it afterwards, because the lengths of
    // the names and extensions come from the table. A format added to the table with a driver, and
    // returned by the call below, shows up here without a change to the help text.
    std::string text = "Map exports (written by GDAL/OGR):";
    for (const ExportFormatRow* row : ExportFormatsWritten(true)) {
        // Rows without a driver are not written by GDAL/OGR, which is what this paragraph lists.
        if (row->driver == nullptr) continue;
        std::string extensions;
        // The first extension gets a dot and the later ones a slash and a dot, so "shp" and "dbf"
        // would give ".shp/.dbf".
        for (const char* ext : row->extensions) extensions += (extensions.empty() ? "." : "/.") + std::string(ext);
        text += " " + extensions + " " + row->name + ",";
    }
    // Continues the sentence after the comma that the last format left, so the list needs no
    // special case for its last entry.
    text +=
        " or --format NAME for one of them (CSV, ODS and XLSX carry the geometry as WKT text); a format that "
        "would write no file, a folder or another name is refused before anything runs. Four layers:";
    // The same filling as in Wrapped but without head or indent, so an empty `line` is enough to
    // tell that no word has been placed.
    std::string wrapped, line;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        // An overlong word is again put on a line of its own and not split, and no empty line is
        // written before it.
        if (!line.empty() && line.size() + 1 + word.size() >= kHelpWidth) {
            wrapped += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    // The closing line break matters to HelpFooter: the text after @MAPFORMATS@ goes on with the
    // first row of the layers, which would otherwise run into this paragraph.
    return wrapped + line + "\n";
}

// Joins three parts in order: the whole job, one entry per command in the order of the command
// table, and the fixed text on everything else. The two marks are filled in on copies, so the
// constants stay unchanged and each call builds the text anew.
std::string HelpFooter() {
    std::string text = kWholeJob;
    // 5 is the length of the mark @EXT@ and must change with it. Taking the extension from the
    // function keeps the help in step with it.
    text.replace(text.find("@EXT@"), 5, DefaultOutputExtension());
    text += "Commands (run in the order given, on one session, as in one window session):\n";
    for (const CommandInfo& info : AllCommands()) {
        // Two blanks, the word, and the usage if there is one. A word of 8 letters with a usage of
        // 12 makes 2 + 8 + 1 + 12 = 23 bytes, too long to share a line with its help text.
        std::string head = "  " + std::string(info.word);
        if (!info.usage.empty()) head += " " + std::string(info.usage);
        // A command without a caption starts directly with its help; otherwise the caption comes
        // first, in quotes and followed by a colon.
        std::string line = info.caption.empty() ? "" : "\"" + std::string(info.caption) + "\": ";
        text += Wrapped(std::move(head), line + std::string(info.help));
    }
    std::string after = kAfterCommands;
    // 12 is the length of the mark @MAPFORMATS@. MapFormats() comes already broken into lines, and
    // the text around it is not wrapped again.
    after.replace(after.find("@MAPFORMATS@"), 12, MapFormats());
    // The last command's entry ends its own line, so the added break makes an empty line before
    // the rest. The result itself ends without a line break, as kAfterCommands does.
    return text + "\n" + after;
}

}  // namespace mz::cli
