// The command line's arguments: its options (declared in one place,
// arguments.cpp), its command words, and its --help.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cli/modules.h"
#include "session/commands.h"

namespace mz::cli {

// What the arguments ask for.
struct Request {
    std::vector<std::string> words;  // the commands and their file names
    std::vector<std::string> files;  // the inputs of a batch (after "--")
    bool noProgress = false;
    bool mapProfiles = false;  // --map
    // The whole job's heights and terrain model: --contour-interval (as
    // given, checked), --known (each as given, checked), --dem.
    std::string contourInterval;
    std::vector<std::string> knownPoints;
    std::string demPath;
    bool verbose = false;     // the image library's warnings and the commands' times on standard error
    bool quiet = false;       // errors only
    bool json = false;        // one summary per file on standard output, nothing else there
    bool wholeJob = false;    // IN [OUT] without command words
    bool scaleGiven = false;  // --scale: else the whole job chooses each image's scale
    std::string coloursOf;    // --colours IN: list the colour classes of IN and stop
    ImageOptions image;
    RunOptions options;
    bool batch = false;
    std::string batchDir;
    unsigned jobs = 0;  // 0: all cores
};

// Reads the options and words into `request`. Returns the exit status when the
// run ends here (help, version, a malformed option), nothing otherwise.
std::optional<int> ParseArguments(const std::vector<std::string>& args, Request& request, std::ostream& out,
                                  std::ostream& err);

// What the whole job writes without OUT: GeoPackage where export writes it.
std::string DefaultOutputExtension();

// The text of --help below the options: the whole job, the commands (from the
// command table), the file formats, the exit status and examples.
std::string HelpFooter();

}  // namespace mz::cli
