/*
 * Keeps undo and redo as two stacks of snapshots, each holding either the grid or the connection
 * table. A step is recorded before it changes the session; undo and redo then exchange the top
 * snapshot with the present state and move the result to the other stack. Every addition ends in
 * trim, which holds both stacks together within one budget.
 */
#include "session/edits.h"

#include <utility>

namespace mz {

std::size_t EditHistory::Snapshot::bytes() const {
    // The struct itself is counted, so even a snapshot of an empty table has a cost and a budget
    // of 0 empties both stacks.
    std::size_t n = sizeof(Snapshot);
    if (pixels) n += pixels->size();
    if (connections) n += connections->records.size() * sizeof(ConnectionRecord);
    return n;
}

void EditHistory::setBudget(std::size_t bytes) {
    budget_ = bytes;
    trim();
}

std::size_t EditHistory::bytes() const {
    std::size_t n = 0;
    for (const Snapshot& s : undo_) n += s.bytes();
    for (const Snapshot& s : redo_) n += s.bytes();
    return n;
}

EditHistory::Snapshot EditHistory::Take(const Session& session, const CommandState& state, bool grid) {
    Snapshot s;
    s.state = state;
    if (grid) {
        s.pixels = session.pixels.clone();
        s.thinningCount = session.thinningCount;
    } else {
        ConnectionTable table;
        table.connectionCount = session.connections.connectionCount;
        // Only the records in use are copied; the vector must hold at least connectionCount of
        // them.
        table.records.assign(session.connections.records.begin(),
                             session.connections.records.begin() + session.connections.connectionCount);
        s.connections = std::move(table);
    }
    return s;
}

EditHistory::Snapshot EditHistory::Swap(Snapshot snapshot, Session& session, CommandState& state) {
    // The present must be copied before it is overwritten, and with the same kind of content as
    // the snapshot, so that swapping back restores the same part.
    Snapshot present = Take(session, state, snapshot.pixels.has_value());
    if (snapshot.pixels) {
        session.pixels = std::move(*snapshot.pixels);
        session.thinningCount = snapshot.thinningCount;
    } else {
        session.connections = std::move(*snapshot.connections);
    }
    state = snapshot.state;
    return present;
}

void EditHistory::beforeGridChange(const Session& session, const CommandState& state) {
    if (budget_ == 0) return;
    redo_.clear();
    // A snapshot that cannot fit is not taken at all: no copy of a grid larger
    // than the budget is ever made.
    if (session.pixels.size() > budget_) {
        // Older snapshots go as well: undoing one would jump back across a step that was not
        // recorded.
        undo_.clear();
        return;
    }
    push(Take(session, state, true));
}

void EditHistory::beforeConnectionChange(const Session& session, const CommandState& state) {
    if (budget_ == 0) return;
    redo_.clear();
    push(Take(session, state, false));
}

void EditHistory::push(Snapshot snapshot) {
    undo_.push_back(std::move(snapshot));
    trim();
}

// Redo snapshots go first, starting with the one furthest from being redone, then the oldest undo
// ones. With a budget of 100 and three undo snapshots of 40, the total of 120 drops the oldest and
// leaves 80.
void EditHistory::trim() {
    while (!redo_.empty() && bytes() > budget_) redo_.pop_front();
    while (!undo_.empty() && bytes() > budget_) undo_.pop_front();
}

bool EditHistory::undo(Session& session, CommandState& state) {
    if (undo_.empty()) return false;
    Snapshot s = std::move(undo_.back());
    undo_.pop_back();
    redo_.push_back(Swap(std::move(s), session, state));
    trim();
    // True even if trim has just dropped the new redo snapshot, since the session is already
    // changed.
    return true;
}

bool EditHistory::redo(Session& session, CommandState& state) {
    if (redo_.empty()) return false;
    Snapshot s = std::move(redo_.back());
    redo_.pop_back();
    undo_.push_back(Swap(std::move(s), session, state));
    trim();
    return true;
}

void EditHistory::clear() {
    undo_.clear();
    redo_.clear();
}

}  // namespace mz
