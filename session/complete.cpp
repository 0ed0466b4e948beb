// The command complete: the ink the traced lines left, traced after them.
#include <cstdio>
#include <string>

#include "session/commands.h"
#include "vectorize/complete.h"

namespace mz {

namespace {

// Below this share of the ink's length covered by lines, complete says why
// and what to try.
constexpr double kFewCovered = 0.9;

std::string Percent(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", share * 100.0);
    return text;
}

std::string Pixels(double width) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", width);
    return text;
}

// The likely reason why little of the ink is covered, and what to try.
Message WhyFewCovered(const InkCoverage& coverage) {
    const double specks = coverage.centrePixels == 0
                              ? 0.0
                              : static_cast<double>(coverage.speckPixels) / static_cast<double>(coverage.centrePixels);
    if (specks > 0.3)
        return Message(MZ_TEXT("Message",
                               "%1 % of the ink is specks rather than strokes, which points to the threshold: try "
                               "another threshold or stroke colour"),
                       Percent(specks));
    if (coverage.strokeWidth < 3.0)
        return Message(MZ_TEXT("Message",
                               "the strokes are about %1 px wide, thinner than the tracer follows (4 to 6 px): try a "
                               "larger working scale"),
                       Pixels(coverage.strokeWidth));
    if (coverage.strokeWidth > 12.0)
        return Message(MZ_TEXT("Message",
                               "the ink lies in patches about %1 px wide rather than in strokes: try another threshold "
                               "or stroke colour, or thin the strokes before vectorize"),
                       Pixels(coverage.strokeWidth));
    return Message(MZ_TEXT("Message", "try another threshold or stroke colour"));
}

}  // namespace

void CommandRunner::complete() {
    state_.begin(Command::Complete);
    history.clear();
    host_.enablingChanged();
    session_.heights.clear();
    // The lines change: the connections of an earlier join no longer fit them.
    session_.connections.connectionCount = 0;
    const CompletionResult result = CompleteLines(session_.theMap, session_.tracedPixels, host_.progress());
    session_.tracedShare = result.traced.share();
    session_.coveredShare = result.completed.share();
    host_.report(Message(MZ_TEXT("Message",
                                 "complete: %1 lines added; the lines cover %2 % of the ink's length (the traced "
                                 "lines %3 %)"),
                         result.linesAdded, Percent(result.completed.share()), Percent(result.traced.share())));
    if (result.completed.share() < kFewCovered)
        host_.report(Message(MZ_TEXT("Message", "warning: only %1 % of the ink's length is covered by lines: %2"),
                             Percent(result.completed.share()), WhyFewCovered(result.completed)));
    host_.viewChanged(Command::Complete);
    state_.finish(Command::Complete);
    host_.enablingChanged();
}

}  // namespace mz
