// What a front end (the window, the command line, the batch, the console)
// gives the commands it runs: where progress and messages go, its image work,
// and what it does when a command changes the enabling or the picture.
#pragma once

#include "document/progress.h"
#include "session/command_state.h"
#include "session/image_support.h"

namespace mz {

// Where a command's progress and messages go, and what the front end does at
// the points where a command changes the enabling or the picture.
class CommandHost : public MessageSink {
public:
    virtual Progress& progress() = 0;
    virtual ImageSupport& images() = 0;
    // The CommandState has changed (at the start or the end of a command).
    virtual void enablingChanged() {}
    // Open has installed a new raster; the enabling has not changed yet.
    virtual void rasterOpened() {}
    // A command that changed what the view shows has done its work: open, the
    // filters, vectorize (after "Hotovo") and join (after "Počet chyb N").
    virtual void viewChanged(Command) {}
};

}  // namespace mz
