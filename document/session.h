// The state one window or one command-line run works on, and the rules that
// say which command is available when.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/connections.h"
#include "document/geometry.h"
#include "document/georeference.h"
#include "document/pixel_grid.h"

namespace mz {

struct Session {
    Hmapa theMap;
    PixelGrid pixels;
    ConnectionTable connections;
    std::int32_t thinningCount = 0;  // runs of the one-sided thinning; never reset
    Georeference georef;             // of the open raster; empty when it has none
};

// Export (SVG, DXF, GeoJSON) is enabled exactly when Save is; Render (the view
// as an image) and SaveRaster whenever a raster is open.
enum class Command { Open, Save, Repair, ThinAuto, Thin, Vectorize, Join, SaveRaster, Export, Render };

// Which commands are enabled. Only Open, Vectorize and Join change it.
struct CommandState {
    bool loaded = false;       // a raster has been opened (scroll bars enabled)
    bool filters = false;      // menu "Filtr" and the three filter buttons
    bool vectorize = false;    // "Vektorizace"
    bool save = false;         // "Uložit"
    bool join = false;         // "Pospojovat"

    bool enabled(Command c) const;
    // Why `c` is not available now, or nothing when it is.
    std::optional<std::string> whyDisabled(Command c) const;

    void afterOpen();
    void atVectorizeStart();
    void afterVectorize();
    void atJoinStart();
};

std::string_view commandName(Command c);  // the command-line word

}  // namespace mz
