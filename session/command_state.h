// The commands of the program and the rules that say which of them is
// available when.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mz {

// Export (SVG, DXF, GeoJSON, map formats) is enabled exactly when Save is;
// Render (the view as an image) and SaveRaster whenever a raster is open;
// Elevate (contour heights) after a join, until the next open or vectorize.
// Complete (the ink the traced lines left) after a vectorize, once.
// Heights (contour heights from known ones) and Dem (the terrain model) as
// Elevate.
enum class Command {
    Open,
    Save,
    Repair,
    ThinAuto,
    Thin,
    Vectorize,
    Join,
    SaveRaster,
    Export,
    Render,
    Elevate,
    Complete,
    Heights,
    Dem
};

// Which commands are enabled. Only Open, Vectorize, Join and Complete change it.
struct CommandState {
    bool loaded = false;     // a raster has been opened (scroll bars enabled)
    bool filters = false;    // menu "Filtr" and the three filter buttons
    bool vectorize = false;  // "Vektorizace"
    bool save = false;       // "Uložit"
    bool join = false;       // "Pospojovat"
    bool elevate = false;    // contour heights: there are merged lines of a join
    bool complete = false;   // completion: a vectorize has not been completed yet

    bool enabled(Command c) const;
    // Why `c` is not available now, or nothing when it is.
    std::optional<std::string> whyDisabled(Command c) const;

    // The changes a command makes at its start and at its successful end.
    void begin(Command c);
    void finish(Command c);

    void afterOpen();
    void atVectorizeStart();
    void afterVectorize();
    void atJoinStart();
    void afterJoin();
    void atCompleteStart();
    void afterComplete();
};

}  // namespace mz
