#include "cli/command_line.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <map>
#include <new>
#include <optional>

#include "cli/terminal_progress.h"
#include "document/session.h"
#include "filters/filters.h"
#include "io/result_files.h"
#include "io/selection_file.h"
#include "join/join.h"
#include "vectorize/vectorize.h"

namespace mz {

namespace {

constexpr char kProgram[] = "mezorin-cli";

constexpr char kHelpFooter[] = R"(Commands (run in the order given, on one session, as in one window session):
  open IN.bis        "Otevřít": load a selection file; drops all earlier lines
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
  save-raster OUT.bis
                     write the current raster as a selection file

Which commands may follow which is the same as in the window: the filters and
vectorize need an open raster that has not been vectorized yet; join needs a
vectorize since the last join; save needs a vectorize; open and save-raster
(after an open) are always allowed. The whole list is checked before anything
runs.

File formats:
  .bis  int32 height, int32 width (little-endian), then floor(width*height/8)+1
        bytes of pixel bits, row by row, least significant bit first; a set bit
        is background, a clear bit is stroke
  .car  TAB-separated text, CR LF: "height width", then per line
        "index pointCount flag tag" and a line of "x y" vertex pairs
  .kon  TAB-separated text, CR LF, one line per line end: index, x, y, angle in
        gon, partner (-1 free, -3 edge end), distance, line, partner's line
Coordinates are pixels: x to the right, y downward, (0, 0) the top-left pixel.

Exit status: 0 success; 1 a command failed (its message is printed and the run
stops; files written by earlier commands stay); 2 a usage error.

Examples:
  mezorin-cli open map.bis repair thin-auto vectorize join save map.car
  mezorin-cli open a.bis vectorize save a.car open b.bis vectorize save b.car)";

struct Step {
    Command command;
    std::string path;  // for open, save and save-raster
};

const std::map<std::string, Command, std::less<>>& Words() {
    static const std::map<std::string, Command, std::less<>> words = {
        {"open", Command::Open},           {"save", Command::Save},       {"save-raster", Command::SaveRaster},
        {"repair", Command::Repair},       {"thin", Command::Thin},       {"thin-auto", Command::ThinAuto},
        {"vectorize", Command::Vectorize}, {"join", Command::Join},
    };
    return words;
}

bool TakesPath(Command c) { return c == Command::Open || c == Command::Save || c == Command::SaveRaster; }

struct UsageError {
    std::string text;
};

std::vector<Step> ParseSteps(const std::vector<std::string>& words) {
    if (words.empty()) throw UsageError{"no commands given (start with 'open IN.bis'; see --help)"};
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
        steps.push_back(std::move(step));
    }
    return steps;
}

// Checks the list against the enabling rules of the window.
void CheckOrder(const std::vector<Step>& steps) {
    CommandState state;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Command c = steps[i].command;
        if (auto why = state.whyDisabled(c))
            throw UsageError{"'" + std::string(commandName(c)) + "' (command " + std::to_string(i + 1) +
                             ") is not available there: " + *why};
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

void RunStep(const Step& step, Session& session, Progress& progress, MessageSink& messages) {
    switch (step.command) {
        case Command::Open: ReadSelectionFile(step.path, session, progress); break;
        case Command::Repair: RepairRaster(session.pixels, progress); break;
        case Command::ThinAuto: ThinAllSides(session.pixels, progress); break;
        case Command::Thin: ThinOneSide(session.pixels, session.thinningCount, progress); break;
        case Command::Vectorize:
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
    }
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App app{"Mezorin: turns the ink strokes of a one-bit raster into vector polylines, joins the pieces that "
                 "belong together, and saves the result.",
                 kProgram};
    app.footer(kHelpFooter);
    std::vector<std::string> words;
    bool noProgress = false;
    app.add_flag("--no-progress", noProgress, "Never draw a progress bar");
    app.add_flag_callback(
        "--version", [&] { throw CLI::CallForVersion(std::string(kProgram) + " 0.1.0", 0); },
        "Print the version and exit");
    app.add_option("commands", words, "Commands and their file names (see below)");
    app.allow_extras(false);

    std::vector<std::string> reversed(args.rbegin(), args.rend());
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

    std::vector<Step> steps;
    try {
        steps = ParseSteps(words);
        CheckOrder(steps);
    } catch (const UsageError& e) {
        err << kProgram << ": " << e.text << "\n";
        return 2;
    }

    const bool showProgress = !noProgress && &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    TerminalProgress progress(stderr, showProgress);
    StreamMessages messages(out);
    Session session;
    for (const Step& step : steps) {
        progress.setLabel(std::string(commandName(step.command)));
        try {
            RunStep(step, session, progress, messages);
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
