// Reviewing in the window under Qt's offscreen platform: zoom and 1:1, the
// raster reduced for zooming out, the way through the unjoined ends, mending
// joins with the .kon they save, undo and redo, and the status bar.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QtTest>
#include <deque>
#include <random>
#include <sstream>
#include <string>

#include "app/language.h"
#include "app/layout.h"
#include "app/main_window.h"
#include "app/review.h"
#include "imageio/view_renderer.h"
#include "imageio/zoomed_view.h"
#include "join/join.h"
#include "session/edits.h"
#include "support/fake_user_interface.h"
#include "support/test_files.h"

using namespace mz;

namespace {

// The review's questions: a file left with unsaved edits stays open unless
// an answer says otherwise.
class FakeUserInterface : public test::FakeUserInterface {
public:
    FakeUserInterface() { unsavedOtherwise = UnsavedChoice::Cancel; }
};

std::uint8_t Pattern(int x, int y) { return static_cast<std::uint8_t>((x / 3 + y / 2 + (x * y) % 5) % 2); }

void Load(TForm1& form, int width, int height, std::uint8_t (*value)(int, int)) {
    form.session.theMap = Hmapa();
    form.session.theMap.width = width;
    form.session.theMap.height = height;
    form.session.pixels = PixelGrid(width, height);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) form.session.pixels[x][y] = value(x, y);
    form.session.connections = ConnectionTable();
    form.FormResize();
}

QImage Current(const TForm1& form) {
    const ViewContent content{form.session.theMap, form.session.pixels, form.session.connections};
    return RenderView(content, form.ScrollBar1->value(), form.ScrollBar2->value(), form.Image1->width(),
                      form.Image1->height());
}

// Three lines whose ends are records 0..5: line 0 from (40, 50) to (100, 50),
// line 1 from (130, 50) to (200, 50), line 2 from (60, 150) to (60, 250).
// Records 1 and 2 face each other 30 pixels apart; record 5 is an edge end.
void LoadThreeLines(TForm1& form) {
    Load(form, 700, 700, [](int, int) { return kBackground; });
    const Hbod2D points[3][2] = {{{40, 50}, {100, 50}}, {{130, 50}, {200, 50}}, {{60, 150}, {60, 250}}};
    Hmapa& map = form.session.theMap;
    for (const auto& p : points) {
        Hcara& line = map.addLine();
        line.addPoint(p[0].x, p[0].y);
        line.addPoint((p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2);
        line.addPoint(p[1].x, p[1].y);
    }
    const double pi = 3.14159265358979323846;
    const double angles[6] = {1.5 * pi, 0.5 * pi, 1.5 * pi, 0.5 * pi, pi, 0.0};
    ConnectionTable& table = form.session.connections;
    table.records.resize(6);
    table.connectionCount = 6;
    for (std::int32_t r = 0; r < 6; ++r) {
        table[r].endPoint = map.lines[static_cast<std::size_t>(r / 2)].point(r % 2 == 0 ? 0 : 2);
        table[r].angle = angles[r];
        table[r].lineIndex = r / 2;
        table[r].partner = FreeEnd;
    }
    table[5].partner = EdgeEnd;
    form.setOuterSize(QSize(615, 633));
    form.FormResize();
}

QPoint OnView(const TForm1& form, Hbod2D p) {
    return ToScreen(form.review()->window(), p.x, p.y).toPoint() + form.Image1->origin();
}

// After a join of LoadThreeLines' lines: the commands' state, as the join leaves it.
void Joined(TForm1& form) {
    form.commands.afterOpen();
    form.commands.atVectorizeStart();
    form.commands.afterVectorize();
    form.commands.atJoinStart();
    form.commands.afterJoin();
    form.FormResize();
}

// Whether `image` has a pixel of `colour` within `reach` of `at`.
bool ColourNear(const QImage& image, QPoint at, QColor colour, int reach) {
    for (int y = at.y() - reach; y <= at.y() + reach; ++y)
        for (int x = at.x() - reach; x <= at.x() + reach; ++x)
            if (image.rect().contains(x, y)) {
                const QColor c = image.pixelColor(x, y);
                // Antialiased lines blend into what lies below their edges.
                if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                        std::abs(c.blue() - colour.blue()) <=
                    30)
                    return true;
            }
    return false;
}

int CountColour(const QImage& image, QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour ? 1 : 0;
    return n;
}

// Field `field` (0 = record number) of every line of a .kon file.
QStringList KonColumn(const std::string& path, int field) {
    QStringList column;
    const QString text = QString::fromStdString(test::ReadAll(path));
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        column << line.split(QLatin1Char('\t')).value(field);
    return column;
}

}  // namespace

class ReviewTest : public QObject {
    Q_OBJECT

private slots:
    void reducedAndMagnifiedRaster_data();
    void reducedAndMagnifiedRaster();
    void zoomFitAndOneToOne();
    void navigationVisitsEachUnjoinedEnd();
    void connectAndDeleteWithTheirKon();
    void undoAndRedo();
    void historyKeepsToItsBudget();
    void statusBar();
    void contourProfile();
    void escapeEndsEveryMode();
    void contourHeightsFollowTheClicks();
    void statusBarFollowsTheView();
    void fitKeptOnResizeAndCentred();
    void keysPanAndZoom();
    void showOrHideNumbersConnectionsRaster();
    void unsavedEditsAreAskedAbout();
    void saveNamesBothFilesItReplaces();
};

void ReviewTest::reducedAndMagnifiedRaster_data() {
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("v");
    QTest::newRow("fit-like 0.05") << 0.05 << 0 << 0;
    QTest::newRow("0.3 scrolled") << 0.3 << 17 << 9;
    QTest::newRow("0.77") << 0.77 << 3 << 40;
    QTest::newRow("2x scrolled") << 2.0 << 31 << 12;
    QTest::newRow("3.5x") << 3.5 << 0 << 5;
}

// Every screen pixel against a plain reading of the rule: ink when any raster
// pixel it covers is ink (zoomed out), the one raster pixel it shows (zoomed in).
void ReviewTest::reducedAndMagnifiedRaster() {
    QFETCH(double, zoom);
    QFETCH(int, h);
    QFETCH(int, v);
    const int width = 997;
    const int height = 203;
    PixelGrid pixels(width, height);
    std::mt19937 random(7);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) pixels[x][y] = random() % 500 == 0 ? kStroke : kBackground;
    for (int y = 0; y < height; ++y) pixels[613][y] = kStroke;  // 1-pixel lines that must stay visible
    for (int x = 0; x < width; ++x) pixels[x][101] = kStroke;
    Hmapa map;
    ConnectionTable connections;
    const ViewContent content{map, pixels, connections};
    const ViewWindow window{h, v, 120, 70, zoom};
    const QImage image = RenderZoomedView(content, window);
    QCOMPARE(image.size(), QSize(120, 70));
    // Packed columns (not starting on word edges) show the same.
    PixelGrid packed(width, height, PixelGrid::Layout::Packed);
    packed.copyFrom(pixels);
    QCOMPARE(RenderZoomedView(ViewContent{map, packed, connections}, window), image);
    for (int r = 0; r < window.height; ++r)
        for (int c = 0; c < window.width; ++c) {
            const int x0 = FirstRasterPixel(h, c, zoom);
            const int y0 = FirstRasterPixel(v, r, zoom);
            QColor expected = QColor::fromRgb(kOutside);
            if (x0 < width && y0 < height) {
                const int x1 = std::min(std::max(FirstRasterPixel(h, c + 1, zoom), x0 + 1), width);
                const int y1 = std::min(std::max(FirstRasterPixel(v, r + 1, zoom), y0 + 1), height);
                bool ink = false;
                for (int x = x0; x < x1; ++x)
                    for (int y = y0; y < y1; ++y) ink = ink || pixels[x][y] == kStroke;
                expected = ink ? QColor(0, 0, 0) : QColor(255, 255, 255);
            }
            if (image.pixelColor(c, r) != expected)
                QFAIL(qPrintable(QStringLiteral("screen pixel (%1, %2)").arg(c).arg(r)));
        }
    if (zoom < 1) {
        // The thin row 101 shows as one unbroken screen row across the raster.
        int row = 0;
        while (FirstRasterPixel(v, row + 1, zoom) <= 101) ++row;
        QVERIFY(row < window.height);
        for (int c = 0; c < window.width && FirstRasterPixel(h, c, zoom) < width; ++c)
            QCOMPARE(image.pixel(c, row), qRgb(0, 0, 0));
    }
}

void ReviewTest::zoomFitAndOneToOne() {
    FakeUserInterface ui;
    TForm1 form(ui);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Load(form, 1000, 800, Pattern);
    form.setOuterSize(QSize(615, 633));
    form.ScrollBar1->setValue(123);
    form.ScrollBar2->setValue(45);
    // 1:1 is today's view, pixel for pixel, with today's scroll steps and ranges.
    QCOMPARE(form.Image1->zoom(), 1.0);
    QCOMPARE(form.Image1->picture(), Current(form));
    const ViewLayout layout = LayOutView(form.outerSize(), 1000, 800);
    QCOMPARE(form.Image1->geometry(), layout.image);

    form.review()->zoomFit->trigger();
    const double fit = FitZoom(1000, 800, form.Image1->width(), form.Image1->height());
    QCOMPARE(form.Image1->zoom(), fit);
    QCOMPARE(form.ScrollBar1->maximum(), 0);
    QCOMPARE(form.ScrollBar2->maximum(), 0);
    QCOMPARE(form.ScrollBar1->value(), 0);
    QVERIFY(!form.ScrollBar1->isVisible());
    // The raster's far corner is on screen.
    const QPointF corner = ToScreen(form.review()->window(), 999, 799);
    QVERIFY(form.Image1->rect().contains(corner.toPoint()));

    // Zooming in about a point keeps the raster point under it.
    const QPoint anchor(200, 150);
    const QPointF before = ToRaster(form.review()->window(), anchor.x(), anchor.y());
    form.review()->zoomAbout(2.0, anchor);
    QCOMPARE(form.Image1->zoom(), 2.0);
    const QPointF after = ToRaster(form.review()->window(), anchor.x(), anchor.y());
    QVERIFY(std::abs(after.x() - before.x()) <= 0.5 && std::abs(after.y() - before.y()) <= 0.5);
    QCOMPARE(form.ScrollBar1->maximum(), ScrollMaximum(1000, form.Image1->width(), 2.0));
    QCOMPARE(SteppedZoom(1.0, 1, 0.1), std::sqrt(2.0));
    QCOMPARE(SteppedZoom(1.0, -2, 0.1), 0.5);
    QCOMPARE(SteppedZoom(0.2, -3, 0.15), 0.15);  // never below the fit

    // Back at 1:1: the same pixels and ranges as a window that never zoomed.
    form.review()->zoomOne->trigger();
    QCOMPARE(form.Image1->zoom(), 1.0);
    QCOMPARE(form.ScrollBar1->maximum(), layout.scrollMax1);
    QCOMPARE(form.ScrollBar2->maximum(), layout.scrollMax2);
    QCOMPARE(form.ScrollBar1->singleStep(), 1);
    QCOMPARE(form.ScrollBar1->pageStep(), 1);
    QCOMPARE(form.Image1->picture(), Current(form));

    // The wheel scrolls, Shift + wheel sideways; the picture follows the bars.
    const int v0 = form.ScrollBar2->value();
    const int h0 = form.ScrollBar1->value();
    QWheelEvent down(QPointF(10, 10), form.Image1->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.Image1, &down);
    QCOMPARE(form.ScrollBar2->value(), v0 + 60);  // one notch: 60 screen pixels
    QWheelEvent sideways(QPointF(10, 10), form.Image1->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.Image1, &sideways);
    QVERIFY(form.ScrollBar1->value() > h0);
    QCOMPARE(form.Image1->picture(), Current(form));
    // A middle-button drag pans.
    const int h1 = form.ScrollBar1->value();
    QTest::mousePress(form.Image1, Qt::MiddleButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(form.Image1, QPoint(60, 100));
    QTest::mouseRelease(form.Image1, Qt::MiddleButton, Qt::NoModifier, QPoint(60, 100));
    QCOMPARE(form.ScrollBar1->value(), h1 + 40);
    // So does a left drag with Space held; a left click alone does not.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(form.Image1, &space);
    QTest::mousePress(form.Image1, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(form.Image1, QPoint(100, 70));
    QTest::mouseRelease(form.Image1, Qt::LeftButton, Qt::NoModifier, QPoint(100, 70));
    QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(form.Image1, &spaceUp);
    QCOMPARE(form.ScrollBar2->value(), v0 + 60 + 30);
    QTest::mouseClick(form.Image1, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QCOMPARE(form.ScrollBar2->value(), v0 + 60 + 30);
    QVERIFY(ui.errors.isEmpty());
}

void ReviewTest::navigationVisitsEachUnjoinedEnd() {
    test::TempDir dir;
    FakeUserInterface ui;
    TForm1 form(ui);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.OpenFileClick(QStringLiteral(MEZORIN_SAMPLES "/hershey_cities.bis"));
    form.Button10->click();
    form.Button18->click();
    QVERIFY(ui.errors.isEmpty());
    const QString count = ui.messages.last();
    QVERIFY(count.startsWith(QStringLiteral("Počet chyb ")));
    const std::vector<std::int32_t> ends = form.review()->freeEnds();
    QCOMPARE(QString::number(ends.size()), count.mid(11));
    QVERIFY(ends.size() >= 2);
    QVERIFY(form.review()->nextError->isEnabled());

    // N visits every free end in order and wraps; each is centred (within the
    // scroll range) and named in the status bar.
    for (std::size_t i = 0; i <= ends.size(); ++i) {
        form.review()->nextError->trigger();
        const std::int32_t r = ends[i % ends.size()];
        QCOMPARE(form.review()->currentError(), r);
        const Hbod2D p = form.session.connections[r].endPoint;
        const int wantH = std::clamp(p.x - form.Image1->width() / 2, 0, form.ScrollBar1->maximum());
        QVERIFY(std::abs(form.ScrollBar1->value() - wantH) <= 1);
        QVERIFY(form.Image1->rect().contains(OnView(form, p)));
        QCOMPARE(form.review()->messageLabel->text(),
                 QStringLiteral("Chyba %1 z %2").arg(i % ends.size() + 1).arg(ends.size()));
    }
    form.review()->prevError->trigger();
    QCOMPARE(form.review()->currentError(), ends.back());
    // The ring of the current end is drawn over the picture, not into it.
    QCOMPARE(form.Image1->picture(), Current(form));
    const QImage screen = form.Image1->grab().toImage();
    const QPoint at = OnView(form, form.session.connections[ends.back()].endPoint);
    bool ring = false;
    for (int dx = -12; dx <= 12; ++dx) ring = ring || screen.pixelColor(at + QPoint(dx, 0)) == QColor(255, 140, 0);
    QVERIFY(ring);
}

void ReviewTest::connectAndDeleteWithTheirKon() {
    test::TempDir dir;
    FakeUserInterface ui;
    TForm1 form(ui);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    LoadThreeLines(form);
    form.commands.afterOpen();
    form.commands.atVectorizeStart();
    form.commands.afterVectorize();
    form.commands.atJoinStart();
    form.Uloit1->setEnabled(true);  // as the join leaves it
    QCOMPARE(form.review()->freeEnds(), std::vector<std::int32_t>({0, 1, 2, 3, 4}));
    QCOMPARE(form.review()->countLabel->text(), QStringLiteral("čar 3, chyb 5"));

    // Click end 1, then end 2: linked as a join would link them.
    const ConnectionTable& table = form.session.connections;
    QTest::mouseClick(form.Image1, Qt::LeftButton, Qt::NoModifier, OnView(form, table[1].endPoint));
    QCOMPARE(form.review()->pendingEnd(), 1);
    QTest::mouseClick(form.Image1, Qt::LeftButton, Qt::NoModifier, OnView(form, table[2].endPoint) + QPoint(2, 1));
    QCOMPARE(table[1].partner, 2);
    QCOMPARE(table[2].partner, 1);
    QCOMPARE(table[1].distance, static_cast<std::int32_t>(MendScore(table, 1, 2)));
    QCOMPARE(table[1].distance, 30);  // facing ends 30 pixels apart: score 30 + 0
    QCOMPARE(table[1].partnerLine, 1);
    QCOMPARE(table[2].partnerLine, 0);
    QCOMPARE(form.review()->countLabel->text(), QStringLiteral("čar 3, chyb 3"));
    QVERIFY(form.review()->undo->isEnabled());

    const std::string car = dir.path("mended.car");
    ui.answers.push_back(QString::fromStdString(car));
    form.Uloit1->trigger();
    QCOMPARE(KonColumn(dir.path("mended.kon"), 4), QStringList({"-1", "2", "1", "-1", "-1", "-3"}));
    QCOMPARE(KonColumn(dir.path("mended.kon"), 5).mid(1, 2), QStringList({"30", "30"}));

    // An end cannot be connected twice: clicking a linked end picks nothing.
    QTest::mouseClick(form.Image1, Qt::LeftButton, Qt::NoModifier, OnView(form, table[0].endPoint));
    QTest::mouseClick(form.Image1, Qt::LeftButton, Qt::NoModifier, OnView(form, table[1].endPoint));
    QCOMPARE(table[0].partner, FreeEnd);
    QCOMPARE(form.review()->pendingEnd(), -1);

    // Click the connection between them, Delete: both ends free again.
    const QPoint middle = (OnView(form, table[1].endPoint) + OnView(form, table[2].endPoint)) / 2;
    QTest::mouseClick(form.Image1, Qt::LeftButton, Qt::NoModifier, middle);
    QCOMPARE(form.review()->selectedConnection(), 1);
    QVERIFY(form.review()->disconnect->isEnabled());
    form.review()->disconnect->trigger();
    QCOMPARE(table[1].partner, FreeEnd);
    QCOMPARE(table[2].partner, FreeEnd);
    QCOMPARE(form.review()->countLabel->text(), QStringLiteral("čar 3, chyb 5"));
    ui.answers.push_back(QString::fromStdString(car));
    form.Uloit1->trigger();
    QCOMPARE(KonColumn(dir.path("mended.kon"), 4), QStringList({"-1", "-1", "-1", "-1", "-1", "-3"}));
    // The freed ends keep the distance and line of their last link, as the join's release does.
    QCOMPARE(KonColumn(dir.path("mended.kon"), 7).mid(1, 2), QStringList({"1", "0"}));

    // The command layer refuses what the clicks cannot do, naming the end.
    ui.errors.clear();
    QVERIFY_THROWS_EXCEPTION(MezorinError, ConnectEnds(form.session.connections, 0, 0));
    QVERIFY_THROWS_EXCEPTION(MezorinError, ConnectEnds(form.session.connections, 0, 6));
    QVERIFY_THROWS_EXCEPTION(MezorinError, DisconnectEnds(form.session.connections, 3));
    QVERIFY(ui.errors.isEmpty());
}

void ReviewTest::undoAndRedo() {
    FakeUserInterface ui;
    TForm1 form(ui);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.OpenFileClick(QStringLiteral(MEZORIN_SAMPLES "/hershey_cities.bis"));
    QVERIFY(!form.review()->undo->isEnabled());
    const PixelGrid opened = form.session.pixels.clone();
    const auto same = [](const PixelGrid& a, const PixelGrid& b) { return a.samePixels(b); };

    form.Button2->click();  // repair
    const PixelGrid repaired = form.session.pixels.clone();
    form.Button13->click();  // thin
    form.Button12->click();  // thin-auto
    QCOMPARE(form.session.thinningCount, 1);
    QVERIFY(!same(form.session.pixels, repaired));

    form.review()->undo->trigger();
    form.review()->undo->trigger();
    QVERIFY(same(form.session.pixels, repaired));
    QCOMPARE(form.session.thinningCount, 0);
    QCOMPARE(form.Image1->picture(), Current(form));
    form.review()->undo->trigger();
    QVERIFY(same(form.session.pixels, opened));
    QVERIFY(!form.review()->undo->isEnabled());
    form.review()->redo->trigger();
    QVERIFY(same(form.session.pixels, repaired));
    QVERIFY(form.Button10->isEnabled() && form.Button2->isEnabled());

    // Vectorize and join start afresh; the edits after the join undo and redo.
    form.Button10->click();
    QVERIFY(!form.review()->undo->isEnabled());
    form.Button18->click();
    ConnectionTable& table = form.session.connections;
    std::int32_t linked = 0;
    while (table[linked].partner < 0) ++linked;
    const std::int32_t partner = table[linked].partner;
    form.review()->clickAt(((OnView(form, table[linked].endPoint) + OnView(form, table[partner].endPoint)) / 2));
    const std::int32_t selected = form.review()->selectedConnection();
    QVERIFY(selected >= 0);
    const std::int32_t other = table[selected].partner;
    form.review()->disconnect->trigger();
    QCOMPARE(table[selected].partner, FreeEnd);
    const bool saveBefore = form.Uloit1->isEnabled();
    form.review()->undo->trigger();
    QCOMPARE(table[selected].partner, other);
    QCOMPARE(table[other].partner, selected);
    QCOMPARE(form.Uloit1->isEnabled(), saveBefore);
    QVERIFY(!form.Button18->isEnabled() && !form.Button10->isEnabled() && !form.Button2->isEnabled());
    form.review()->redo->trigger();
    QCOMPARE(table[selected].partner, FreeEnd);
    QVERIFY(ui.errors.isEmpty());
}

void ReviewTest::historyKeepsToItsBudget() {
    Session session;
    session.pixels = PixelGrid(100, 100);
    session.pixels.fill(kBackground);
    CommandState state;
    // Room for two snapshots of the 10 000-byte grid, not three.
    EditHistory history(25000);
    for (std::uint8_t step = 0; step < 3; ++step) {
        history.beforeGridChange(session, state);
        session.pixels[step][0] = kStroke;
    }
    QCOMPARE(history.undoCount(), std::size_t{2});
    QVERIFY(history.bytes() <= history.budget());
    QVERIFY(history.undo(session, state));
    QVERIFY(history.undo(session, state));
    QVERIFY(!history.undo(session, state));
    QCOMPARE(session.pixels[0][0], kStroke);  // the oldest step is gone for good
    QCOMPARE(session.pixels[1][0], kBackground);

    // A grid larger than the whole budget is not kept at all; budget 0 keeps nothing.
    EditHistory small(5000);
    small.beforeGridChange(session, state);
    QVERIFY(!small.canUndo());
    EditHistory none;
    none.beforeConnectionChange(session, state);
    QVERIFY(!none.canUndo());
}

void ReviewTest::statusBar() {
    FakeUserInterface ui;
    TForm1 form(ui);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    LoadThreeLines(form);
    // The status bar sits below the design area: the layout above it is unchanged.
    QCOMPARE(form.statusBar()->height(), kStatusBarHeight);
    QCOMPARE(form.outerSize(), QSize(615, 633));
    QCOMPARE(form.Image1->geometry(), QRect(0, 0, 505, 553));
    QCOMPARE(form.ProgressBar1->geometry(), QRect(0, 576, 605, 8));
    QVERIFY(form.statusBar()->geometry().top() >= form.centralWidget()->geometry().bottom());

    QTest::mouseMove(form.Image1, OnView(form, Hbod2D{150, 51}));
    QCOMPARE(form.review()->cursorLabel->text(), QStringLiteral("x 150, y 51"));
    QCOMPARE(form.review()->lineLabel->text(), QStringLiteral("čára 1"));
    QCOMPARE(form.review()->countLabel->text(), QStringLiteral("čar 3, chyb 5"));
    QTest::mouseMove(form.Image1, OnView(form, Hbod2D{300, 300}));
    QCOMPARE(form.review()->lineLabel->text(), QString());

    // With a georeference, map coordinates of the pixel's centre follow.
    form.session.georef.geoTransform = std::array<double, 6>{1000.0, 2.0, 0.0, 5000.0, 0.0, -2.0};
    QTest::mouseMove(form.Image1, OnView(form, Hbod2D{10, 20}));
    QCOMPARE(form.review()->cursorLabel->text(),
             QStringLiteral("x 10, y 20  mapa 1021%1; 4959%1").arg(QLocale().decimalPoint() + QStringLiteral("00")));
    QVERIFY(ui.errors.isEmpty());
}

void ReviewTest::contourProfile() {
    QVERIFY(InstallLanguage(Language::Czech));
    FakeUserInterface ui;
    TForm1 form(ui);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    LoadThreeLines(form);
    QVERIFY(!form.review()->profile->isEnabled());  // heights need a join first
    form.commands.afterJoin();
    form.FormResize();
    QVERIFY(form.review()->profile->isEnabled());
    form.review()->profile->setChecked(true);

    // From above line 0 down across it and then across the upright line 2.
    QCOMPARE(form.review()->messageLabel->text(),
             QStringLiteral("Výškový profil: klikněte na začátek profilu (Esc zruší)"));
    QTest::mouseClick(form.Image1, Qt::LeftButton, Qt::NoModifier, OnView(form, Hbod2D{50, 30}));
    QCOMPARE(form.review()->messageLabel->text(),
             QStringLiteral("Výškový profil: klikněte na konec profilu (Esc zruší)"));
    QTest::mouseClick(form.Image1, Qt::LeftButton, Qt::NoModifier, OnView(form, Hbod2D{65, 230}));
    QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.errors.join('\n')));
    // One profile ends the mode; its line stays drawn until the next command.
    QVERIFY(!form.review()->profile->isChecked());
    QVERIFY(form.review()->lastProfile().has_value());
    QVERIFY(ColourNear(form.Image1->grab().toImage(), OnView(form, Hbod2D{58, 130}), QColor(0, 80, 220), 3));
    const auto& heights = form.session.heights;
    QCOMPARE(heights.size(), std::size_t{3});
    QCOMPARE(heights[0], std::optional<double>(100.0));
    QCOMPARE(heights[1], std::optional<double>());
    QCOMPARE(heights[2], std::optional<double>(110.0));
    // What elevate says comes in the window's language (Czech unless asked).
    QCOMPARE(ui.messages.last(), QStringLiteral("Výšky: slité čáry (2) dostaly výšky 100 až 110"));
    QTest::mouseMove(form.Image1, OnView(form, Hbod2D{60, 200}));
    QCOMPARE(form.review()->lineLabel->text(), QStringLiteral("čára 2 výška 110"));
    // The heights are drawn over the picture, which stays the renderer's.
    QCOMPARE(form.Image1->picture(), Current(form));

    // A cancelled question changes nothing.
    ui.heights.reset();
    form.review()->profile->setChecked(true);
    QTest::mouseClick(form.Image1, Qt::LeftButton, Qt::NoModifier, OnView(form, Hbod2D{50, 30}));
    QTest::mouseClick(form.Image1, Qt::LeftButton, Qt::NoModifier, OnView(form, Hbod2D{200, 30}));
    QCOMPARE(heights[0], std::optional<double>(100.0));
    QCOMPARE(heights[1], std::optional<double>());

    QVERIFY(!form.review()->lastProfile().has_value());
    // A drag draws the profile too: down at its start, up at its end.
    ui.heights = std::pair{200.0, 5.0};
    form.review()->profile->setChecked(true);
    QTest::mousePress(form.Image1, Qt::LeftButton, Qt::NoModifier, OnView(form, Hbod2D{50, 30}));
    QTest::mouseMove(form.Image1, OnView(form, Hbod2D{58, 130}));
    QTest::mouseRelease(form.Image1, Qt::LeftButton, Qt::NoModifier, OnView(form, Hbod2D{65, 230}));
    QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.errors.join('\n')));
    QCOMPARE(heights[0], std::optional<double>(200.0));
    QCOMPARE(heights[2], std::optional<double>(205.0));
    QVERIFY2(ui.messages.last().startsWith(QStringLiteral("Výšky: slitá čára č. ")), qPrintable(ui.messages.last()));
}

// "Výšky vrstevnic": a click on a contour asks its height; once two known
// heights tell which way the ground rises, every contour between and beyond
// follows, and the line under the mouse says its height.
void ReviewTest::contourHeightsFollowTheClicks() {
    QVERIFY(InstallLanguage(Language::Czech));
    FakeUserInterface ui;
    TForm1 form(ui);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Four contours across the sheet at y = 100, 200, 300, 400, unjoined.
    Load(form, 700, 700, [](int, int) { return kBackground; });
    Hmapa& map = form.session.theMap;
    ConnectionTable& table = form.session.connections;
    for (int k = 0; k < 4; ++k) {
        Hcara& line = map.addLine();
        for (int x = 0; x <= 696; x += 58) line.addPoint(x, 100 * (k + 1));
    }
    table.records.resize(8);
    table.connectionCount = 8;
    for (std::int32_t r = 0; r < 8; ++r) {
        const Hcara& line = map.lines[static_cast<std::size_t>(r / 2)];
        table[r].endPoint = r % 2 == 0 ? line.points.front() : line.points.back();
        table[r].angle = r % 2 == 0 ? 3.14159265358979323846 : 0.0;
        table[r].lineIndex = r / 2;
        table[r].partner = EdgeEnd;
    }
    form.setOuterSize(QSize(615, 633));
    form.FormResize();
    Joined(form);
    Review& review = *form.review();
    QVERIFY(review.contourHeights->isEnabled());
    review.contourHeights->setChecked(true);

    // One known height: the way up is still open.
    ui.contourHeights = {150.0, 130.0};
    QTest::mouseClick(form.Image1, Qt::LeftButton, Qt::NoModifier, OnView(form, Hbod2D{300, 101}));
    QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.errors.join('\n')));
    const auto& heights = form.session.heights;
    QCOMPARE(heights.size(), std::size_t{4});
    QCOMPARE(heights[0], std::optional<double>(150.0));
    QCOMPARE(heights[1], std::optional<double>());
    // A second one, two contours down: the rest follow, the one beyond too.
    QTest::mouseClick(form.Image1, Qt::LeftButton, Qt::NoModifier, OnView(form, Hbod2D{420, 299}));
    QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.errors.join('\n')));
    QCOMPARE(heights, (std::vector<std::optional<double>>{150.0, 140.0, 130.0, 120.0}));
    QCOMPARE(form.session.heightSources[1], HeightSource::Derived);
    QCOMPARE(form.session.heightSources[2], HeightSource::Known);
    QVERIFY(review.contourHeights->isChecked());
    QTest::mouseMove(form.Image1, OnView(form, Hbod2D{200, 400}));
    QCOMPARE(review.lineLabel->text(), QStringLiteral("čára 3 výška 120"));
    // A click on a contour that has a height offers it; Cancel changes nothing.
    ui.contourHeights = {std::nullopt};
    QTest::mouseClick(form.Image1, Qt::LeftButton, Qt::NoModifier, OnView(form, Hbod2D{100, 200}));
    QCOMPARE(ui.offeredHeights.last(), 140.0);
    QCOMPARE(heights, (std::vector<std::optional<double>>{150.0, 140.0, 130.0, 120.0}));
}

// Esc ends whatever is half done: the end picked first (with the line that
// follows the mouse from it), a profile begun and its mode, a selection, the
// contour heights mode.
void ReviewTest::escapeEndsEveryMode() {
    FakeUserInterface ui;
    TForm1 form(ui);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    LoadThreeLines(form);
    Joined(form);
    const ConnectionTable& table = form.session.connections;
    Review& review = *form.review();
    const QColor pendingGreen(0, 170, 0);

    // Reached with N, then picked: the hint says what comes next.
    QTest::keyClick(&form, Qt::Key_N);
    QCOMPARE(review.currentError(), 0);
    QTest::mouseClick(form.Image1, Qt::LeftButton, Qt::NoModifier, OnView(form, table[1].endPoint));
    QCOMPARE(review.pendingEnd(), 1);
    QCOMPARE(review.messageLabel->text(), QStringLiteral("Vyberte druhý konec (první: čára 0, konec; Esc zruší)"));
    // A line follows the mouse from the end picked.
    QTest::mouseMove(form.Image1, OnView(form, Hbod2D{100, 250}));
    QVERIFY(ColourNear(form.Image1->grab().toImage(), OnView(form, Hbod2D{100, 150}), pendingGreen, 4));
    QTest::keyClick(&form, Qt::Key_Escape);
    QCOMPARE(review.pendingEnd(), -1);
    QVERIFY(!ColourNear(form.Image1->grab().toImage(), OnView(form, Hbod2D{100, 150}), pendingGreen, 4));
    // The next click picks afresh rather than connecting.
    QTest::mouseClick(form.Image1, Qt::LeftButton, Qt::NoModifier, OnView(form, table[2].endPoint));
    QCOMPARE(review.pendingEnd(), 2);
    QCOMPARE(table[1].partner, FreeEnd);
    QTest::mouseClick(form.Image1, Qt::LeftButton, Qt::NoModifier, OnView(form, table[1].endPoint));
    QCOMPARE(table[2].partner, 1);

    // A connection is named by its lines and their ends.
    const QPoint middle = (OnView(form, table[1].endPoint) + OnView(form, table[2].endPoint)) / 2;
    QTest::mouseClick(form.Image1, Qt::LeftButton, Qt::NoModifier, middle);
    QCOMPARE(review.selectedConnection(), 1);
    QCOMPARE(review.messageLabel->text(), QStringLiteral("Vybráno spojení: čára 0, konec – čára 1, začátek"));
    QTest::keyClick(&form, Qt::Key_Escape);
    QCOMPARE(review.selectedConnection(), -1);
    QVERIFY(!review.disconnect->isEnabled());

    // The profile: Esc drops the start and leaves the mode.
    review.profile->setChecked(true);
    QTest::mouseClick(form.Image1, Qt::LeftButton, Qt::NoModifier, OnView(form, Hbod2D{50, 30}));
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(!review.profile->isChecked());
    QTest::mouseClick(form.Image1, Qt::LeftButton, Qt::NoModifier, OnView(form, Hbod2D{65, 230}));
    QVERIFY(form.session.heights.empty());
    QCOMPARE(review.messageLabel->text(), QStringLiteral("Chyba 1 z 3"));  // N's end is still the current one

    // The contour heights mode stays on through its clicks, each a hand edit
    // of the heights, until Esc.
    review.contourHeights->setChecked(true);
    QCOMPARE(review.messageLabel->text(),
             QStringLiteral("Výšky vrstevnic: klikněte na vrstevnici známé výšky (Esc zruší)"));
    QTest::mouseClick(form.Image1, Qt::LeftButton, Qt::NoModifier, OnView(form, Hbod2D{60, 200}));
    QVERIFY(review.contourHeights->isChecked());
    QVERIFY(form.session.heights.size() > 2 && form.session.heights[2] == 0.0);  // the height offered first
    QVERIFY(!form.MayDropWork());                                                // asked, and cancelled
    QVERIFY(ui.unsavedAsked.last().contains(QStringLiteral("Výšky vrstevnic nejsou exportovány.")));
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(!review.contourHeights->isChecked());
    QCOMPARE(review.messageLabel->text(), QStringLiteral("Chyba 1 z 3"));
    QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.errors.join('\n')));
}

// The cursor's place, the zoom and the raster's size follow every move of the
// view, keys included, and the place shows only over the raster.
void ReviewTest::statusBarFollowsTheView() {
    FakeUserInterface ui;
    TForm1 form(ui);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    LoadThreeLines(form);
    Review& review = *form.review();
    QCOMPARE(review.zoomLabel->text(), QStringLiteral("100 %"));
    QCOMPARE(review.sizeLabel->text(), QStringLiteral("700 × 700 px"));
    const QPoint mouse(100, 100);
    QTest::mouseMove(form.Image1, mouse);
    QCOMPARE(review.cursorLabel->text(), QStringLiteral("x 100, y 100"));
    auto cursorAt = [&] {
        const QPointF p =
            ToRaster(review.window(), mouse.x() - form.Image1->origin().x(), mouse.y() - form.Image1->origin().y());
        return QStringLiteral("x %1, y %2")
            .arg(static_cast<int>(std::floor(p.x() + 0.5)))
            .arg(static_cast<int>(std::floor(p.y() + 0.5)));
    };
    // Keys that move the view, the mouse standing still (+ zooms about it,
    // so the place under it stays).
    struct Step {
        Qt::Key key;
        const char* zoom;
        bool moves;
    };
    for (const Step& step :
         {Step{Qt::Key_F, "72 %", true}, Step{Qt::Key_1, "100 %", true}, Step{Qt::Key_Right, "100 %", true},
          Step{Qt::Key_Plus, "141 %", false}, Step{Qt::Key_N, "141 %", true}}) {
        const QString before = review.cursorLabel->text();
        QTest::keyClick(&form, step.key);
        QCOMPARE(review.zoomLabel->text(), QString::fromUtf8(step.zoom));
        QCOMPARE(review.cursorLabel->text(), cursorAt());
        QCOMPARE(review.cursorLabel->text() != before, step.moves);
    }
    // Zoomed out, the band beside the raster shows no place.
    QTest::keyClick(&form, Qt::Key_F);
    QVERIFY(form.Image1->origin().y() > 0);
    QTest::mouseMove(form.Image1, QPoint(100, form.Image1->height() - 3));
    QCOMPARE(review.cursorLabel->text(), QString());
    QTest::mouseMove(form.Image1, QPoint(100, form.Image1->height() / 2));
    QVERIFY(!review.cursorLabel->text().isEmpty());
    QVERIFY(ui.errors.isEmpty());
}

// "Celý rastr" keeps the whole raster in view as the window changes size,
// centred, until the user zooms.
void ReviewTest::fitKeptOnResizeAndCentred() {
    FakeUserInterface ui;
    TForm1 form(ui);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Load(form, 1000, 400, Pattern);
    form.setOuterSize(QSize(615, 633));
    form.review()->zoomFit->trigger();
    for (const QSize size : {QSize(615, 480), QSize(400, 450), QSize(700, 300)}) {
        form.setOuterSize(size);
        QTRY_COMPARE(form.outerSize(), size);
        const QSize view = form.Image1->size();
        const double fit = FitZoom(1000, 400, view.width(), view.height());
        QCOMPARE(form.Image1->zoom(), fit);
        const QSize picture = form.Image1->picture().size();
        QCOMPARE(form.Image1->origin(),
                 QPoint((view.width() - picture.width()) / 2, (view.height() - picture.height()) / 2));
        QVERIFY(std::abs(picture.width() - 1000 * fit) < 1 || std::abs(picture.height() - 400 * fit) < 1);
        // The picture is the renderer's view of the whole raster at that zoom.
        const ViewContent content{form.session.theMap, form.session.pixels, form.session.connections};
        QCOMPARE(form.Image1->picture(),
                 RenderZoomedView(content, ViewWindow{0, 0, picture.width(), picture.height(), fit}));
    }
    // Once the user zooms, a resize keeps the zoom.
    form.review()->zoomIn->trigger();
    const double zoom = form.Image1->zoom();
    form.setOuterSize(QSize(615, 480));
    QTRY_COMPARE(form.outerSize(), QSize(615, 480));
    QCOMPARE(form.Image1->zoom(), zoom);
    QVERIFY(ui.errors.isEmpty());
}

void ReviewTest::keysPanAndZoom() {
    FakeUserInterface ui;
    TForm1 form(ui);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    Load(form, 1000, 1600, Pattern);
    form.setOuterSize(QSize(615, 633));
    QCOMPARE(form.Image1->size(), QSize(505, 553));
    // The arrows move the view by an eighth of it, Page Down by the view less that.
    QTest::keyClick(&form, Qt::Key_Right);
    QCOMPARE(form.ScrollBar1->value(), 505 / 8);
    QTest::keyClick(&form, Qt::Key_Left);
    QCOMPARE(form.ScrollBar1->value(), 0);
    QTest::keyClick(&form, Qt::Key_Down);
    QCOMPARE(form.ScrollBar2->value(), 553 / 8);
    QTest::keyClick(&form, Qt::Key_PageDown);
    QCOMPARE(form.ScrollBar2->value(), 553 / 8 + 553 - 553 / 8);
    QTest::keyClick(&form, Qt::Key_PageUp);
    QCOMPARE(form.ScrollBar2->value(), 553 / 8);
    QCOMPARE(form.Image1->picture(), Current(form));
    // The bars keep their own steps of one pixel.
    QCOMPARE(form.ScrollBar1->singleStep(), 1);
    QCOMPARE(form.ScrollBar2->pageStep(), 1);
    // Ctrl++ and Ctrl+− zoom as + and − do.
    QTest::keyClick(&form, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(form.Image1->zoom(), std::sqrt(2.0));
    QTest::keyClick(&form, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(form.Image1->zoom(), 1.0);
    QVERIFY(ui.errors.isEmpty());
}

void ReviewTest::showOrHideNumbersConnectionsRaster() {
    FakeUserInterface ui;
    TForm1 form(ui);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    LoadThreeLines(form);
    Joined(form);
    form.session.pixels[300][300] = kStroke;
    form.review()->connectEnds(1, 2);
    Review& review = *form.review();
    const QColor aqua(0, 255, 255);
    const QColor red(255, 0, 0);
    const QImage all = form.Image1->picture();
    QVERIFY(CountColour(all, aqua) > 0);
    QCOMPARE(all.pixelColor(300, 300), QColor(0, 0, 0));

    review.showConnections->setChecked(false);
    QCOMPARE(CountColour(form.Image1->picture(), aqua), 0);
    review.showConnections->setChecked(true);
    QCOMPARE(form.Image1->picture(), all);

    review.showNumbers->setChecked(false);
    ViewContent noNumbers{form.session.theMap, form.session.pixels, form.session.connections};
    noNumbers.showNumbers = false;
    QCOMPARE(form.Image1->picture(), RenderView(noNumbers, 0, 0, 505, 553));
    QVERIFY(CountColour(form.Image1->picture(), red) < CountColour(all, red));
    QVERIFY(CountColour(form.Image1->picture(), red) > 0);  // the lines stay
    review.showNumbers->setChecked(true);

    review.showRaster->setChecked(false);
    QCOMPARE(form.Image1->picture().pixelColor(300, 300), QColor(255, 255, 255));
    QCOMPARE(CountColour(form.Image1->picture(), red), CountColour(all, red));
    review.showRaster->setChecked(true);
    QCOMPARE(form.Image1->picture(), all);
    QVERIFY(ui.errors.isEmpty());
}

// Hand edits (connections mended or deleted, heights) are asked about before
// they would be lost; what the commands made by themselves is not.
void ReviewTest::unsavedEditsAreAskedAbout() {
    test::TempDir dir;
    const std::string other = dir.path("other.bis");
    test::WriteAll(other, test::SelectionBytes(std::vector<std::string>(20, std::string(30, '.'))));
    FakeUserInterface ui;
    TForm1 form(ui);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    LoadThreeLines(form);
    Joined(form);
    QVERIFY(!form.unsavedEdits());
    QVERIFY(form.MayDropWork());
    QCOMPARE(ui.unsavedAsked.size(), 0);

    form.review()->connectEnds(1, 2);
    QVERIFY(form.unsavedEdits());
    QVERIFY(form.isWindowModified());
    // Zrušit: closing, opening a file (from the dialog, a list or a drop) all stop.
    ui.unsaved = {UnsavedChoice::Cancel};
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    QVERIFY(ui.unsavedAsked.last().contains(QStringLiteral("Spojení upravená ručně")));
    ui.unsaved = {UnsavedChoice::Cancel};
    form.OpenFileClick(QString::fromStdString(other));
    QCOMPARE(form.session.theMap.width, 700);
    ui.unsaved = {UnsavedChoice::Cancel};
    ui.answers.push_back(QString::fromStdString(other));
    form.Otevt1->trigger();
    QCOMPARE(form.session.theMap.width, 700);
    QCOMPARE(ui.answers.size(), std::size_t{1});  // the dialog never came
    ui.answers.clear();

    // Uložit, then the save dialog cancelled: the work stays.
    ui.unsaved = {UnsavedChoice::Save};
    QVERIFY(!form.close());
    QVERIFY(form.unsavedEdits());
    // Uložit and a file: saved, then gone.
    const std::string car = dir.path("kept.car");
    ui.unsaved = {UnsavedChoice::Save};
    ui.answers.push_back(QString::fromStdString(car));
    QVERIFY(form.MayDropWork());
    QCOMPARE(KonColumn(dir.path("kept.kon"), 4), QStringList({"-1", "2", "1", "-1", "-1", "-3"}));
    QVERIFY(!form.unsavedEdits());
    QVERIFY(!form.isWindowModified());

    // Deleting a connection is an edit; Zahodit lets the other file open.
    form.review()->disconnectEnd(1);
    QVERIFY(form.unsavedEdits());
    ui.unsaved = {UnsavedChoice::Discard};
    const qsizetype asked = ui.unsavedAsked.size();
    form.OpenFileClick(QString::fromStdString(other));
    QCOMPARE(ui.unsavedAsked.size(), asked + 1);
    QCOMPARE(form.session.theMap.width, 30);
    QVERIFY(!form.unsavedEdits());

    // Vectorize and join make results nobody edited: nothing to ask.
    form.Button10->click();
    form.Button18->click();
    QVERIFY(!form.unsavedEdits());
    QVERIFY(form.close());
    QCOMPARE(ui.unsavedAsked.size(), asked + 1);
    QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.errors.join('\n')));
}

// Saving over an earlier result asks once, naming both files it replaces;
// the status bar says what was saved.
void ReviewTest::saveNamesBothFilesItReplaces() {
    test::TempDir dir;
    FakeUserInterface ui;
    TForm1 form(ui);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    LoadThreeLines(form);
    Joined(form);
    form.Uloit1->setEnabled(true);
    const std::string car = dir.path("mapa.car");
    ui.answers.push_back(QString::fromStdString(car));
    form.Uloit1->trigger();
    QCOMPARE(ui.confirmations, QStringList());
    QCOMPARE(form.review()->messageLabel->text(), QStringLiteral("Uloženo: mapa.car a mapa.kon"));
    const std::string kon = test::ReadAll(dir.path("mapa.kon"));

    form.review()->connectEnds(1, 2);
    QCOMPARE(form.review()->messageLabel->text(), QString());
    ui.overwrite = false;
    ui.answers.push_back(QString::fromStdString(car));
    form.Uloit1->trigger();
    QCOMPARE(ui.confirmations, QStringList({"Soubory mapa.car a mapa.kon už existují. Nahradit je?"}));
    QCOMPARE(test::ReadAll(dir.path("mapa.kon")), kon);
    QVERIFY(form.unsavedEdits());

    // Only the .kon left: the question names it alone.
    QFile::remove(QString::fromStdString(car));
    ui.overwrite = true;
    ui.answers.push_back(QString::fromStdString(car));
    form.Uloit1->trigger();
    QCOMPARE(ui.confirmations.last(), QStringLiteral("Soubor mapa.kon už existuje. Nahradit ho?"));
    QVERIFY(test::ReadAll(dir.path("mapa.kon")) != kon);
    QVERIFY(!form.unsavedEdits());
    QVERIFY(ui.errors.isEmpty());
}

QTEST_MAIN(ReviewTest)
#include "review_test.moc"
