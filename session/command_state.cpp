/*
 * Keeps the flags that say which commands may run, and answers from the one flag that a command's
 * table row names. begin() sets what holds from the moment a command starts, finish() what holds
 * only after it has succeeded, so a vectorize that throws leaves the filters off and does not turn
 * join on. Commands without a branch in either leave the flags as they are.
 */
#include "session/command_state.h"

#include "session/commands.h"

namespace mz {

namespace {

bool Flag(const CommandState& s, Needs needs) {
    switch (needs) {
        case Needs::Nothing: return true;
        case Needs::Raster: return s.loaded;
        case Needs::Filters: return s.filters;
        case Needs::Vectorize: return s.vectorize;
        case Needs::Save: return s.save;
        case Needs::Join: return s.join;
        case Needs::Elevate: return s.elevate;
        case Needs::Complete: return s.complete;
    }
    return false;
}

}  // namespace

bool CommandState::enabled(Command c) const { return Flag(*this, InfoOf(c).needs); }

std::optional<std::string> CommandState::whyDisabled(Command c) const {
    if (enabled(c)) return std::nullopt;
    const CommandInfo& info = InfoOf(c);
    // Before the first open, a row with its own whyNoRaster text gives that one. Rows that leave
    // it empty, such as join and save, give their ordinary reason.
    if (!loaded && !info.whyNoRaster.empty()) return std::string(info.whyNoRaster);
    return std::string(info.whyDisabled);
}

void CommandState::begin(Command c) {
    if (c == Command::Vectorize) atVectorizeStart();
    if (c == Command::Join) atJoinStart();
    if (c == Command::Complete) atCompleteStart();
}

void CommandState::finish(Command c) {
    if (c == Command::Open) afterOpen();
    if (c == Command::Vectorize) afterVectorize();
    if (c == Command::Join) afterJoin();
    if (c == Command::Complete) afterComplete();
}

void CommandState::afterOpen() {
    loaded = true;
    filters = true;
    vectorize = true;
    elevate = false;
    complete = false;
}

void CommandState::atVectorizeStart() {
    filters = false;
    vectorize = false;
    save = true;
    elevate = false;
}

void CommandState::afterVectorize() {
    join = true;
    complete = true;
}

void CommandState::atCompleteStart() {
    complete = false;
    join = false;
    elevate = false;
}

void CommandState::atJoinStart() {
    join = false;
    elevate = false;
}

void CommandState::afterJoin() { elevate = true; }

void CommandState::afterComplete() { join = true; }

}  // namespace mz
