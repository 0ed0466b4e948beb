#include "document/session.h"

namespace mz {

bool CommandState::enabled(Command c) const {
    switch (c) {
        case Command::Open: return true;
        case Command::Save:
        case Command::Export: return save;
        case Command::Repair:
        case Command::ThinAuto:
        case Command::Thin: return filters;
        case Command::Vectorize: return vectorize;
        case Command::Join: return join;
        case Command::SaveRaster:
        case Command::Render: return loaded;
    }
    return false;
}

std::optional<std::string> CommandState::whyDisabled(Command c) const {
    if (enabled(c)) return std::nullopt;
    switch (c) {
        case Command::Open: break;
        case Command::Save: return "nothing to save before 'vectorize'";
        case Command::Export: return "nothing to export before 'vectorize'";
        case Command::Repair:
        case Command::ThinAuto:
        case Command::Thin:
            return loaded ? "the filters are not available after 'vectorize' until the next 'open'"
                          : "no raster is open (use 'open' first)";
        case Command::Vectorize:
            return loaded ? "the raster was already vectorized; 'open' it again first"
                          : "no raster is open (use 'open' first)";
        case Command::Join:
            return "'join' needs a new 'vectorize' first";
        case Command::SaveRaster:
        case Command::Render: return "no raster is open (use 'open' first)";
    }
    return "not available";
}

void CommandState::afterOpen() {
    loaded = true;
    filters = true;
    vectorize = true;
}

void CommandState::atVectorizeStart() {
    filters = false;
    vectorize = false;
    save = true;
}

void CommandState::afterVectorize() { join = true; }

void CommandState::atJoinStart() { join = false; }

std::string_view commandName(Command c) {
    switch (c) {
        case Command::Open: return "open";
        case Command::Save: return "save";
        case Command::Repair: return "repair";
        case Command::ThinAuto: return "thin-auto";
        case Command::Thin: return "thin";
        case Command::Vectorize: return "vectorize";
        case Command::Join: return "join";
        case Command::SaveRaster: return "save-raster";
        case Command::Export: return "export";
        case Command::Render: return "render";
    }
    return "?";
}

}  // namespace mz
