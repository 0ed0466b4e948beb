/*
 * Lets the user look over the traced lines and mend them by hand. Actions, keys and the view's
 * signals come in; moves of the view go out through SetViewPort and edits through RunHandEdit. The
 * session is read when needed, while this class keeps the picks, the open mode's half-made input,
 * the mouse position and the remainder of scrolling. After picks or modes change, refresh brings
 * the picks in line with the connection table and then sets actions and labels, and a repaint lets
 * paintMarks draw from the same state. Mouse positions are screen pixels from the picture's
 * corner; ToRaster and ToScreen convert them for the current window().
 */
#include "app/review.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>

#include "app/main_window.h"
#include "app/user_interface.h"
#include "io/export.h"
#include "session/commands.h"
#include "session/review_picks.h"

namespace mz {

namespace {

// Within this many screen pixels a click picks an end or a connection, and
// the status bar names a line.
constexpr double kPickRadius = 8.0;
constexpr double kLineReach = 4.0;
// Screen pixels the mouse may move between press and release for a click.
constexpr int kDragDistance = 4;

const QColor kFreeEndColour(255, 0, 255);  // magenta: unlike red lines, aqua links, black ink
const QColor kCurrentColour(255, 140, 0);  // orange: the end navigated to, the selection
const QColor kPendingColour(0, 170, 0);    // green: the end picked first for a connection
const QColor kHeightColour(0, 80, 220);    // blue: contour heights and the profile being drawn
constexpr int kRingRadius = 6;
constexpr int kCurrentRingRadius = 11;

// The arrow keys move the view by this part of it, Page Up and Page Down by
// the view less this part.
constexpr int kPanParts = 8;

// "čára 68, konec": the line of end record r and which of its ends it is
// (the join makes the start's record, then the end's).
QString EndName(const ConnectionTable& table, std::int32_t r) {
    // r must be a record of the table, not the -1 that stands for no pick. Record 6 is even and
    // gives the start of its line, record 7 the end.
    return QCoreApplication::translate("mz::Review", "čára %1, %2")
        .arg(table[r].lineIndex)
        .arg(r % 2 == 0 ? QCoreApplication::translate("mz::Review", "začátek")
                        : QCoreApplication::translate("mz::Review", "konec"));
}

}  // namespace

// The form's view, scroll bars and commands must exist before this runs: the constructor connects
// to the view, and the refresh at its end reads the scroll positions and the enabled commands. As
// a child of the form, this object is deleted with it.
Review::Review(TForm1& form, CommandRunner& runner, UserInterface& ui,
               std::function<void(const std::function<void()>&)> run)
    : QObject(&form), form_(form), runner_(runner), run_(std::move(run)), ui_(ui) {
    viewMenu_ = new QMenu(tr("Zobrazit"), &form);
    viewMenu_->setObjectName(QStringLiteral("Zobrazit1"));
    auto item = [this](QMenu* menu, const char* name, const QString& text, QList<QKeySequence> keys) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcuts(keys);
        return a;
    };
    zoomIn = item(viewMenu_, "Priblizit1", tr("Přiblížit"),
                  {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus),
                   QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    zoomOut = item(viewMenu_, "Oddalit1", tr("Oddálit"),
                   {QKeySequence(Qt::Key_Minus), QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    zoomFit = item(viewMenu_, "CelyRastr1", tr("Celý rastr"), {QKeySequence(Qt::Key_F)});
    zoomOne = item(viewMenu_, "JednaKuJedne1", tr("1:1"), {QKeySequence(Qt::Key_1)});
    viewMenu_->addSeparator();
    nextError = item(viewMenu_, "DalsiChyba1", tr("Další chyba"), {QKeySequence(Qt::Key_N)});
    prevError = item(viewMenu_, "PredchoziChyba1", tr("Předchozí chyba"), {QKeySequence(Qt::SHIFT | Qt::Key_N)});
    viewMenu_->addSeparator();
    auto shown = [&](const char* name, const QString& text) {
        QAction* a = item(viewMenu_, name, text, {});
        a->setCheckable(true);
        // Checked before the connection below is made, so this first change does not ask for a
        // redraw while the window is still being built.
        a->setChecked(true);
        connect(a, &QAction::toggled, this, [this] {
            // Position and zoom stay as they are; SetViewPort is called for the redraw it does.
            const ViewWindow w = window();
            run_([&] { form_.SetViewPort(w.zoom, w.h, w.v); });
        });
        return a;
    };
    showNumbers = shown("CislaCar1", tr("Čísla čar"));
    showConnections = shown("Spojeni1", tr("Spojení"));
    showRaster = shown("Rastr1", tr("Rastr"));

    editMenu_ = new QMenu(tr("Úpravy"), &form);
    editMenu_->setObjectName(QStringLiteral("Upravy1"));
    undo = item(editMenu_, "Zpet1", tr("Zpět"), {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    redo = item(editMenu_, "Znovu1", tr("Znovu"), {QKeySequence(Qt::CTRL | Qt::Key_Y)});
    disconnect = item(editMenu_, "ZrusitSpojeni1", tr("Zrušit spojení"), {QKeySequence(Qt::Key_Delete)});
    editMenu_->addSeparator();
    profile = item(editMenu_, "VyskovyProfil1", tr("Výškový profil"), {QKeySequence(Qt::Key_P)});
    profile->setCheckable(true);
    contourHeights = item(editMenu_, "VyskyVrstevnic1", tr("Výšky vrstevnic"), {QKeySequence(Qt::Key_V)});
    contourHeights->setCheckable(true);
    // Their commands' tooltips, as the table's items have them.
    auto tip = [](QAction* a, Command command) {
        // The shortcuts must be set before this runs, because the text ends with the action's
        // first shortcut in the platform's notation.
        a->setToolTip(QCoreApplication::translate("Mezorin", std::string(InfoOf(command).tip).c_str()) +
                      QStringLiteral(" (") + a->shortcut().toString(QKeySequence::NativeText) + QLatin1Char(')'));
    };
    tip(profile, Command::Elevate);
    tip(contourHeights, Command::Heights);
    editMenu_->setToolTipsVisible(true);
    connect(profile, &QAction::toggled, this, [this](bool on) {
        // Switching the other mode off runs its toggled handler to the end, refresh included,
        // before this one goes on. That handler gets false and so does not reach back here, which
        // keeps the two from calling each other in a loop.
        if (on) contourHeights->setChecked(false);
        profileStart_.reset();
        if (on) {
            // One mode at a time: a half-picked connection ends.
            picks_.pending = -1;
            lastProfile_.reset();
        }
        refresh();
        form_.Image1->update();
    });
    connect(contourHeights, &QAction::toggled, this, [this](bool on) {
        if (on) {
            profile->setChecked(false);
            picks_.pending = -1;
        }
        refresh();
    });

    // Keys without a menu item, for the whole window.
    auto key = [this](const char* name, const QString& text, QKeySequence keys) {
        auto* a = new QAction(text, &form_);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        form_.addAction(a);
        return a;
    };
    cancel = key("Prerusit1", tr("Přerušit"), QKeySequence(Qt::Key_Escape));
    connect(cancel, &QAction::triggered, this, &Review::cancelModes);
    panLeft = key("PosunVlevo1", tr("Posunout vlevo"), QKeySequence(Qt::Key_Left));
    panRight = key("PosunVpravo1", tr("Posunout vpravo"), QKeySequence(Qt::Key_Right));
    panUp = key("PosunNahoru1", tr("Posunout nahoru"), QKeySequence(Qt::Key_Up));
    panDown = key("PosunDolu1", tr("Posunout dolů"), QKeySequence(Qt::Key_Down));
    pageUp = key("StrankaNahoru1", tr("O stránku nahoru"), QKeySequence(Qt::Key_PageUp));
    pageDown = key("StrankaDolu1", tr("O stránku dolů"), QKeySequence(Qt::Key_PageDown));
    auto pan = [this](QAction* a, int dx, int dy, bool page) {
        connect(a, &QAction::triggered, this, [this, dx, dy, page] {
            const QSize view = form_.Image1->size();
            // In a view 800 pixels wide and high an arrow key moves 100 pixels and a page key 700,
            // so a strip of 100 stays in sight. Below 8 pixels the division gives 0, and max keeps
            // the arrow step at one pixel.
            const int stepX = page ? view.width() - view.width() / kPanParts : std::max(1, view.width() / kPanParts);
            const int stepY = page ? view.height() - view.height() / kPanParts : std::max(1, view.height() / kPanParts);
            run_([&] { scrollBy(QPoint(dx * stepX, dy * stepY)); });
        });
    };
    pan(panLeft, -1, 0, false);
    pan(panRight, 1, 0, false);
    pan(panUp, 0, -1, false);
    pan(panDown, 0, 1, false);
    pan(pageUp, 0, -1, true);
    pan(pageDown, 0, 1, true);

    auto centre = [this] { return QPoint(form_.Image1->width() / 2, form_.Image1->height() / 2); };
    // Worked out when the action fires: a key or menu zoom keeps the point under the mouse in
    // place, or the middle of the view when the mouse is elsewhere.
    auto anchor = [this, centre] { return mouseInside_ ? mouseOnPicture() : centre(); };
    connect(zoomIn, &QAction::triggered, this,
            [this, anchor] { run_([&] { zoomAbout(SteppedZoom(window().zoom, 1, 1.0), anchor()); }); });
    connect(zoomOut, &QAction::triggered, this, [this, anchor] {
        const ViewWindow w = window();
        const double fit = FitZoom(form_.session.theMap.width, form_.session.theMap.height, w.width, w.height);
        run_([&] { zoomAbout(SteppedZoom(w.zoom, -1, fit), anchor()); });
    });
    connect(zoomFit, &QAction::triggered, this, [this] {
        const ViewWindow w = window();
        run_([&] {
            showAt(FitZoom(form_.session.theMap.width, form_.session.theMap.height, w.width, w.height), 0, 0);
            // The flag is cleared by zoomAbout, and by commandRan when a file was opened. That is
            // why the fit goes through showAt and not through zoomAbout.
            fitting_ = true;
        });
    });
    connect(zoomOne, &QAction::triggered, this, [this, centre] { run_([&] { zoomAbout(1.0, centre()); }); });
    connect(nextError, &QAction::triggered, this, [this] { run_([&] { goToError(true); }); });
    connect(prevError, &QAction::triggered, this, [this] { run_([&] { goToError(false); }); });
    connect(undo, &QAction::triggered, this, [this] {
        run_([&] {
            // The picks are record numbers of the present table, and the step may put another
            // table in its place.
            picks_.pending = picks_.selected = -1;
            // After a join the steps kept are mendings by hand.
            const bool mended = form_.session.connections.connectionCount > 0;
            // mended was read before the step, which can itself change the number of connections.
            // undo() stands first in the condition so that it runs in either case; with the
            // operands swapped, && would skip the step when there are no connections. The step is
            // then taken but not counted as a hand edit.
            form_.RunHandEdit(false, [&] { return runner_.undo() && mended; });
        });
    });
    connect(redo, &QAction::triggered, this, [this] {
        run_([&] {
            picks_.pending = picks_.selected = -1;
            const bool mended = form_.session.connections.connectionCount > 0;
            // Keeps the order used for undo: the count is read first, then the step runs whatever
            // the count was.
            form_.RunHandEdit(false, [&] { return runner_.redo() && mended; });
        });
    });
    connect(disconnect, &QAction::triggered, this, [this] {
        if (picks_.selected < 0) return;
        const std::int32_t record = picks_.selected;
        // Cleared before the edit, so that no message or mark made afterwards looks up the partner
        // of an end that has become free. The number is kept in record for the edit itself.
        picks_.selected = -1;
        run_([&] { disconnectEnd(record); });
    });

    ViewImage* view = form_.Image1;
    connect(view, &ViewImage::zoomRequested, this, [this](QPoint at, double steps) {
        const ViewWindow w = window();
        const double fit = FitZoom(form_.session.theMap.width, form_.session.theMap.height, w.width, w.height);
        // Fine wheels and touchpads send parts of a notch. A step of 0.4 rounds to 0 and is
        // dropped, 0.5 rounds to 1 and -0.5 to -1.
        const int n = static_cast<int>(std::lround(steps));
        if (n != 0) run_([&] { zoomAbout(SteppedZoom(w.zoom, n, fit), at); });
    });
    connect(view, &ViewImage::scrollRequested, this, [this](QPoint d) { run_([&] { scrollBy(d); }); });
    connect(view, &ViewImage::clicked, this, [this](QPoint at) { run_([&] { clickAt(at); }); });
    connect(view, &ViewImage::released, this, [this](QPoint at) { run_([&] { profileRelease(at); }); });
    connect(view, &ViewImage::hovered, this, [this](QPoint at, bool inside) { hoverAt(at, inside); });
    view->setOverlay([this](QPainter& painter) { paintMarks(painter); });

    QStatusBar* bar = form_.statusBar();
    cursorLabel = new QLabel(bar);
    lineLabel = new QLabel(bar);
    countLabel = new QLabel(bar);
    messageLabel = new QLabel(bar);
    zoomLabel = new QLabel(bar);
    sizeLabel = new QLabel(bar);
    cursorLabel->setObjectName(QStringLiteral("cursorLabel"));
    lineLabel->setObjectName(QStringLiteral("lineLabel"));
    countLabel->setObjectName(QStringLiteral("countLabel"));
    zoomLabel->setObjectName(QStringLiteral("zoomLabel"));
    sizeLabel->setObjectName(QStringLiteral("sizeLabel"));
    messageLabel->setObjectName(QStringLiteral("messageLabel"));
    bar->addWidget(cursorLabel);
    bar->addWidget(lineLabel);
    bar->addWidget(countLabel);
    // The stretch of 1 gives the message the width the other labels leave.
    bar->addWidget(messageLabel, 1);
    bar->addPermanentWidget(zoomLabel);
    bar->addPermanentWidget(sizeLabel);
    refresh();
}

// Position, size and zoom live in the scroll bars and the view, so the result is a snapshot: take
// it again after SetViewPort.
ViewWindow Review::window() const {
    const ViewImage* view = form_.Image1;
    return ViewWindow{form_.ScrollBar1->value(), form_.ScrollBar2->value(), view->width(), view->height(),
                      view->zoom()};
}

// Takes an absolute position and rounds it to whole raster pixels. The remainder scrollBy had
// saved belongs to the old position and is dropped, or the next small scroll would start with a
// part of a pixel from elsewhere.
void Review::showAt(double zoom, double h, double v) {
    form_.SetViewPort(zoom, static_cast<int>(std::lround(h)), static_cast<int>(std::lround(v)));
    scrollRest_ = QPointF();
}

void Review::zoomAbout(double zoom, QPoint anchor) {
    if (form_.session.pixels.empty()) return;
    fitting_ = false;
    const ViewWindow w = window();
    // p must be taken with the old window, before the zoom changes. The halves below come from
    // measuring at pixel centres: with raster x 50 under an anchor at 199 and a new zoom of 4, h
    // becomes 50.5 - 199.5 / 4 = 0.625, which showAt rounds to 1.
    const QPointF p = ToRaster(w, anchor.x(), anchor.y());
    // The same raster point under the anchor at the new zoom.
    showAt(zoom, p.x() + 0.5 - (anchor.x() + 0.5) / zoom, p.y() + 0.5 - (anchor.y() + 0.5) / zoom);
}

void Review::scrollBy(QPoint screenPixels) {
    const ViewWindow w = window();
    // The view stands on whole raster pixels, so what is left over is saved for the next call. At
    // zoom 4 a drag of 3 screen pixels is 0.75: nothing moves and 0.75 is kept. Another 3 make
    // 1.5, which moves one pixel and keeps 0.5. Without the remainder a slow drag at high zoom
    // would not move the view at all.
    const QPointF d = QPointF(screenPixels) / w.zoom + scrollRest_;
    // trunc cuts towards zero, so scrolling left or up saves its remainder just as scrolling right
    // or down does: -1.5 moves by -1 and keeps -0.5.
    const int dx = static_cast<int>(std::trunc(d.x()));
    const int dy = static_cast<int>(std::trunc(d.y()));
    form_.SetViewPort(w.zoom, w.h + dx, w.v + dy);
    scrollRest_ = QPointF(d.x() - dx, d.y() - dy);
}

std::int32_t Review::endNear(QPoint at) const {
    return EndNear(form_.session.connections, window(), {static_cast<double>(at.x()), static_cast<double>(at.y())},
                   kPickRadius);
}

std::int32_t Review::connectionNear(QPoint at) const {
    return ConnectionNear(form_.session.connections, window(),
                          {static_cast<double>(at.x()), static_cast<double>(at.y())}, kPickRadius);
}

// Serves both ends of a profile. The first call stores the start and returns; the second asks for
// the heights and runs the edit. It comes from clickAt, or from profileRelease when the end is
// dragged to.
void Review::profileClick(QPoint at) {
    const QPointF p = ToRaster(window(), at.x(), at.y());
    if (!profileStart_) {
        profileStart_ = p;
        profilePressedAt_ = at;
        lastProfile_.reset();
        refresh();
        form_.Image1->update();
        return;
    }
    const QPointF from = *profileStart_;
    if (from == p) return;  // the same point again: the profile still needs its end
    profileStart_.reset();
    // The mode ends with one profile; its line stays drawn until the next command.
    lastProfile_ = std::pair{from, p};
    // This runs the toggled handler with false, which resets profileStart_ but leaves lastProfile_
    // alone, so the finished line can stay in view while the heights are asked for.
    profile->setChecked(false);
    form_.Image1->update();
    const std::optional<std::pair<double, double>> heights = ui_.askHeights(lastStart_, lastStep_);
    if (!heights) {
        // On cancel the line goes and no edit is made. lastStart_ and lastStep_ keep their values,
        // so the next question offers them again.
        lastProfile_.reset();
        form_.Image1->update();
        return;
    }
    std::tie(lastStart_, lastStep_) = *heights;
    // The view draws the traced vertices where the export's pixels lie kExportShift on.
    Profile profile;
    profile.x0 = from.x() + kExportShift;
    profile.y0 = from.y() + kExportShift;
    profile.x1 = p.x() + kExportShift;
    profile.y1 = p.y() + kExportShift;
    profile.start = lastStart_;
    profile.step = lastStep_;
    form_.RunHandEdit(true, [&] {
        runner_.elevate(profile);
        return true;
    });
    refresh();
    form_.Image1->update();
}

void Review::contourHeightClick(QPoint at) {
    const QPointF p = ToRaster(window(), at.x(), at.y());
    // The reach is given in raster pixels: 8 screen pixels are 4 of them at zoom 2 and 16 at zoom
    // 0.5. The lower bound keeps a zoom of 0 from dividing by zero.
    const std::int32_t line = lineNear(p, kPickRadius / std::max(window().zoom, 1e-9));
    if (line < 0) return;
    const auto& heights = form_.session.heights;
    // known_ gathers the heights given click by click. When no line has a height, which none_of
    // also reports for an empty list, the gathering starts afresh, so that points from earlier
    // work are not sent along.
    if (std::none_of(heights.begin(), heights.end(), [](const auto& h) { return h.has_value(); })) known_.clear();
    const std::size_t n = static_cast<std::size_t>(line);
    // A line that has a height offers it for correction, others the height entered last. The list
    // may be shorter than the number of lines, hence the check of n before the access.
    const double offered = n < heights.size() && heights[n] ? *heights[n] : lastStart_;
    const std::optional<std::pair<double, double>> answer = ui_.askContourHeight(offered, lastStep_);
    if (!answer) return;
    std::tie(lastStart_, lastStep_) = *answer;
    // The view draws the traced vertices where the image's pixels lie kExportShift on.
    known_.push_back({p.x() + kExportShift, p.y() + kExportShift, lastStart_, false});
    HeightsRequest request;
    request.step = lastStep_;
    // The whole list goes out, not just the newest click, so the heights given before count in
    // this run too.
    request.known = known_;
    run_([&] {
        form_.RunHandEdit(true, [&] {
            runner_.heights(request);
            return true;
        });
    });
    refresh();
    form_.Image1->update();
}

// A profile is drawn either with two clicks or by dragging from its start to
// its end: a button let go away from where it went down ends it there.
void Review::profileRelease(QPoint at) {
    // After the second click of a profile the mode is off and the start is empty, so letting go of
    // that click ends here and does not begin another profile.
    if (!profile->isChecked() || !profile->isEnabled() || !profileStart_) return;
    // The length is the sum of both axes: 2 right and 2 down make 4 and still count as a click,
    // while 3 right and 2 down make 5 and end the profile where the button was released.
    if ((at - profilePressedAt_).manhattanLength() <= kDragDistance) return;  // a click: the end comes next
    profileClick(at);
}

// The modes come first, and a mode that is checked but disabled lets the click through to the
// picks. Ends are tried before connections, because a connection's line runs up to its ends and
// would otherwise compete with them for the click.
void Review::clickAt(QPoint at) {
    if (profile->isChecked() && profile->isEnabled()) {
        profileClick(at);
        return;
    }
    if (contourHeights->isChecked() && contourHeights->isEnabled()) {
        contourHeightClick(at);
        return;
    }
    if (form_.session.connections.connectionCount == 0) return;
    const std::int32_t end = endNear(at);
    if (end >= 0) {
        // A pair comes back when the click gives two ends to join. Otherwise just the picks may
        // have changed, and labels and marks are brought up to date.
        if (const auto ends = picks_.clickEnd(end)) {
            connectEnds(ends->first, ends->second);
            return;
        }
        refresh();
        form_.Image1->update();
        return;
    }
    // A click away from the ends gives up a half-picked connection. A negative result from
    // connectionNear leaves nothing selected.
    picks_.pending = -1;
    picks_.selected = connectionNear(at);
    refresh();
    form_.Image1->update();
}

void Review::connectEnds(std::int32_t a, std::int32_t b) {
    form_.RunHandEdit(false, [&] {
        runner_.connectEnds(a, b);
        return true;
    });
}

void Review::disconnectEnd(std::int32_t record) {
    form_.RunHandEdit(false, [&] {
        runner_.disconnect(record);
        return true;
    });
}

std::int32_t Review::lineNear(QPointF p, double reach) const {
    return LineNear(form_.session.theMap, {p.x(), p.y()}, reach);
}

void Review::hoverAt(QPoint at, bool inside) {
    // Kept in the view's own coordinates, because the picture's origin can change under a mouse
    // that stands still; mouseOnPicture subtracts the origin of the moment. After the mouse has
    // left, the stored point has no meaning and mouseInside_ must be checked first.
    mouse_ = at + form_.Image1->origin();
    mouseInside_ = inside;
    showCursor();
    // The profile, or the connection being made, follows the mouse.
    if (profileStart_ || picks_.pending >= 0) form_.Image1->update();
}

void Review::showCursor() {
    const Session& s = form_.session;
    const ViewWindow w = window();
    const QPoint mouse = mouseOnPicture();
    const QPointF p = ToRaster(w, mouse.x(), mouse.y());
    // Whole numbers stand for pixel centres, so pixel 7 reaches from 6.5 up to 7.5. floor is
    // needed left of and above the raster: -0.6 becomes -1 and is refused below, where a plain
    // cast would turn it into pixel 0.
    const int x = static_cast<int>(std::floor(p.x() + 0.5));
    const int y = static_cast<int>(std::floor(p.y() + 0.5));
    // Only over the raster: not beyond its edge, nor with nothing open.
    if (!mouseInside_ || s.pixels.empty() || x < 0 || y < 0 || x >= s.theMap.width || y >= s.theMap.height) {
        cursorLabel->clear();
        lineLabel->clear();
        return;
    }
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = tr("x %1, y %2").arg(x).arg(y);
    if (s.georef.geoTransform) {
        // Pixel centres, as the exports place the map coordinates.
        const auto& t = *s.georef.geoTransform;
        // The six numbers are an affine transform: t[0] and t[3] place the raster's corner, the
        // others are the steps per column and row. With 1000, 2, 0, 5000, 0, -2 the pixel x 3, y 1
        // gives 1000 + 3.5 * 2 = 1007 and 5000 - 1.5 * 2 = 4997.
        const double mx = t[0] + (x + 0.5) * t[1] + (y + 0.5) * t[2];
        const double my = t[3] + (x + 0.5) * t[4] + (y + 0.5) * t[5];
        text += QStringLiteral("  ") + tr("mapa %1; %2").arg(locale.toString(mx, 'f', 2), locale.toString(my, 'f', 2));
    }
    cursorLabel->setText(text);
    // The reach shrinks with the zoom but not below one raster pixel: 2 at zoom 2, and 1 at zoom
    // 8, where the division alone gives 0.5.
    const std::int32_t line = lineNear(p, std::max(kLineReach / w.zoom, 1.0));
    QString lineText;
    if (line >= 0) {
        lineText = tr("čára %1").arg(line);
        const auto& heights = s.heights;
        if (static_cast<std::size_t>(line) < heights.size() && heights[static_cast<std::size_t>(line)])
            lineText += QStringLiteral(" ") +
                        tr("výška %1").arg(locale.toString(*heights[static_cast<std::size_t>(line)], 'g', 10));
    }
    lineLabel->setText(lineText);
}

QPoint Review::mouseOnPicture() const { return mouse_ - form_.Image1->origin(); }

void Review::cancelModes() {
    // Read before the resets below, which would make it false. With nothing to cancel, Escape then
    // costs neither a refresh nor a repaint.
    const bool any = picks_.pending >= 0 || picks_.selected >= 0 || profileStart_ || profile->isChecked() ||
                     contourHeights->isChecked();
    picks_.pending = picks_.selected = -1;
    profileStart_.reset();
    if (profile->isChecked()) profile->setChecked(false);
    if (contourHeights->isChecked()) contourHeights->setChecked(false);
    if (!any) return;
    refresh();
    form_.Image1->update();
}

// Changes the fields alone; the labels and the view show it after the next refresh and repaint.
void Review::commandRan(bool opened) {
    lastProfile_.reset();
    note_.clear();
    if (opened) fitting_ = false;
}

// The note comes last in showCurrentError: while a mode, a pick or a numbered error has the label,
// it is kept and appears once they are gone.
void Review::showNote(const QString& note) {
    note_ = note;
    showCurrentError();
}

void Review::goToError(bool forward) {
    // Brings the list of free ends up to date first, so that the step does not land on an end
    // joined in the meantime.
    refresh();
    if (!picks_.step(forward)) return;
    const ViewWindow w = window();
    const Hbod2D p = form_.session.connections[picks_.current].endPoint;
    // Puts the end in the middle of the view by taking off half the view in raster pixels. With x
    // 500, a view 800 wide and zoom 2, h is 500.5 - 200 = 300.5, rounded to 301; SetViewPort then
    // clamps it near the raster's edge.
    showAt(w.zoom, p.x + 0.5 - w.width / (2 * w.zoom), p.y + 0.5 - w.height / (2 * w.zoom));
    // The refresh above ran before the step, so the label has to be written again for the new
    // number.
    showCurrentError();
}

void Review::showCurrentError() {
    // The mode that is on comes first: it says what the next click does.
    const ConnectionTable& table = form_.session.connections;
    QString text;
    // Asked before the checked state: once the start is set the profile mode is still on, and the
    // next branch would ask for the start a second time.
    if (profileStart_)
        text = tr("Výškový profil: klikněte na konec profilu (Esc zruší)");
    else if (profile->isChecked() && profile->isEnabled())
        text = tr("Výškový profil: klikněte na začátek profilu (Esc zruší)");
    else if (contourHeights->isChecked() && contourHeights->isEnabled())
        text = tr("Výšky vrstevnic: klikněte na vrstevnici známé výšky (Esc zruší)");
    else if (picks_.pending >= 0)
        text = tr("Vyberte druhý konec (první: %1; Esc zruší)").arg(EndName(table, picks_.pending));
    else if (picks_.selected >= 0)
        text = tr("Vybráno spojení: %1 – %2")
                   .arg(EndName(table, picks_.selected), EndName(table, table[picks_.selected].partner));
    else if (const std::size_t number = picks_.currentNumber(); number > 0)
        text = tr("Chyba %1 z %2").arg(number).arg(picks_.freeEnds.size());
    else
        text = note_;
    messageLabel->setText(text);
}

void Review::refresh() {
    const Session& s = form_.session;
    const ConnectionTable& table = s.connections;
    // Must come first: the actions, the counts and the message below are taken from the picks.
    picks_.update(table);

    const bool loaded = !s.pixels.empty();
    for (QAction* a : {zoomIn, zoomOut, zoomFit, zoomOne}) a->setEnabled(loaded);
    nextError->setEnabled(!picks_.freeEnds.empty());
    prevError->setEnabled(!picks_.freeEnds.empty());
    undo->setEnabled(runner_.history.canUndo());
    redo->setEnabled(runner_.history.canRedo());
    disconnect->setEnabled(picks_.selected >= 0);
    profile->setEnabled(form_.commands.enabled(Command::Elevate));
    contourHeights->setEnabled(form_.commands.enabled(Command::Heights));
    // The mode may stay checked while its command is disabled, and clickAt then passes it by. A
    // start already set is dropped, or its dashed line would go on following the mouse.
    if (!profile->isEnabled()) profileStart_.reset();
    for (QAction* a : {panLeft, panRight, panUp, panDown, pageUp, pageDown}) a->setEnabled(loaded);
    if (loaded) {
        // The number of errors appears once there are connections; until then the lines alone are
        // counted.
        countLabel->setText(table.connectionCount > 0
                                ? tr("čar %1, chyb %2").arg(s.theMap.lineCount).arg(picks_.freeEnds.size())
                                : tr("čar %1").arg(s.theMap.lineCount));
        const double percent = window().zoom * 100.0;
        // One decimal below 10 % keeps small zooms apart: 0.033 is shown as 3.3 and 0.5 as 50,
        // with the locale's decimal sign.
        zoomLabel->setText(QLocale().toString(percent, 'f', percent < 10.0 ? 1 : 0) + QStringLiteral(" %"));
        sizeLabel->setText(tr("%1 × %2 px").arg(s.theMap.width).arg(s.theMap.height));
    } else {
        countLabel->clear();
        zoomLabel->clear();
        sizeLabel->clear();
    }
    // The view may have moved under a mouse that stood still.
    showCursor();
    showCurrentError();
}

// The view has already moved the painter to the picture's corner, so results of ToScreen are used
// without adding the origin. Later marks cover earlier ones.
void Review::paintMarks(QPainter& painter) const {
    const ConnectionTable& table = form_.session.connections;
    const ViewWindow w = window();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Heights beside the lines, at each line's middle vertex.
    const Hmapa& map = form_.session.theMap;
    const auto& heights = form_.session.heights;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    painter.setPen(kHeightColour);
    // Both bounds are needed, as the list of heights and the list of lines need not be equally
    // long.
    for (std::size_t n = 0; n < heights.size() && n < map.lines.size(); ++n) {
        if (!heights[n]) continue;
        const Hcara& line = map.lines[n];
        // With 5 points this is index 2; a line of one point gives index 0.
        const QPointF at = ToScreen(w, line.point(line.pointCount / 2).x, line.point(line.pointCount / 2).y);
        painter.drawText(at + QPointF(4, -4), locale.toString(*heights[n], 'g', 10));
    }
    // Outside the view there is no mouse position to draw to, so the dashed line disappears until
    // the mouse is back.
    if (profileStart_ && mouseInside_) {
        painter.setPen(QPen(kHeightColour, 2, Qt::DashLine));
        painter.drawLine(ToScreen(w, profileStart_->x(), profileStart_->y()), QPointF(mouseOnPicture()));
    }
    if (lastProfile_) {
        painter.setPen(QPen(kHeightColour, 2));
        painter.drawLine(ToScreen(w, lastProfile_->first.x(), lastProfile_->first.y()),
                         ToScreen(w, lastProfile_->second.x(), lastProfile_->second.y()));
    }
    // Heights and profiles are drawn above this, as they do not depend on connections; from here
    // on the table's records are read.
    if (table.connectionCount == 0) return;
    painter.setBrush(Qt::NoBrush);
    if (picks_.selected >= 0) {
        painter.setPen(QPen(kCurrentColour, 3));
        // The selection must be one end of an existing connection: its partner is used as a record
        // number here.
        painter.drawLine(ToScreen(w, table[picks_.selected].endPoint.x, table[picks_.selected].endPoint.y),
                         ToScreen(w, table[table[picks_.selected].partner].endPoint.x,
                                  table[table[picks_.selected].partner].endPoint.y));
    }
    painter.setPen(QPen(kFreeEndColour, 2));
    // The margin of 20 pixels lets a ring centred just outside the view still show its edge. Ends
    // farther away are skipped, which spares drawing in a large raster.
    const QRectF shown = QRectF(0, 0, w.width, w.height).adjusted(-20, -20, 20, 20);
    for (const std::int32_t r : picks_.freeEnds) {
        const QPointF at = ToScreen(w, table[r].endPoint.x, table[r].endPoint.y);
        if (shown.contains(at)) painter.drawEllipse(at, kRingRadius, kRingRadius);
    }
    // The end navigated to may have been joined since; it gets its ring just while it is free.
    if (picks_.current >= 0 && table[picks_.current].partner == FreeEnd) {
        painter.setPen(QPen(kCurrentColour, 3));
        painter.drawEllipse(ToScreen(w, table[picks_.current].endPoint.x, table[picks_.current].endPoint.y),
                            kCurrentRingRadius, kCurrentRingRadius);
    }
    if (picks_.pending >= 0) {
        const QPointF at = ToScreen(w, table[picks_.pending].endPoint.x, table[picks_.pending].endPoint.y);
        painter.setPen(QPen(kPendingColour, 3));
        // Two pixels wider than the ring of a free end, so that both can be seen around the same
        // point.
        painter.drawEllipse(at, kRingRadius + 2, kRingRadius + 2);
        // The connection being made follows the mouse.
        if (mouseInside_) {
            painter.setPen(QPen(kPendingColour, 2, Qt::DashLine));
            painter.drawLine(at, QPointF(mouseOnPicture()));
        }
    }
}

}  // namespace mz
