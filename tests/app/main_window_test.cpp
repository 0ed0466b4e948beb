// The main window under Qt's offscreen platform: controls, layout, enabling,
// scrolling, the rendered view and failures. Dialogs and message boxes are
// replaced by a fake that answers from a queue and records what was shown.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <deque>
#include <filesystem>
#include <string>

#include "app/layout.h"
#include "app/main_window.h"
#include "app/threshold_dialog.h"
#include "imageio/view_renderer.h"
#include "filters/filters.h"
#include "io/selection_file.h"
#include "join/join.h"
#include "support/colour_sheet.h"
#include "support/fake_user_interface.h"
#include "support/test_files.h"
#include "vectorize/vectorize.h"

using namespace mz;

namespace {

// Runs the desktop program without a display in `folder` on `input`, its
// standard output a pipe whose reader is gone, its standard error into
// `errFile`; returns the exit status (128 + signal when a signal ended it).
int RunWithoutDisplayIntoClosedPipe(const std::string& folder, const std::string& input, const std::string& errFile) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    ::close(fds[0]);
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) ::unsetenv(name);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        const char* program = MEZORIN_BIN_DIR "/mezorin";
        ::execl(program, program, input.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// The threshold of an image: Otsu's as without a dialog, inverted or
// cancelled as set, or the real dialog in its colour mode.
class FakeUserInterface : public test::FakeUserInterface {
public:
    bool cancelThreshold = false;
    bool invertThreshold = false;
    QSize lastPreview;
    std::optional<ThresholdChoice> askThreshold(const LuminanceHistogram& histogram, const QImage& preview) override {
        lastPreview = preview.size();
        if (cancelThreshold) return std::nullopt;
        std::optional<ThresholdChoice> choice = UserInterface::askThreshold(histogram, preview);
        choice->invert = invertThreshold;
        return choice;
    }
    // An image in colour: the real dialog, clicked in its preview at the
    // image's pixel `pickOnImage` (of an image of `imageSize`); without a
    // pixel, the threshold as above.
    int strokeAsked = 0;
    std::optional<QPoint> pickOnImage;
    QSize imageSize;
    int swatchesShown = 0;
    std::optional<ThresholdChoice> askStroke(const LuminanceHistogram& histogram, const QImage& previewLuminance,
                                             const QImage& previewColour, const std::vector<ColourClass>& classes,
                                             std::vector<Rgb>& inks) override {
        ++strokeAsked;
        if (!pickOnImage) return askThreshold(histogram, previewLuminance);
        ThresholdDialog dialog(histogram, previewLuminance, previewColour, classes);
        swatchesShown = static_cast<int>(dialog.swatches.size());
        const QSize shown = previewColour.size();
        const QPoint at((ThresholdDialog::kPreviewWidth - shown.width()) / 2 +
                            (2 * pickOnImage->x() + 1) * shown.width() / (2 * imageSize.width()),
                        (ThresholdDialog::kPreviewHeight - shown.height()) / 2 +
                            (2 * pickOnImage->y() + 1) * shown.height() / (2 * imageSize.height()));
        QTest::mouseClick(dialog.previewLabel, Qt::LeftButton, Qt::NoModifier, at);
        inks = dialog.inks();
        QStringList colours;
        for (const Rgb& ink : inks) colours << QString::fromStdString(ColourText(ink));
        pickedColours = colours.join(',');
        return dialog.choice();
    }
    QString pickedColours;  // as --ink-colour takes them
};

// The enabled commands as the controls show them; button and menu of one
// command must agree.
QString Enabling(const TForm1& form) {
    QStringList on;
    if (form.Otevt1->isEnabled() && form.Soubor1->menuAction()->isEnabled()) on << "open";
    if (form.Uloit1->isEnabled()) on << "save";
    const bool filters = form.Filtr1->menuAction()->isEnabled();
    if (form.Button2->isEnabled() != filters || form.Button12->isEnabled() != filters ||
        form.Button13->isEnabled() != filters)
        on << "FILTERS-DISAGREE";
    if (filters) on << "filters";
    if (form.Button10->isEnabled()) on << "vectorize";
    if (form.Button18->isEnabled()) on << "join";
    if (form.ScrollBar1->isEnabled() != form.ScrollBar2->isEnabled()) on << "SCROLL-DISAGREE";
    if (form.ScrollBar1->isEnabled()) on << "scroll";
    return on.join(' ');
}

// A raster whose value at (x, y) is `value(x, y)`, written as a selection file.
template <typename Value>
void WriteRaster(const std::string& path, int width, int height, Value value) {
    std::vector<std::string> rows(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '.'));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (value(x, y) == kStroke) rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = '#';
    test::WriteAll(path, test::SelectionBytes(rows));
}

// A pattern that tells neighbouring columns and rows apart.
std::uint8_t Pattern(int x, int y) { return static_cast<std::uint8_t>((x / 3 + y / 2 + (x * y) % 5) % 2); }

bool Coloured(QColor c) { return !(c.red() == c.green() && c.green() == c.blue()); }
bool IsRed(QColor c) { return c == QColor(255, 0, 0); }
bool IsAqua(QColor c) { return c == QColor(0, 255, 255); }
QColor RasterColour(std::uint8_t value) { return value == kStroke ? QColor(0, 0, 0) : QColor(255, 255, 255); }

// Every uncoloured pixel of `image` shows the raster at offset (h, v);
// returns the first mismatch as text, or an empty string.
QString CompareWithRaster(const QImage& image, const PixelGrid& pixels, int h, int v) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (!Coloured(c) && c != RasterColour(pixels[h + x][v + y]))
                return QStringLiteral("view pixel (%1, %2) does not show raster (%3, %4)")
                    .arg(x)
                    .arg(y)
                    .arg(h + x)
                    .arg(v + y);
        }
    return {};
}

// Puts a raster straight into the window's session, as a load would, and lays out.
void LoadDirectly(TForm1& form, int width, int height, std::uint8_t (*value)(int, int)) {
    form.session.theMap = Hmapa();
    form.session.theMap.width = width;
    form.session.theMap.height = height;
    form.session.pixels = PixelGrid(width, height);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) form.session.pixels[x][y] = value(x, y);
    form.session.connections = ConnectionTable();
    form.FormResize();
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void controlsAndStartUp();
    void commandTableInTheWindow();
    void openScrollsAndClamps();
    void viewRendering();
    void redrawAfterScrollingShowsNoOldLines();
    void failuresKeepTheProgramRunning();
    void wholeSession();
    void withoutDisplayRunsThePipeline();
    void imagesAndExport();
    void imagesInColour();
};

void MainWindowTest::layout_data() {
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QSize>("raster");
    QTest::addColumn<QSize>("firstCorrection");  // invalid: none
    QTest::addColumn<QSize>("settled");
    QTest::addColumn<QSize>("view");
    QTest::addColumn<int>("buttonLeft");
    QTest::addColumn<int>("progressTop");
    QTest::addColumn<int>("progressWidth");
    QTest::addColumn<int>("max1");
    QTest::addColumn<int>("max2");
    QTest::addColumn<bool>("visible1");
    QTest::addColumn<bool>("visible2");

    // The empty document at start-up: width is corrected first, then height.
    QTest::newRow("empty document") << QSize(615, 633) << QSize(0, 0) << QSize(200, 633) << QSize(200, 220)
                                    << QSize(0, 0) << 113 << 163 << 190 << 0 << 0 << false << false;
    QTest::newRow("300x200 raster") << QSize(700, 500) << QSize(300, 200) << QSize(410, 500) << QSize(410, 280)
                                    << QSize(300, 200) << 323 << 223 << 400 << 0 << 0 << false << false;
    QTest::newRow("1000x800 raster") << QSize(615, 633) << QSize(1000, 800) << QSize() << QSize(615, 633)
                                     << QSize(505, 553) << 528 << 576 << 605 << 495 << 247 << true << true;
    QTest::newRow("dragged too wide") << QSize(1300, 633) << QSize(1000, 800) << QSize(1110, 633) << QSize(1110, 633)
                                      << QSize(1000, 553) << 1023 << 576 << 1100 << 0 << 247 << false << true;
    QTest::newRow("dragged too narrow") << QSize(150, 633) << QSize(1000, 800) << QSize(200, 633) << QSize(200, 633)
                                        << QSize(90, 553) << 113 << 576 << 190 << 910 << 247 << true << true;
    QTest::newRow("tiny raster keeps the minimum")
        << QSize(615, 633) << QSize(20, 30) << QSize(200, 633) << QSize(200, 220) << QSize(20, 30) << 113 << 163 << 190
        << 0 << 0 << false << false;
}

void MainWindowTest::layout() {
    QFETCH(QSize, outer);
    QFETCH(QSize, raster);
    QFETCH(QSize, firstCorrection);
    QFETCH(QSize, settled);
    QFETCH(QSize, view);

    const std::optional<QSize> first = FormResize(outer, raster.width(), raster.height());
    QCOMPARE(first.value_or(QSize()), firstCorrection);
    QCOMPARE(SettledFormSize(outer, raster.width(), raster.height()), settled);
    QVERIFY(!FormResize(settled, raster.width(), raster.height()));

    // The limits handed to the window manager agree with the corrections.
    const QSize max = MaximumFormSize(raster.width(), raster.height());
    QCOMPARE(SettledFormSize(QSize(5000, 5000), raster.width(), raster.height()), max);
    QCOMPARE(SettledFormSize(QSize(1, 1), raster.width(), raster.height()), MinimumFormSize());

    const ViewLayout layout = LayOutView(settled, raster.width(), raster.height());
    QCOMPARE(layout.image, QRect(QPoint(0, 0), view));
    QCOMPARE(layout.scrollBar1, QRect(0, view.height(), view.width(), 16));
    QCOMPARE(layout.scrollBar2, QRect(view.width(), 0, 16, view.height()));
    QTEST(layout.buttonLeft, "buttonLeft");
    QTEST(layout.progressBar.top(), "progressTop");
    QTEST(layout.progressBar.width(), "progressWidth");
    QTEST(layout.scrollMax1, "max1");
    QTEST(layout.scrollMax2, "max2");
    QTEST(layout.scrollVisible1, "visible1");
    QTEST(layout.scrollVisible2, "visible2");
}

void MainWindowTest::controlsAndStartUp() {
    FakeUserInterface ui;
    TForm1 form(ui);

    // Design geometry and captions before the first resize.
    QCOMPARE(form.objectName(), QStringLiteral("Form1"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Mezorin"));
    QCOMPARE(form.Image1->geometry(), QRect(0, 0, 505, 553));
    QCOMPARE(form.ScrollBar1->geometry(), QRect(0, 552, 505, 16));
    QCOMPARE(form.ScrollBar2->geometry(), QRect(504, 0, 16, 553));
    QCOMPARE(form.ProgressBar1->geometry(), QRect(0, 576, 505, 8));
    QCOMPARE(form.ScrollBar1->orientation(), Qt::Horizontal);
    QCOMPARE(form.ScrollBar2->orientation(), Qt::Vertical);
    QCOMPARE(form.ProgressBar1->minimum(), 0);
    QCOMPARE(form.ProgressBar1->maximum(), 100);
    QCOMPARE(form.ProgressBar1->value(), 0);
    const struct {
        QPushButton* button;
        const char* name;
        QString caption;
        int top;
    } buttons[] = {{form.Button2, "Button2", QStringLiteral("Oprava"), 0},
                   {form.Button12, "Button12", QStringLiteral("Štíhlení auto"), 32},
                   {form.Button13, "Button13", QStringLiteral("Štíhlení"), 64},
                   {form.Button10, "Button10", QStringLiteral("Vektorizace"), 96},
                   {form.Button18, "Button18", QStringLiteral("Pospojovat"), 128}};
    for (const auto& b : buttons) {
        QCOMPARE(b.button->objectName(), QString::fromLatin1(b.name));
        QCOMPARE(b.button->text(), b.caption);
        QCOMPARE(b.button->geometry(), QRect(528, b.top, 75, 25));
        QCOMPARE(form.findChild<QPushButton*>(QString::fromLatin1(b.name)), b.button);
    }

    // Menus: captions exact (the thinning item keeps its own spelling); the
    // file items have the usual shortcuts, the filters none. "Soubor" ends
    // with the recent files and "Konec", each after a separator. The view and edit menus of
    // the review follow the design's two and the menu of the two commands
    // that only had buttons.
    const QList<QAction*> menus = form.MainMenu1->actions();
    QCOMPARE(menus.size(), 5);
    QCOMPARE(menus[0]->text(), QStringLiteral("Soubor"));
    QCOMPARE(menus[1]->text(), QStringLiteral("Filtr"));
    QCOMPARE(menus[2]->text(), QStringLiteral("Čáry"));  // "Vektorizace" and "Pospojovat"
    QCOMPARE(menus[3]->text(), QStringLiteral("Zobrazit"));
    QCOMPARE(menus[4]->text(), QStringLiteral("Úpravy"));
    QCOMPARE(form.Soubor1->objectName(), QStringLiteral("Soubor1"));
    QCOMPARE(form.Filtr1->objectName(), QStringLiteral("Filtr1"));
    QStringList items;
    for (QAction* item : form.Soubor1->actions() + form.Filtr1->actions()) {
        if (item->isSeparator() || item->menu() != nullptr) continue;
        items << item->objectName() + "=" + item->text();
        if (form.Filtr1->actions().contains(item)) QVERIFY(item->shortcut().isEmpty());
    }
    QCOMPARE(form.Otevt1->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    const QList<QAction*> fileItems = form.Soubor1->actions();
    QCOMPARE(fileItems.at(fileItems.size() - 3)->menu()->objectName(), QStringLiteral("recentMenu"));
    QVERIFY(fileItems.at(fileItems.size() - 2)->isSeparator());
    QCOMPARE(items, QStringList({"Otevt1=Otevřít", "Uloit1=Uložit", "Exportovat1=Exportovat…", "Konec1=Konec",
                                 "Oprava1=Oprava", "thlen1=Štíhlení auto", "theln11=Štíhelní"}));

    // File dialogs.
    QCOMPARE(form.OpenDialog1->objectName(), QStringLiteral("OpenDialog1"));
    QCOMPARE(form.OpenDialog1->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(form.OpenDialog1->nameFilters().first(), QStringLiteral("Selekce (*.bis)"));  // then the images
    QCOMPARE(form.OpenDialog1->defaultSuffix(), QStringLiteral("bis"));
    QCOMPARE(form.SaveDialog1->objectName(), QStringLiteral("SaveDialog1"));
    QCOMPARE(form.SaveDialog1->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(form.SaveDialog1->nameFilters(), QStringList({"cary (*.car)"}));
    QCOMPARE(form.SaveDialog1->defaultSuffix(), QStringLiteral("car"));

    // Focus order of the controls that take focus with Tab; the progress bar,
    // between Button13 and Button18, takes none.
    QCOMPARE(form.ProgressBar1->focusPolicy(), Qt::NoFocus);
    QStringList order;
    QWidget* w = form.Button10;
    do {
        if (w->focusPolicy() & Qt::TabFocus) order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != form.Button10);
    QCOMPARE(order,
             QStringList({"Button10", "Button12", "Button13", "Button18", "Button2", "ScrollBar1", "ScrollBar2"}));

    // State 1: only Open.
    QCOMPARE(Enabling(form), QStringLiteral("open"));
    QCOMPARE(form.session.thinningCount, 0);

    // Showing the empty window shrinks it to the minimum and lays it out.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.outerSize(), QSize(200, 220));
    QCOMPARE(form.Image1->size(), QSize(0, 0));
    QCOMPARE(form.Button2->pos(), QPoint(113, 0));
    QCOMPARE(form.Button18->pos(), QPoint(113, 128));
    QCOMPARE(form.ProgressBar1->geometry(), QRect(0, 163, 190, 8));
    QVERIFY(!form.ScrollBar1->isVisible());
    QVERIFY(!form.ScrollBar2->isVisible());

    // The window cannot be made smaller than the minimum nor, with no raster, larger.
    form.setOuterSize(QSize(150, 150));
    QCOMPARE(form.outerSize(), QSize(200, 220));
    form.setOuterSize(QSize(400, 400));
    QCOMPARE(form.outerSize(), QSize(200, 220));

    // Cancelling the open dialog changes nothing.
    form.Otevt1->trigger();
    QCOMPARE(ui.dialogs, QStringList({"OpenDialog1"}));
    QCOMPARE(Enabling(form), QStringLiteral("open"));
    QVERIFY(ui.errors.isEmpty());
}

// Every row of the command table with a caption has its button (in the
// column, in table order) and its menu item with its key, and they run the
// command and follow its enabling.
void MainWindowTest::commandTableInTheWindow() {
    FakeUserInterface ui;
    TForm1 form(ui);
    int buttons = 0;
    auto check = [&] {
        for (const CommandInfo& info : AllCommands()) {
            const QString word = QString::fromLatin1(info.word.data(), static_cast<qsizetype>(info.word.size()));
            if (info.caption.empty()) {
                QVERIFY2(info.button.empty() && info.menu == MenuGroup::None, qPrintable(word));
                continue;
            }
            QVERIFY2(!info.button.empty() || info.menu != MenuGroup::None, qPrintable(word));
            const bool enabled = form.commands.enabled(info.command);
            // What it does, in the window's language, on its button and item.
            const QString tip = QCoreApplication::translate("Mezorin", std::string(info.tip).c_str());
            if (!info.button.empty()) {
                auto* button = form.findChild<QPushButton*>(QString::fromLatin1(info.button.data()));
                QVERIFY2(button != nullptr, qPrintable(word));
                QCOMPARE(button->text(), QCoreApplication::translate("Mezorin", std::string(info.caption).c_str()));
                QCOMPARE(button->isEnabled(), enabled);
                QVERIFY2(button->toolTip().startsWith(tip) && !tip.isEmpty(), qPrintable(word));
            }
            if (info.menu != MenuGroup::None) {
                QMenu* menu = info.menu == MenuGroup::File     ? form.Soubor1
                              : info.menu == MenuGroup::Filter ? form.Filtr1
                              : info.menu == MenuGroup::Lines  ? form.findChild<QMenu*>(QStringLiteral("Cary1"))
                                                               : form.findChild<QMenu*>(QStringLiteral("Upravy1"));
                auto* item = menu->findChild<QAction*>(QString::fromLatin1(info.item.data()));
                QVERIFY2(item != nullptr && menu->actions().contains(item), qPrintable(word));
                QCOMPARE(item->text(), QCoreApplication::translate("Mezorin", std::string(info.menuCaption()).c_str()));
                QCOMPARE(item->shortcut(), QKeySequence(QString::fromLatin1(info.key.data())));
                QVERIFY2(item->toolTip().startsWith(tip) && !tip.isEmpty(), qPrintable(word));
                // A whole menu is disabled, or the item itself.
                QCOMPARE(item->isEnabled() && menu->menuAction()->isEnabled(), enabled);
            }
        }
    };
    for (const CommandInfo& info : AllCommands()) buttons += info.button.empty() ? 0 : 1;
    QCOMPARE(static_cast<int>(form.centralWidget()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly).size()),
             buttons);
    check();

    // Through the states: opened, vectorized (each a button or an item of the table).
    test::TempDir dir;
    const std::string path = dir.path("table.bis");
    WriteRaster(path, 40, 30, [](int x, int y) { return x == 5 || y == 7 ? kStroke : kBackground; });
    ui.answers.push_back(QString::fromStdString(path));
    form.Otevt1->trigger();
    QCOMPARE(form.session.theMap.width, 40);
    check();
    form.Button10->click();
    QVERIFY(form.commands.enabled(Command::Save) && !form.commands.enabled(Command::Vectorize));
    check();
}

void MainWindowTest::openScrollsAndClamps() {
    test::TempDir dir;
    const std::string wide = dir.path("wide.bis");
    const std::string narrow = dir.path("narrow.bis");
    WriteRaster(wide, 1000, 800, Pattern);
    WriteRaster(narrow, 600, 700, [](int x, int y) { return static_cast<std::uint8_t>(1 - Pattern(x, y)); });

    FakeUserInterface ui;
    TForm1 form(ui);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    ui.answers.push_back(QString::fromStdString(wide));
    form.Otevt1->trigger();
    QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.errors.join('\n')));
    QCOMPARE(Enabling(form), QStringLiteral("open filters vectorize scroll"));
    QCOMPARE(form.session.theMap.width, 1000);
    // Open drives the bar to the raster height and leaves it there.
    QCOMPARE(form.progress().max(), 800);
    QCOMPARE(form.progress().position(), 800);
    QCOMPARE(form.ProgressBar1->maximum(), 800);
    QCOMPARE(form.ProgressBar1->value(), 800);
    // Opening does not enlarge the window; the user does, up to what the raster needs.
    QCOMPARE(form.outerSize(), QSize(200, 220));
    form.setOuterSize(QSize(2000, 2000));
    QCOMPARE(form.outerSize(), QSize(1110, 880));
    form.setOuterSize(QSize(615, 633));
    QCOMPARE(form.outerSize(), QSize(615, 633));
    QCOMPARE(form.Image1->size(), QSize(505, 553));
    QCOMPARE(form.ScrollBar1->maximum(), 495);
    QCOMPARE(form.ScrollBar2->maximum(), 247);
    QVERIFY(form.ScrollBar1->isVisible() && form.ScrollBar2->isVisible());

    // Scrolling to the far corner redraws from there.
    form.ScrollBar1->setValue(495);
    form.ScrollBar2->setValue(247);
    QCOMPARE(form.Image1->picture().size(), QSize(505, 553));
    QCOMPARE(CompareWithRaster(form.Image1->picture(), form.session.pixels, 495, 247), QString());

    // A narrower and lower raster: the positions drop to the new maxima and the
    // view shows the new raster from there.
    ui.answers.push_back(QString::fromStdString(narrow));
    form.Otevt1->trigger();
    QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.errors.join('\n')));
    QCOMPARE(form.outerSize(), QSize(615, 633));
    QCOMPARE(form.ScrollBar1->maximum(), 95);
    QCOMPARE(form.ScrollBar1->value(), 95);
    QCOMPARE(form.ScrollBar2->maximum(), 147);
    QCOMPARE(form.ScrollBar2->value(), 147);
    QCOMPARE(form.Image1->picture().size(), QSize(505, 553));
    QCOMPARE(CompareWithRaster(form.Image1->picture(), form.session.pixels, 95, 147), QString());
    QCOMPARE(form.Image1->picture().pixelColor(0, 0), RasterColour(form.session.pixels[95][147]));

    // A raster narrower than the window shrinks the window to fit; the bars go.
    const std::string small = dir.path("small.bis");
    WriteRaster(small, 300, 200, Pattern);
    ui.answers.push_back(QString::fromStdString(small));
    form.Otevt1->trigger();
    QCOMPARE(form.outerSize(), QSize(410, 280));
    QCOMPARE(form.Image1->size(), QSize(300, 200));
    QCOMPARE(form.ScrollBar1->value(), 0);
    QCOMPARE(form.ScrollBar2->value(), 0);
    QVERIFY(!form.ScrollBar1->isVisible() && !form.ScrollBar2->isVisible());
    // Once enabled by the first Open, the bars stay enabled.
    QCOMPARE(Enabling(form), QStringLiteral("open filters vectorize scroll"));
    QCOMPARE(CompareWithRaster(form.Image1->picture(), form.session.pixels, 0, 0), QString());
}

void MainWindowTest::viewRendering() {
    PixelGrid pixels(60, 50);
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 50; ++y) pixels[x][y] = Pattern(x, y);
    Hmapa map;
    map.width = 60;
    map.height = 50;
    ConnectionTable connections;
    const ViewContent content{map, pixels, connections};

    // No lines and no connections: the raster alone, shifted by the offsets.
    const QImage plain = RenderView(content, 7, 5, 40, 30);
    QCOMPARE(plain.size(), QSize(40, 30));
    QCOMPARE(plain.format(), QImage::Format_RGB888);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) QCOMPARE(plain.pixelColor(x, y), RasterColour(pixels[7 + x][5 + y]));

    // A line of one point: its number goes to the raster origin, shifted by
    // the offsets, and its polyline is a pen move alone.
    map.addLine().addPoint(45, 45);
    auto colouredIn = [](const QImage& image, QRect area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (Coloured(image.pixelColor(x, y))) ++n;
        return n;
    };
    const QImage atOrigin = RenderView(content, 0, 0, 60, 50);
    QVERIFY(colouredIn(atOrigin, QRect(0, 0, 12, 16)) > 0);
    QCOMPARE(colouredIn(atOrigin, QRect(0, 0, 60, 50)), colouredIn(atOrigin, QRect(0, 0, 12, 16)));
    QCOMPARE(CompareWithRaster(RenderView(content, 20, 20, 40, 30), pixels, 20, 20), QString());
    QCOMPARE(colouredIn(RenderView(content, 20, 20, 40, 30), QRect(0, 0, 40, 30)), 0);

    // A line across the window (number 1), a vertical line (number 2), and a
    // connection that crosses it.
    Hcara& across = map.addLine();
    across.addPoint(0, 40);
    across.addPoint(30, 40);
    across.addPoint(59, 40);
    Hcara& upright = map.addLine();
    upright.addPoint(50, 10);
    upright.addPoint(50, 30);
    // Records 0 and 1 linked (drawn twice, same segment), 2 free, 3 an edge end.
    connections.records.resize(4);
    connections.connectionCount = 4;
    connections[0].endPoint = {20, 20};
    connections[0].partner = 1;
    connections[1].endPoint = {56, 20};
    connections[1].partner = 0;
    connections[2].endPoint = {10, 10};
    connections[2].partner = FreeEnd;
    connections[3].endPoint = {12, 33};
    connections[3].partner = EdgeEnd;

    const int h = 20, v = 20;
    const QImage view = RenderView(content, h, v, 40, 30);
    // The red polyline on row 40, offset by the scroll position, to the clipped edge.
    for (int x = 0; x < 40; ++x) QVERIFY2(IsRed(view.pixelColor(x, 40 - v)), qPrintable(QString::number(x)));
    for (int y = 20; y <= 30; ++y)
        if (y != 20) QVERIFY(IsRed(view.pixelColor(50 - h, y - v)));
    // The connection is aqua and drawn after the lines, so it covers the crossing.
    for (int x = 20; x <= 56; ++x) QVERIFY(IsAqua(view.pixelColor(x - h, 20 - v)));
    // Free and edge ends draw nothing; labels start at their lines' second points.
    QVERIFY(colouredIn(view, QRect(30 - h, 41 - v, 8, 8)) > 0);   // "1" below row 40 from x = 30
    QVERIFY(colouredIn(view, QRect(51 - h, 30 - v, 8, 12)) > 0);  // "2" from (50, 30)
    QCOMPARE(colouredIn(view, QRect(0, 1, 29, 18)), 0);
    QCOMPARE(CompareWithRaster(view, pixels, h, v), QString());
    const QImage unscrolled = RenderView(content, 0, 0, 60, 50);
    QCOMPARE(unscrolled.pixelColor(10, 10), RasterColour(pixels[10][10]));
    QCOMPARE(unscrolled.pixelColor(12, 33), RasterColour(pixels[12][33]));

    // The whole map: offsets 0 and the raster's size.
    const QImage whole = RenderWholeMap(content);
    QCOMPARE(whole.size(), QSize(60, 50));
    QVERIFY(IsRed(whole.pixelColor(59, 40)));
    QVERIFY(IsRed(whole.pixelColor(50, 12)));
    QVERIFY(IsAqua(whole.pixelColor(56, 20)));

    // A window outside the raster is a programming error, not a read past the grid.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, RenderView(content, 10, 0, 55, 10));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, RenderView(content, 0, -1, 5, 10));
    QVERIFY(RenderView(content, 60, 50, 0, 0).isNull());
}

void MainWindowTest::redrawAfterScrollingShowsNoOldLines() {
    FakeUserInterface ui;
    TForm1 form(ui);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    LoadDirectly(form, 600, 650, [](int, int) { return kBackground; });
    form.setOuterSize(QSize(615, 633));
    QCOMPARE(form.Image1->size(), QSize(505, 553));

    Hcara& line = form.session.theMap.addLine();
    line.addPoint(10, 100);
    line.addPoint(400, 100);
    form.ScrollBar2->setValue(1);  // a scroll redraws
    const QImage before = form.Image1->picture();
    QVERIFY(IsRed(before.pixelColor(200, 99)));

    form.ScrollBar2->setValue(40);
    form.ScrollBar1->setValue(30);
    const QImage after = form.Image1->picture();
    QVERIFY(IsRed(after.pixelColor(200, 60)));
    QVERIFY(IsRed(after.pixelColor(400 - 30, 60)));
    for (int x = 0; x < after.width(); ++x) QCOMPARE(after.pixelColor(x, 99), QColor(Qt::white));
    QCOMPARE(CompareWithRaster(after, form.session.pixels, 30, 40), QString());
}

void MainWindowTest::failuresKeepTheProgramRunning() {
    test::TempDir dir;
    const std::string good = dir.path("good.bis");
    const std::string bad = dir.path("bad.bis");
    const std::string column = dir.path("column.bis");
    WriteRaster(good, 250, 240, Pattern);
    test::WriteAll(bad, test::SelectionBytes({"#.#.", "..##"}).substr(0, 8));  // the bit block is missing
    WriteRaster(column, 1, 40, [](int, int y) { return static_cast<std::uint8_t>(y % 2); });

    FakeUserInterface ui;
    TForm1 form(ui);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ui.answers.push_back(QString::fromStdString(good));
    form.Otevt1->trigger();
    QVERIFY(ui.errors.isEmpty());
    const QImage shown = form.Image1->picture();

    // A bad file: one error box, the current work stays.
    ui.answers.push_back(QString::fromStdString(bad));
    form.Otevt1->trigger();
    QCOMPARE(ui.errors.size(), 1);
    QVERIFY(ui.errors[0].contains("bad.bis"));
    QVERIFY(ui.messages.isEmpty());
    QCOMPARE(form.session.theMap.width, 250);
    QCOMPARE(form.session.pixels.width(), 250);
    QCOMPARE(Enabling(form), QStringLiteral("open filters vectorize scroll"));
    QCOMPARE(form.Image1->picture(), shown);

    // A one-column raster makes the one-sided thinning fail: an error box, no
    // side change, and the window goes on with the next command.
    ui.answers.push_back(QString::fromStdString(column));
    form.Otevt1->trigger();
    QCOMPARE(ui.errors.size(), 1);
    QTest::mouseClick(form.Button13, Qt::LeftButton);
    QCOMPARE(ui.errors.size(), 2);
    QCOMPARE(form.session.thinningCount, 0);
    QCOMPARE(Enabling(form), QStringLiteral("open filters vectorize scroll"));
    QVERIFY2(ui.errors[1].contains("too narrow to thin"), qPrintable(ui.errors[1]));

    ui.answers.push_back(QString::fromStdString(good));
    form.Otevt1->trigger();
    QCOMPARE(ui.errors.size(), 2);
    QCOMPARE(form.session.theMap.width, 250);
    QCOMPARE(CompareWithRaster(form.Image1->picture(), form.session.pixels, 0, 0), QString());
}

void MainWindowTest::wholeSession() {
    test::TempDir dir;
    const QString sample = QStringLiteral(MEZORIN_SAMPLES "/hershey_cities.bis");
    const QString result = QString::fromStdString(dir.path("cities.car"));
    FakeUserInterface ui;
    TForm1 form(ui);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto noErrors = [&] { return ui.errors.isEmpty() ? QString() : ui.errors.join('\n'); };

    ui.answers.push_back(sample);
    form.Otevt1->trigger();
    QCOMPARE(noErrors(), QString());
    QCOMPARE(Enabling(form), QStringLiteral("open filters vectorize scroll"));
    form.setOuterSize(QSize(615, 633));
    QCOMPARE(CompareWithRaster(form.Image1->picture(), form.session.pixels, 0, 0), QString());

    // The filters through their buttons and their menu items.
    for (QPushButton* button : {form.Button2, form.Button12, form.Button13}) {
        button->click();
        QCOMPARE(Enabling(form), QStringLiteral("open filters vectorize scroll"));
    }
    for (QAction* item : {form.Oprava1, form.thlen1, form.theln11}) {
        item->trigger();
        QCOMPARE(Enabling(form), QStringLiteral("open filters vectorize scroll"));
    }
    QCOMPARE(noErrors(), QString());
    QCOMPARE(form.session.thinningCount, 2);
    const int width = form.session.theMap.width;
    QCOMPARE(form.progress().max(), 3 * width - 6);
    QCOMPARE(CompareWithRaster(form.Image1->picture(), form.session.pixels, 0, 0), QString());

    // State 3: vectorized.
    form.Button10->click();
    QCOMPARE(noErrors(), QString());
    QCOMPARE(ui.messages, QStringList({"Hotovo"}));
    QCOMPARE(Enabling(form), QStringLiteral("open save join scroll"));
    QVERIFY(form.session.theMap.lineCount > 0);
    QCOMPARE(form.progress().max(), form.session.theMap.height / 2);
    // The traced lines are drawn in red over the raster.
    const Hbod2D p = form.session.theMap.lines[0].point(0);
    if (p.x < form.Image1->width() && p.y < form.Image1->height())
        QVERIFY(IsRed(form.Image1->picture().pixelColor(p.x, p.y)) ||
                IsAqua(form.Image1->picture().pixelColor(p.x, p.y)));

    // State 4: joined.
    form.Button18->click();
    QCOMPARE(noErrors(), QString());
    QCOMPARE(ui.messages.size(), 2);
    QVERIFY(ui.messages[1].startsWith(QStringLiteral("Počet chyb ")));
    QCOMPARE(Enabling(form), QStringLiteral("open save scroll"));
    QCOMPARE(form.session.connections.connectionCount, 2 * form.session.theMap.lineCount);

    ui.answers.push_back(result);
    form.Uloit1->trigger();
    QCOMPARE(noErrors(), QString());
    QCOMPARE(ui.dialogs.last(), QStringLiteral("SaveDialog1"));
    const std::string car = test::ReadAll(result.toStdString());
    const std::string kon = test::ReadAll(dir.path("cities.kon"));
    const std::string header = std::to_string(form.session.theMap.height) + "\t" + std::to_string(width) + "\r\n";
    QCOMPARE(car.substr(0, header.size()), header);
    QCOMPARE(static_cast<int>(std::count(kon.begin(), kon.end(), '\n')), form.session.connections.connectionCount);
    QCOMPARE(Enabling(form), QStringLiteral("open save scroll"));

    // Open from state 4: state 2 with "Uložit" still enabled; "Pospojovat" stays off.
    ui.answers.push_back(sample);
    form.Otevt1->trigger();
    QCOMPARE(Enabling(form), QStringLiteral("open save filters vectorize scroll"));
    QCOMPARE(form.session.theMap.lineCount, 0);
    QCOMPARE(form.session.connections.connectionCount, 0);
    QCOMPARE(CompareWithRaster(form.Image1->picture(), form.session.pixels, form.ScrollBar1->value(),
                               form.ScrollBar2->value()),
             QString());
    form.Button10->click();
    QCOMPARE(Enabling(form), QStringLiteral("open save join scroll"));
    // Open from state 3: state 2 with "Uložit" and "Pospojovat" still enabled.
    ui.answers.push_back(sample);
    form.Otevt1->trigger();
    QCOMPARE(Enabling(form), QStringLiteral("open save filters vectorize join scroll"));
    QCOMPARE(noErrors(), QString());
}

void MainWindowTest::withoutDisplayRunsThePipeline() {
    test::TempDir dir;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(QString::fromStdString(dir.root().string()));
    program.start(QStringLiteral(MEZORIN_BIN_DIR "/mezorin"), {QStringLiteral(MEZORIN_SAMPLES "/hershey_cities.bis")});
    QVERIFY(program.waitForFinished(300000));
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY2(out.startsWith(QStringLiteral("mezorin: no display")), qPrintable(out));
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(out.contains(QStringLiteral("Hotovo")) && out.contains(QStringLiteral("Počet chyb ")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("hershey_cities.car")) && out.contains(QStringLiteral("hershey_cities.kon")),
             qPrintable(out));
    QVERIFY(!test::ReadAll(dir.path("hershey_cities.car")).empty());
    QVERIFY(std::filesystem::exists(dir.path("hershey_cities.kon")));

    // An output that is the input itself is refused before anything runs.
    const std::string raster = test::ReadAll(MEZORIN_SAMPLES "/hershey_cities.bis");
    test::WriteAll(dir.path("in.bis"), raster);
    std::filesystem::create_symlink("in.bis", dir.path("link.bis"));
    program.start(QStringLiteral(MEZORIN_BIN_DIR "/mezorin"), {QStringLiteral("in.bis"), QStringLiteral("link.bis")});
    QVERIFY(program.waitForFinished(300000));
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitCode(), 1);
    QVERIFY2(err.contains(QStringLiteral("would overwrite the input file")), qPrintable(err));
    QVERIFY(test::ReadAll(dir.path("in.bis")) == raster);

    // A standard output that nobody reads any more does not stop the work.
    std::filesystem::remove(dir.path("hershey_cities.car"));
    QCOMPARE(
        RunWithoutDisplayIntoClosedPipe(dir.root().string(), MEZORIN_SAMPLES "/hershey_cities.bis", dir.path("err")),
        0);
    const std::string lost = test::ReadAll(dir.path("err"));
    QVERIFY2(lost.find("standard output was closed") != std::string::npos &&
                 lost.find("standard output was closed") == lost.rfind("standard output was closed"),
             lost.c_str());
    QVERIFY(!test::ReadAll(dir.path("hershey_cities.car")).empty());
}

// "Otevřít" reads images as well, through the threshold question; "Exportovat…"
// follows the enabling of "Uložit".
void MainWindowTest::imagesAndExport() {
    test::TempDir dir;
    const int width = 40;
    const int height = 30;
    auto ink = [](int x, int y) {
        return (x > 5 && x < 30 && y > 8 && y < 14) || (x > 20 && x < 26 && y > 3 && y < 27);
    };
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(230);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (ink(x, y)) image.setPixel(x, y, qRgb(20, 20, 20));
    const QString png = QString::fromStdString(dir.path("drawing.png"));
    QVERIFY(image.save(png));
    WriteRaster(dir.path("drawing.bis"), width, height,
                [&](int x, int y) { return ink(x, y) ? kStroke : kBackground; });

    FakeUserInterface ui;
    TForm1 form(ui);
    QCOMPARE(form.OpenDialog1->nameFilters().first(), QStringLiteral("Selekce (*.bis)"));
    QVERIFY(form.OpenDialog1->nameFilters().join(' ').contains(QStringLiteral("*.png")));
    QVERIFY(!form.Exportovat1->isEnabled());

    // Cancelling the threshold question changes nothing.
    ui.cancelThreshold = true;
    ui.answers.push_back(png);
    form.Otevt1->trigger();
    QCOMPARE(form.session.theMap.width, 0);
    QCOMPARE(Enabling(form), QStringLiteral("open"));

    ui.cancelThreshold = false;
    ui.answers.push_back(png);
    form.Otevt1->trigger();
    QCOMPARE(ui.errors, QStringList());
    Session fromSelection;
    Progress progress;
    ReadSelectionFile(dir.path("drawing.bis"), fromSelection, progress);
    QCOMPARE(form.session.theMap.width, width);
    QCOMPARE(form.session.theMap.height, height);
    QVERIFY(form.session.pixels.samePixels(fromSelection.pixels));
    QCOMPARE(Enabling(form), QStringLiteral("open filters vectorize scroll"));
    QVERIFY(!form.Exportovat1->isEnabled());
    QCOMPARE(ui.lastPreview, QSize(560, 420));  // the image fitted into the dialog's preview
    QCOMPARE(ui.strokeAsked, 0);                // a grey image has no colour mode

    // Light strokes on a dark ground: the answer's rule reaches the raster.
    ui.invertThreshold = true;
    ui.answers.push_back(png);
    form.Otevt1->trigger();
    QCOMPARE(ui.errors, QStringList());
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) QCOMPARE(form.session.pixels[x][y], ink(x, y) ? kBackground : kStroke);
    ui.invertThreshold = false;

    ui.answers.push_back(QString::fromStdString(dir.path("sample.bis")));
    test::WriteAll(dir.path("sample.bis"), test::ReadAll(MEZORIN_SAMPLES "/hershey_cities.bis"));
    form.Otevt1->trigger();
    form.Button10->click();
    QVERIFY(form.Exportovat1->isEnabled());
    form.Button18->click();
    QVERIFY(form.Exportovat1->isEnabled());
    // With GDAL a CSV, one layer a file (GeoJSON would need a coordinate
    // system); without it the program's own GeoJSON.
    ui.answers.push_back(QString::fromStdString(dir.path(MEZORIN_HAVE_GDAL_EXPORTS ? "result.csv" : "result.geojson")));
    form.Exportovat1->trigger();
    QCOMPARE(ui.errors, QStringList());
    QCOMPARE(ui.dialogs.last(), QStringLiteral("ExportDialog1"));
    const std::string exported =
        test::ReadAll(dir.path(MEZORIN_HAVE_GDAL_EXPORTS ? "result_lines.csv" : "result.geojson"));
    QVERIFY(exported.find(MEZORIN_HAVE_GDAL_EXPORTS ? "LINESTRING" : "FeatureCollection") != std::string::npos);
}

void MainWindowTest::imagesInColour() {
    if (!MEZORIN_HAVE_GDAL_EXPORTS) QSKIP("images in colour are read through GDAL");
    test::TempDir dir;
    const QString png = QString::fromStdString(dir.path("sheet.png"));
    QVERIFY(test::ColourSheet().save(png));

    // Brown picked on a brown line of the preview.
    FakeUserInterface ui;
    TForm1 form(ui);
    ui.pickOnImage = QPoint(40, test::kBrownRows[0] + 1);
    ui.imageSize = QSize(test::kSheetWidth, test::kSheetHeight);
    ui.answers.push_back(png);
    form.Otevt1->trigger();
    QCOMPARE(ui.errors, QStringList());
    QCOMPARE(ui.strokeAsked, 1);
    QCOMPARE(ui.swatchesShown, 3);  // tint, brown, blue
    QVERIFY(!ui.pickedColours.isEmpty() && !ui.pickedColours.contains(','));
    const PixelGrid& pixels = form.session.pixels;
    QCOMPARE(form.session.theMap.width, test::kSheetWidth);
    for (const int y0 : test::kBrownRows)
        for (int y = y0 - 1; y < y0 + 4; ++y) {
            QCOMPARE(pixels[test::kBrownFrom][y], kStroke);
            QCOMPARE(pixels[test::kBlueColumn - 1][y], kStroke);
        }
    for (const int y : {5, 40, 100})
        for (int x = test::kBlueColumn; x < test::kBlueColumn + 3; ++x) QCOMPARE(pixels[x][y], kBackground);
    QCOMPARE(pixels[40][40], kBackground);
    QCOMPARE(pixels[40][test::kBrownRows[0] - 2], kBackground);

    form.Button10->click();
    form.Button18->click();
    ui.answers.push_back(QString::fromStdString(dir.path("window.car")));
    form.Uloit1->trigger();
    QCOMPARE(ui.errors, QStringList());
    QVERIFY(form.session.theMap.lineCount >= 2);

    // The command line given the colour the dialog picked.
    QProcess cli;
    cli.setWorkingDirectory(QString::fromStdString(dir.path("")));
    cli.start(QStringLiteral(MEZORIN_BIN_DIR "/mezorin-cli"),
              {QStringLiteral("-q"), QStringLiteral("--ink-colour"), ui.pickedColours, QStringLiteral("open"), png,
               QStringLiteral("vectorize"), QStringLiteral("join"), QStringLiteral("save"), QStringLiteral("cli.car")});
    QVERIFY(cli.waitForFinished(120000));
    QCOMPARE(cli.exitCode(), 0);
    QCOMPARE(test::ReadAll(dir.path("window.car")), test::ReadAll(dir.path("cli.car")));
    QCOMPARE(test::ReadAll(dir.path("window.kon")), test::ReadAll(dir.path("cli.kon")));
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
