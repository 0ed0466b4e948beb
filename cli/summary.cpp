/*
 * Collects what the steps run on one file did and turns it into a single line of JSON. ran()
 * expects the session as the step left it: it adds the time, replaces the figures the step renews,
 * clears those it makes outdated, and notes the files written. json() then reports the latest
 * figures, not a history of the steps.
 */
#include "cli/summary.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "io/export.h"
#include "io/file_util.h"
#include "join/join.h"
#include "join/merge.h"

namespace mz::cli {

void FileSummary::ran(const CommandStep& step, const Session& session, double stepSeconds, const RunOptions& options) {
    seconds += stepSeconds;
    // New lines make earlier joins and coverage meaningless, so those figures go back to unset and
    // appear as null in the JSON.
    if (step.command == Command::Vectorize) {
        lines = session.theMap.lineCount;
        connections.reset();
        unjoinedEnds.reset();
        inkCovered.reset();
        tracedCovered.reset();
    } else if (step.command == Command::Complete) {
        lines = session.theMap.lineCount;
        connections.reset();
        unjoinedEnds.reset();
        inkCovered = session.coveredShare;
        tracedCovered = session.tracedShare;
    } else if (step.command == Command::Join) {
        connections = static_cast<int>(ExportedLinks(session.connections).size());
        unjoinedEnds = CountFreeEnds(session.connections);
        heights.reset();
    } else if (step.command == Command::Heights || step.command == Command::Elevate) {
        std::array<int, 4> count{};
        for (const MergedLine& m : MergeLines(session.theMap, session.connections)) {
            // The first member's line stands for the whole merged line. A line with a height but
            // no recorded source counts as Profile: with first = 5, heights[5] set and
            // heightSources empty, the Profile count grows by one.
            HeightSource source = HeightSource::None;
            if (!m.members.empty()) {
                const auto first = static_cast<std::size_t>(m.members.front().line);
                if (first < session.heights.size() && session.heights[first])
                    source =
                        first < session.heightSources.size() ? session.heightSources[first] : HeightSource::Profile;
            }
            ++count[static_cast<std::size_t>(source)];
        }
        heights = count;
    }
    // The files the step left on disk (standard output as "-").
    for (const std::string& output : OutputsOf(step, options)) {
        // With the error_code, a path that cannot be checked is left out of the list instead of
        // throwing.
        std::error_code ec;
        if (output == kStandardOutput || std::filesystem::exists(output, ec)) written.push_back(output);
    }
}

std::string FileSummary::json() const {
    // An unset figure becomes null, so its key is still present; heights and error are left out
    // when unset.
    auto count = [](const auto& n) { return n ? nlohmann::ordered_json(*n) : nlohmann::ordered_json(nullptr); };
    nlohmann::ordered_json object = {{"file", file},
                                     {"ok", !error.has_value()},
                                     {"lines", count(lines)},
                                     {"connections", count(connections)},
                                     {"unjoined_ends", count(unjoinedEnds)},
                                     {"ink_covered", count(inkCovered)},
                                     {"traced_covered", count(tracedCovered)},
                                     {"seconds", seconds},
                                     {"written", written}};
    if (heights)
        object["heights"] = {{"known", (*heights)[static_cast<std::size_t>(HeightSource::Known)]},
                             {"derived", (*heights)[static_cast<std::size_t>(HeightSource::Derived)]},
                             {"profile", (*heights)[static_cast<std::size_t>(HeightSource::Profile)]},
                             {"none", (*heights)[static_cast<std::size_t>(HeightSource::None)]}};
    if (error) object["error"] = *error;
    // Names are bytes as the system gives them: a name that is not UTF-8
    // keeps its valid parts rather than failing the summary.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace mz::cli
