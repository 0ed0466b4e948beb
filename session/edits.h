// Undo and redo of the steps a window takes on a session: the raster filters
// and the connections mended by hand. Each step keeps a snapshot of what it
// changes (the grid and the thinning count, or the connection table) together
// with the enabling at that time; undoing swaps the snapshot with the present
// state, which goes onto the redo side. The snapshots are held within a byte
// budget: the oldest are dropped first, and a step larger than the whole
// budget cannot be undone. A budget of 0 (the default) keeps nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "document/session.h"
#include "session/command_state.h"

namespace mz {

// The budget the window gives its history: 256 MiB.
inline constexpr std::size_t kWindowUndoBudget = std::size_t{256} << 20;

class EditHistory {
public:
    explicit EditHistory(std::size_t byteBudget = 0) : budget_(byteBudget) {}

    void setBudget(std::size_t bytes);
    std::size_t budget() const { return budget_; }
    // Bytes the snapshots of both sides hold.
    std::size_t bytes() const;

    // Before a step that changes the grid, or the connection table: keeps a
    // snapshot of it and forgets what could be redone.
    void beforeGridChange(const Session& session, const CommandState& state);
    void beforeConnectionChange(const Session& session, const CommandState& state);

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    std::size_t undoCount() const { return undo_.size(); }
    // Return the changed part of `session` and `state` to before the last
    // step (after the last undone one); false when there is none.
    bool undo(Session& session, CommandState& state);
    bool redo(Session& session, CommandState& state);

    // Forgets everything (a new raster, vectorize and join start afresh).
    void clear();

private:
    struct Snapshot {
        std::optional<PixelGrid> pixels;
        std::int32_t thinningCount = 0;
        std::optional<ConnectionTable> connections;
        CommandState state;
        std::size_t bytes() const;
    };

    static Snapshot Take(const Session& session, const CommandState& state, bool grid);
    static Snapshot Swap(Snapshot snapshot, Session& session, CommandState& state);
    void push(Snapshot snapshot);
    void trim();

    std::size_t budget_;
    std::deque<Snapshot> undo_;  // oldest first
    std::deque<Snapshot> redo_;  // next to redo last
};

}  // namespace mz
