// Reviewing the result in the window: zoom and pan of the view, the marks of
// the unjoined ends and the way from one to the next, mending joins by hand,
// undo and redo, and the status bar. Everything it changes in the session goes
// through the command layer; the window only wires it in.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "imageio/zoomed_view.h"
#include "session/commands.h"
#include "session/review_picks.h"

class QAction;
class QLabel;
class QMenu;
class QPainter;

namespace mz {

class CommandRunner;
class TForm1;
class UserInterface;

// Height of the status bar below the window's design area. The window's
// outer size in the layout rules leaves it out (app/main_window.cpp), so the
// controls above it are placed exactly as without it.
inline constexpr int kStatusBarHeight = 22;

class Review : public QObject {
    Q_OBJECT

public:
    // `run` runs one operation as the window's command handlers do (errors in a box).
    // `ui` asks for the heights of a profile.
    Review(TForm1& form, CommandRunner& runner, UserInterface& ui,
           std::function<void(const std::function<void()>&)> run);

    // The menus "Zobrazit" and "Úpravy" (added by the window to its menu bar).
    QMenu* viewMenu() const { return viewMenu_; }
    QMenu* editMenu() const { return editMenu_; }

    QAction* zoomIn = nullptr;     // "Přiblížit" (+, Ctrl++)
    QAction* zoomOut = nullptr;    // "Oddálit" (−, Ctrl+−)
    QAction* zoomFit = nullptr;    // "Celý rastr" (F)
    QAction* zoomOne = nullptr;    // "1:1" (1)
    QAction* nextError = nullptr;  // "Další chyba" (N)
    QAction* prevError = nullptr;  // "Předchozí chyba" (Shift+N)
    // "Čísla čar", "Spojení", "Rastr": what the view shows (checked: shown).
    QAction* showNumbers = nullptr;
    QAction* showConnections = nullptr;
    QAction* showRaster = nullptr;
    // Esc: drops the end picked first, the profile begun (and the profile
    // mode) and the selected connection. Not in a menu.
    QAction* cancel = nullptr;
    // The arrow keys and Page Up / Page Down move the view by a part of it
    // (not in a menu).
    QAction* panLeft = nullptr;
    QAction* panRight = nullptr;
    QAction* panUp = nullptr;
    QAction* panDown = nullptr;
    QAction* pageUp = nullptr;
    QAction* pageDown = nullptr;
    QAction* undo = nullptr;        // "Zpět" (Ctrl+Z)
    QAction* redo = nullptr;        // "Znovu" (Ctrl+Y)
    QAction* disconnect = nullptr;  // "Zrušit spojení" (Delete)
    // "Výškový profil" (P, checkable, after a join): a drag or two clicks draw a profile
    // across contours, the first height and the interval are asked, and the
    // heights (the command layer's elevate) show beside the lines.
    QAction* profile = nullptr;
    // "Výšky vrstevnic" (V, checkable, after a join): a click on a contour asks
    // its height and the interval; every contour the known heights reach
    // through its neighbours gets its height (the command layer's heights).
    QAction* contourHeights = nullptr;

    // What the view shows now.
    ViewWindow window() const;

    // The ends left without a partner, by record index; the one navigated to
    // (-1: none); the end picked first for a connection (-1: none); the
    // selected connection (its lower record, -1: none).
    const std::vector<std::int32_t>& freeEnds() const { return picks_.freeEnds; }
    std::int32_t currentError() const { return picks_.current; }
    std::int32_t pendingEnd() const { return picks_.pending; }
    std::int32_t selectedConnection() const { return picks_.selected; }

    // Zooms to `zoom` keeping the raster point under `anchor` (view pixels) in place.
    void zoomAbout(double zoom, QPoint anchor);
    // Moves the view by screen pixels.
    void scrollBy(QPoint screenPixels);
    // A click on the view: picks an unlinked end (the second one connects),
    // or selects a connection.
    void clickAt(QPoint at);
    // The mouse over the view (`inside` false: it left).
    void hoverAt(QPoint at, bool inside);

    // Connects two unlinked ends, or frees a linked end and its partner, as
    // the clicks and "Zrušit spojení" do: hand edits of the window.
    void connectEnds(std::int32_t a, std::int32_t b);
    void disconnectEnd(std::int32_t record);

    // The line nearest to raster position p within `reach` raster pixels, or -1.
    std::int32_t lineNear(QPointF p, double reach) const;

    // After every redraw: the marks, the counts, the enabling of the actions.
    void refresh();
    // A command has changed what the view shows: the profile drawn last goes,
    // and after an open the view no longer keeps the whole raster in view.
    void commandRan(bool opened);
    // "Celý rastr" was chosen and nothing has zoomed since: a resize keeps
    // the whole raster in view.
    bool keepsFit() const { return fitting_; }
    // A note in the status bar ("Uloženo: …"), until the next command.
    void showNote(const QString& note);
    // The profile drawn last (raster positions), shown until the next command.
    const std::optional<std::pair<QPointF, QPointF>>& lastProfile() const { return lastProfile_; }

    // The status bar's texts: cursor, line under it, counts, review message
    // (mode, selection, notes), zoom and raster size.
    QLabel* cursorLabel = nullptr;
    QLabel* lineLabel = nullptr;
    QLabel* countLabel = nullptr;
    QLabel* messageLabel = nullptr;
    QLabel* zoomLabel = nullptr;
    QLabel* sizeLabel = nullptr;

private:
    void cancelModes();
    void showCursor();
    // The mouse on the picture (the view's position less the picture's origin).
    QPoint mouseOnPicture() const;
    void goToError(bool forward);
    void showAt(double zoom, double h, double v);
    void paintMarks(QPainter& painter) const;
    std::int32_t endNear(QPoint at) const;
    std::int32_t connectionNear(QPoint at) const;
    void showCurrentError();
    void profileClick(QPoint at);
    void profileRelease(QPoint at);
    void contourHeightClick(QPoint at);

    TForm1& form_;
    CommandRunner& runner_;
    std::function<void(const std::function<void()>&)> run_;
    QMenu* viewMenu_ = nullptr;
    QMenu* editMenu_ = nullptr;
    ReviewPicks picks_;                    // the free ends, the one navigated to, the end picked first, the selection
    std::optional<QPointF> profileStart_;  // raster position of the profile's first click
    std::optional<std::pair<QPointF, QPointF>> lastProfile_;
    QString note_;
    bool fitting_ = false;
    QPoint profilePressedAt_;  // where on the view that click was
    double lastStart_ = 0.0;
    double lastStep_ = 10.0;
    std::vector<KnownPoint> known_;  // the heights given by clicks since the last join
    UserInterface& ui_;
    QPointF scrollRest_;  // parts of a raster pixel not yet scrolled
    QPoint mouse_;        // on the view widget
    bool mouseInside_ = false;
};

}  // namespace mz
