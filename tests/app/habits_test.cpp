// The window's everyday habits and its language, under Qt's offscreen
// platform: shortcuts, the file dialogs' folder and suggested name, recent
// files, dropped files, the start size and the remembered size and place, and
// Czech throughout (English on request). Settings go to an ini file in a
// temporary folder.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QAbstractProxyModel>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QTreeView>
#include <QXmlStreamReader>
#include <QtTest>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>

#include "app/language.h"
#include "app/layout.h"
#include "app/main_window.h"
#include "app/recent_files.h"
#include "app/review.h"
#include "app/threshold_dialog.h"
#include "app/user_interface.h"
#include "app/window_habits.h"
#include "app/window_placement.h"
#include "support/fake_user_interface.h"
#include "support/test_files.h"

using namespace mz;

namespace {

// A selection file of width × height with a diagonal stroke, in `folder`.
QString WriteSelection(const test::TempDir& folder, const std::string& name, int width, int height) {
    // Each row starts as dots and gets one '#'. The column wraps at the width, so a raster taller
    // than wide still has a stroke pixel in every row: at width 30, row 31 marks column 1. The
    // width must be above zero for the remainder.
    std::vector<std::string> rows(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '.'));
    for (int y = 0; y < height; ++y) rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(y % width)] = '#';
    const std::string path = folder.path(name);
    test::WriteAll(path, test::SelectionBytes(rows));
    return QString::fromStdString(path);
}

// Every text a person can read on `root` and its children: titles, captions,
// labels, tool tips, placeholders, list entries and column headers.
QStringList VisibleTexts(QWidget* root) {
    // findChildren() returns the descendants without the root, so the root is put in front by
    // hand; otherwise its own title and actions would be missed.
    QStringList texts;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        texts << widget->windowTitle() << widget->toolTip() << widget->whatsThis();
        if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts << button->text();
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) texts << edit->placeholderText();
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
        // A header view paints its captions from the model and has no child widgets for them, so
        // they are read through the model. The orientation tells headerData() whether columns or
        // rows are meant.
        if (auto* header = qobject_cast<QHeaderView*>(widget); header != nullptr && header->model() != nullptr)
            for (int i = 0; i < header->count(); ++i)
                texts << header->model()->headerData(i, header->orientation()).toString();
        // Menus and menu bars are widgets with actions of their own, so entries are collected here
        // without opening the menu.
        for (QAction* action : widget->actions()) texts << action->text() << action->toolTip();
        if (auto* menu = qobject_cast<QMenu*>(widget)) texts << menu->title();
    }
    // A null QString compares equal to an empty one, so this drops every empty title, tool tip and
    // caption gathered above.
    texts.removeAll(QString());
    return texts;
}

// English words that Qt's and our texts use; none may show in the Czech window.
const QStringList kEnglishWords = {
    "Cancel", "Open",     "Save",     "File",    "Files",  "Look",      "Name",    "Size",    "Type",
    "Date",   "Modified", "Back",     "Forward", "Parent", "Directory", "Folder",  "Detail",  "View",
    "Export", "Recent",   "Clear",    "Images",  "All",    "Threshold", "Strokes", "Light",   "Brightness",
    "Yes",    "No",       "Close",    "Apply",   "Help",   "Create",    "New",     "Delete",  "Rename",
    "Show",   "hidden",   "Computer", "Drive",   "memory", "command",   "failed",  "Choose",  "Select",
    "Reset",  "Discard",  "Abort",    "Retry",   "Ignore", "Edit",      "Undo",    "Redo",    "Zoom",
    "Whole",  "Next",     "Previous", "Error",   "errors", "lines",     "cannot",  "such",    "truncated",
    "bytes",  "needs",    "must",     "image",   "reads",  "nor",       "profile", "crosses", "heights",
    "Height", "first"};

// The English words among `texts`, each with the text it stands in.
QStringList EnglishIn(const QStringList& texts) {
    // Each text is cut into runs of letters and every run is compared as a whole, ignoring case.
    // So "Exportovat" does not count as "Export", while "&Open" gives "Open" and is found. A text
    // with two listed words appears twice in the result.
    QStringList found;
    const QRegularExpression word(QStringLiteral("\\p{L}+"));
    for (const QString& text : texts)
        for (auto it = word.globalMatch(text); it.hasNext();) {
            const QString w = it.next().captured();
            if (kEnglishWords.contains(w, Qt::CaseInsensitive)) found << w + QStringLiteral(" in \"") + text + '"';
        }
    return found;
}

// The texts of the modal dialog or message box that `show` opens, read once
// it is up; it is then closed.
QStringList ModalTexts(const std::function<void()>& show) {
    // `show` blocks in the dialog's own event loop, so the reading has to be queued before it is
    // called. The zero timer fires inside that loop, fills `texts` and ends the dialog, which lets
    // `show` return. The reference captured by the timer stays valid because this function is
    // still waiting then. With no modal widget up, the list stays empty.
    QStringList texts;
    QTimer::singleShot(0, [&texts] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        texts = VisibleTexts(modal);
        // reject() ends a dialog's exec() as a cancel would; message boxes are dialogs too and
        // take this way. A modal widget of another kind is closed.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    show();
    return texts;
}

// The window's own dialogs, made and shown as the user sees them.
QStringList DialogTexts(TForm1& form) {
    // The file dialogs are shown with show(), which returns at once, so their texts can be read
    // directly and no timer is needed. The dialogs belong to the form and are hidden again for
    // later use.
    QStringList texts;
    for (QFileDialog* dialog : {form.OpenDialog1, form.SaveDialog1, form.ExportDialog1}) {
        dialog->show();
        texts << VisibleTexts(dialog);
        dialog->hide();
    }
    // Two separate peaks, 10 pixels at level 30 and 90 at level 220, give the threshold dialog
    // dark and light pixels to tell apart.
    LuminanceHistogram histogram{};
    histogram[30] = 10;
    histogram[220] = 90;
    ThresholdDialog threshold(histogram, QImage(20, 20, QImage::Format_Grayscale8));
    threshold.show();
    texts << VisibleTexts(&threshold);
    // The box exists for Qt's own captions on the standard buttons, which come from Qt's
    // translation and not from the program's. Its title and text are chosen so that they add no
    // English word.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Mezorin"), QStringLiteral("Hotovo"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    texts << VisibleTexts(&box);
    // The dialogs the program's user interface runs itself.
    DesktopUserInterface desktop;
    // These calls run a modal loop and return when it ends, so they go through ModalTexts(), which
    // reads and dismisses each one.
    texts << ModalTexts([&desktop] { desktop.askHeights(100.0, 10.0); });
    texts << ModalTexts([&desktop] { desktop.showError(QStringLiteral("Hotovo")); });
    texts << ModalTexts([&desktop] { desktop.askUnsaved(QStringLiteral("Hotovo")); });
    texts << ModalTexts([&desktop] { desktop.confirm(QStringLiteral("Hotovo")); });
    return texts;
}

}  // namespace

// Qt Test calls initTestCase() once, init() before every test and every data row, and
// cleanupTestCase() at the end; a slot ending in _data supplies the rows for the test of that
// name. The installed language and the settings are shared by the whole process. Settings are
// therefore cleared in init(), and a test that switches to English installs Czech again for the
// tests after it.
class HabitsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void shortcutsRunTheFileCommands();
    void dialogsStartAtTheCurrentFile();
    void recentFilesList();
    void recentFilesMenuOpens();
    void droppedFileOpens();
    void startSize_data();
    void startSize();
    void startsLargeEnoughForAFileGivenAtStart();
    void remembersPlaceAndGrowsForTheRaster();
    void titleNamesTheFile();
    void quitAsksAboutUnsavedEdits();
    void openDialogShowsTheOpenFilesType();
    void fileDialogDatesInTheWindowsLanguage();
    void chooseLanguage_data();
    void chooseLanguage();
    void czechThroughout();
    void commandErrorsInTheWindowsLanguage();
    void cataloguesAreComplete();
    void englishOnRequest();
    void messageBoxShowsItsTitle();

private:
    // Held by pointer so that the folder is made in initTestCase() and removed in
    // cleanupTestCase(), apart from the life of the test object.
    std::unique_ptr<test::TempDir> settingsDir_;
    // Shared by all tests of the run, so each test uses file names of its own; a name used twice
    // is overwritten.
    test::TempDir files_;
};

// The order matters: a default-constructed QSettings takes its format, path, organization and
// application from these calls, so they must come before the first one is made. Without them the
// tests would read and change the settings of whoever runs them.
void HabitsTest::initTestCase() {
    settingsDir_ = std::make_unique<test::TempDir>();
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(settingsDir_->root()));
    QCoreApplication::setOrganizationName(QStringLiteral("MezorinTest"));
    QCoreApplication::setApplicationName(QStringLiteral("habits"));
    QVERIFY(InstallLanguage(Language::Czech));
}

// Recent files, the remembered window place and the language setting would otherwise pass from one
// test to the next and change its starting state.
void HabitsTest::init() { QSettings().clear(); }

void HabitsTest::cleanupTestCase() { settingsDir_.reset(); }

void HabitsTest::shortcutsRunTheFileCommands() {
    test::FakeUserInterface ui;
    TForm1 form(ui);
    QCOMPARE(form.Otevt1->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    QCOMPARE(form.Uloit1->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    QCOMPARE(form.Exportovat1->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    form.show();
    // Shortcuts act in the active window, so a key press sent before activation could be lost.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The fake interface shows no dialog. It takes the next entry of `answers` as the chosen file
    // and notes in `dialogs` which dialog was asked for, so the answer has to be queued before the
    // key press.
    ui.answers.push_back(WriteSelection(files_, "keys.bis", 40, 30));
    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(ui.dialogs, QStringList{"OpenDialog1"});
    QCOMPARE(form.session.theMap.width, 40);
    // Save and export follow their items' enabling: nothing before vectorizing.
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(ui.dialogs.size(), 1);
    // This click vectorizes, which enables the save and export items. No answers are queued for
    // the two keys that follow: the test needs just the record that both dialogs were asked for.
    form.Button10->click();
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(ui.dialogs, (QStringList{"OpenDialog1", "SaveDialog1", "ExportDialog1"}));
}

void HabitsTest::dialogsStartAtTheCurrentFile() {
    // Two folders tell the dialogs apart: the map is opened from the first, the result is saved to
    // the second, and each dialog's starting folder shows which of them it follows.
    test::TempDir first;
    test::TempDir second;
    const QString firstFolder = QString::fromStdString(first.root().string());
    const QString secondFolder = QString::fromStdString(second.root().string());
    // The name has two dots to show that only the last suffix is exchanged: "map.v2.bis" must lead
    // to "map.v2.car", not "map.car".
    const QString map = WriteSelection(first, "map.v2.bis", 40, 30);
    test::FakeUserInterface ui;
    TForm1 form(ui);

    // Nothing open: the dialog starts where it always has (where Qt's last
    // file dialog was), suggesting nothing.
    const QString before = form.OpenDialog1->directory().absolutePath();
    form.Otevt1->trigger();
    QCOMPARE(ui.folders.last(), before);
    QCOMPARE(ui.suggested.last(), QString());

    ui.answers.push_back(map);
    form.Otevt1->trigger();
    QCOMPARE(ui.errors, QStringList());
    form.Button10->click();
    form.Otevt1->trigger();
    QCOMPARE(ui.folders.last(), firstFolder);
    QCOMPARE(ui.suggested.last(), QStringLiteral("map.v2.bis"));
    form.Uloit1->trigger();
    QCOMPARE(ui.folders.last(), firstFolder);
    QCOMPARE(ui.suggested.last(), QStringLiteral("map.v2.car"));
    form.Exportovat1->trigger();
    QCOMPARE(ui.folders.last(), firstFolder);
    QCOMPARE(ui.suggested.last(), QStringLiteral("map.v2.svg"));
    // Another export type changes the suggested suffix.
    form.ExportDialog1->selectNameFilter(QStringLiteral("DXF (*.dxf)"));
    // selectNameFilter() changes the filter from code and does not send filterSelected(), which Qt
    // emits for a choice by the user. The signal is sent by hand so that the window's handler
    // runs.
    emit form.ExportDialog1->filterSelected(QStringLiteral("DXF (*.dxf)"));
    // value(0) gives an empty string for an empty list, so a missing suggestion fails the
    // comparison instead of reading past the end.
    QCOMPARE(QFileInfo(form.ExportDialog1->selectedFiles().value(0)).fileName(), QStringLiteral("map.v2.dxf"));

    // After a save elsewhere, "Uložit" starts there with the saved name.
    ui.answers.push_back(secondFolder + QStringLiteral("/result.car"));
    form.Uloit1->trigger();
    QCOMPARE(ui.errors, QStringList());
    // The answer names a .car file, and the save is expected to put a .kon file with the same base
    // name beside it.
    QVERIFY(QFileInfo::exists(secondFolder + QStringLiteral("/result.kon")));
    form.Uloit1->trigger();
    QCOMPARE(ui.folders.last(), secondFolder);
    QCOMPARE(ui.suggested.last(), QStringLiteral("result.car"));
    form.Exportovat1->trigger();
    // The save moved the starting folder of the save dialog alone; the export dialog still follows
    // the opened map.
    QCOMPARE(ui.folders.last(), firstFolder);

    // A file that failed to open changes nothing.
    ui.answers.push_back(secondFolder + QStringLiteral("/missing.bis"));
    form.Otevt1->trigger();
    QCOMPARE(ui.errors.size(), 1);
    form.Otevt1->trigger();
    // Had the failed open been taken over, the dialog would start in the second folder and suggest
    // "missing.bis".
    QCOMPARE(ui.folders.last(), firstFolder);
    QCOMPARE(ui.suggested.last(), QStringLiteral("map.v2.bis"));
}

void HabitsTest::recentFilesList() {
    QSettings settings;
    RecentFiles recent(settings);
    QCOMPARE(recent.files(), QStringList());
    // Ten names go into a list of eight. The newest, 9, stands first, and 0 and 1 have dropped off
    // the far end, which leaves 2 as the last.
    for (int i = 0; i < 10; ++i) recent.add(QStringLiteral("/maps/%1.bis").arg(i));
    QCOMPARE(recent.files().size(), RecentFiles::kMaxCount);
    QCOMPARE(recent.files().front(), QStringLiteral("/maps/9.bis"));
    QCOMPARE(recent.files().back(), QStringLiteral("/maps/2.bis"));
    // Opening a listed file again moves it up; relative names are made absolute.
    recent.add(QStringLiteral("/maps/5.bis"));
    // Adding 5 again takes it out of its old place: 9, 8, 7, 6, 5 becomes 5, 9, 8, 7, 6. The count
    // of one below rules out a second copy further down.
    QCOMPARE(recent.files().mid(0, 3), (QStringList{"/maps/5.bis", "/maps/9.bis", "/maps/8.bis"}));
    QCOMPARE(recent.files().count(QStringLiteral("/maps/5.bis")), 1);
    recent.add(QStringLiteral("relative.bis"));
    QCOMPARE(recent.files().front(), QDir::current().absoluteFilePath(QStringLiteral("relative.bis")));
    recent.remove(QStringLiteral("/maps/9.bis"));
    QVERIFY(!recent.files().contains(QStringLiteral("/maps/9.bis")));
    // The list is kept in the settings, for the next run.
    QCOMPARE(QSettings().value(RecentFiles::kKey).toStringList(), recent.files());
    recent.clear();
    QCOMPARE(recent.files(), QStringList());
}

void HabitsTest::recentFilesMenuOpens() {
    test::TempDir folder;
    // The rasters differ in width, 30 against 50, so the width of the session's map later tells
    // which of the two files was opened.
    const QString a = WriteSelection(folder, "a.bis", 30, 20);
    const QString b = WriteSelection(folder, "b.bis", 50, 25);
    test::FakeUserInterface ui;
    auto form = std::make_unique<TForm1>(ui);
    QMenu* menu = form->habits().recentMenu();
    // init() has emptied the settings, so the window starts with an empty list and the submenu is
    // disabled.
    QVERIFY(!menu->menuAction()->isEnabled());
    form->OpenFileClick(a);
    form->OpenFileClick(b);
    QVERIFY(menu->menuAction()->isEnabled());

    // A new window (the next run) lists them, newest first, and opens them.
    form = std::make_unique<TForm1>(ui);
    menu = form->habits().recentMenu();
    // The menu is not popped up in this test. The signal that would announce it is sent by hand
    // each time before the entries are read.
    emit menu->aboutToShow();
    QList<QAction*> items = menu->actions();
    QCOMPARE(items.size(), 4);  // two files, a separator, "Vymazat seznam"
    QVERIFY(items[0]->text().endsWith(QStringLiteral("b.bis")));
    QVERIFY(items[1]->text().endsWith(QStringLiteral("a.bis")));
    items[1]->trigger();
    QCOMPARE(form->session.theMap.width, 30);
    emit menu->aboutToShow();
    QVERIFY(menu->actions()[0]->text().endsWith(QStringLiteral("a.bis")));

    // A file that is gone is reported and leaves the list.
    QFile::remove(b);
    emit menu->aboutToShow();
    // Opening a.bis moved it to the front, so index 1 is now b.bis, the file just removed.
    menu->actions()[1]->trigger();
    QCOMPARE(ui.errors.size(), 1);
    QVERIFY(ui.errors[0].contains(QStringLiteral("b.bis")));
    // The map from a.bis is still loaded: a failed open must leave the session as it was.
    QCOMPARE(form->session.theMap.width, 30);
    QCOMPARE(form->habits().recentFiles().files(), QStringList{QFileInfo(a).absoluteFilePath()});

    emit menu->aboutToShow();
    // Found by its object name, so the test does not depend on the translated caption.
    menu->findChild<QAction*>(QStringLiteral("clearRecent"))->trigger();
    emit menu->aboutToShow();
    QVERIFY(!menu->menuAction()->isEnabled());
}

void HabitsTest::droppedFileOpens() {
    const QString map = WriteSelection(files_, "dropped.bis", 60, 35);
    test::FakeUserInterface ui;
    TForm1 form(ui);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.acceptDrops());

    // Sends the enter event and then the drop, whatever the answer to the first. Qt itself would
    // not deliver a drop after a refused enter; doing it here shows that the window checks the
    // drop too. sendEvent() returns after the handling, so the mime data can live on the stack.
    // The result is whether the enter event was accepted.
    auto drag = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        // The point lies over the image but is given in the form's coordinates, since the events
        // are sent to the form.
        const QPoint at = form.Image1->mapTo(&form, QPoint(5, 5));
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &enter);
        const bool accepted = enter.isAccepted();
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &drop);
        return accepted;
    };
    // Two files, or a file that is not local, are refused and open nothing.
    QVERIFY(!drag({QUrl::fromLocalFile(map), QUrl::fromLocalFile(map)}));
    QVERIFY(!drag({QUrl(QStringLiteral("https://example.org/dropped.bis"))}));
    QCOMPARE(form.session.theMap.width, 0);
    QVERIFY(drag({QUrl::fromLocalFile(map)}));
    QCOMPARE(ui.errors, QStringList());
    QCOMPARE(form.session.theMap.width, 60);
    QCOMPARE(form.session.theMap.height, 35);
    // A dropped file must also reach the list of recent files, as one opened from the dialog does.
    QCOMPARE(form.habits().recentFiles().files().value(0), map);
}

void HabitsTest::startSize_data() {
    QTest::addColumn<QSize>("raster");
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("expected");
    // The window needs 110 pixels more than the raster in width and 80 in height: 300 x 200 gives
    // 410 x 280. Then limits apply to each direction by itself. For 20 x 10 the sums 130 and 90
    // are raised to the minimum of 200 x 220; for 4000 x 200 the width is cut to 1920 while the
    // height stays 280. In the last row 1810 + 110 and 960 + 80 meet the screen exactly.
    QTest::newRow("whole raster") << QSize(300, 200) << QSize(1920, 1040) << QSize(410, 280);
    QTest::newRow("tiny raster: the minimum") << QSize(20, 10) << QSize(1920, 1040) << QSize(200, 220);
    QTest::newRow("wide raster: the screen's width") << QSize(4000, 200) << QSize(1920, 1040) << QSize(1920, 280);
    QTest::newRow("huge raster: the screen") << QSize(8000, 6000) << QSize(1920, 1040) << QSize(1920, 1040);
    QTest::newRow("raster exactly the screen") << QSize(1810, 960) << QSize(1920, 1040) << QSize(1920, 1040);
}

void HabitsTest::startSize() {
    QFETCH(QSize, raster);
    QFETCH(QSize, available);
    QFETCH(QSize, expected);
    QCOMPARE(StartSize(raster.width(), raster.height(), available), expected);
}

void HabitsTest::startsLargeEnoughForAFileGivenAtStart() {
    test::FakeUserInterface ui;
    // The limits are taken from the screen the test runs on, so the expected sizes hold for any
    // offscreen screen large enough for the small raster.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        QSize raster;
        QSize expected;
    };
    // The first raster fits and gets its margins of 110 and 80. The second is 500 pixels too large
    // both ways, so the window stops at the available area less the height of the status bar.
    const Case cases[] = {
        {{300, 200}, {410, 280}},
        {{available.width() + 500, available.height() + 500}, available.size() - QSize(0, kStatusBarHeight)}};
    for (const Case& c : cases) {
        const QString map = WriteSelection(files_, "start.bis", c.raster.width(), c.raster.height());
        TForm1 form(ui);
        form.OpenFileClick(map);
        // Called after the open, because the start size depends on the raster, and before show(),
        // so that the window appears at its final place.
        form.habits().placeAtStart(true);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Resizing can take a few turns of the event loop, so the comparison is repeated until it
        // holds or times out.
        QTRY_COMPARE(form.outerSize(), c.expected);
        QVERIFY(available.contains(form.frameGeometry()));
        // The whole raster is in view when it fits the screen.
        if (c.raster.width() < available.width()) QCOMPARE(form.Image1->size(), c.raster);
    }
    QCOMPARE(ui.errors, QStringList());

    // Without a file and without memory the window starts as it always did.
    TForm1 plain(ui);
    plain.habits().placeAtStart(false);
    QCOMPARE(plain.pos(), QPoint(269, 132));
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    QTRY_COMPARE(plain.outerSize(), QSize(200, 220));
}

void HabitsTest::remembersPlaceAndGrowsForTheRaster() {
    test::FakeUserInterface ui;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    {
        TForm1 form(ui);
        form.habits().placeAtStart(false);
        QCOMPARE(form.pos(), QPoint(269, 132));  // no memory: where it always starts
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.move(40, 30);
        QTRY_COMPARE(form.pos(), QPoint(40, 30));
        // Closing writes the geometry to the settings, as the check after this block shows. The
        // block destroys the window, so the next one can learn the place from the settings alone.
        form.close();
    }
    QVERIFY(QSettings().contains(QLatin1String(WindowHabits::kGeometryKey)));

    // Each next run without a file stands where the last one was closed.
    for (int run = 0; run < 2; ++run) {
        TForm1 form(ui);
        form.habits().placeAtStart(false);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(form.pos(), QPoint(40, 30));
        QTRY_COMPARE(form.outerSize(), QSize(200, 220));
        form.close();
    }

    // Opening a raster grows the window to show it whole at 1:1, up to the
    // screen; the window never shrinks for it below the size the user gave it.
    TForm1 form(ui);
    form.habits().placeAtStart(false);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.OpenFileClick(WriteSelection(files_, "grow.bis", 300, 200));
    // The 300 x 200 raster with the margins of 110 and 80 gives 410 x 280, more than the 200 x 220
    // the window had.
    QTRY_COMPARE(form.outerSize(), QSize(410, 280));
    QCOMPARE(form.Image1->size(), QSize(300, 200));
    QCOMPARE(form.Image1->zoom(), 1.0);
    const QString huge = WriteSelection(files_, "huge.bis", available.width() + 300, available.height() + 200);
    form.OpenFileClick(huge);
    QTRY_COMPARE(form.outerSize(), available.size() - QSize(0, kStatusBarHeight));
    QVERIFY(available.contains(form.frameGeometry()));
    form.setOuterSize(QSize(500, 400));
    form.OpenFileClick(WriteSelection(files_, "small.bis", 100, 100));
    // The width is 100 + 110 = 210. The height would be 100 + 80 = 180 and is raised to the
    // minimum of 220.
    QTRY_COMPARE(form.outerSize(), QSize(210, 220));  // the layout's limit for the raster

    // A place off every screen (another monitor, now gone) is brought back.
    form.move(-5000, 90000);
    form.close();
    TForm1 moved(ui);
    moved.habits().placeAtStart(false);
    moved.show();
    QVERIFY(QTest::qWaitForWindowExposed(&moved));
    // Some overlap with the screen is enough here; the window need not lie wholly inside it.
    QVERIFY(available.intersects(moved.frameGeometry()));
    QCOMPARE(ui.errors, QStringList());

    // A window the program has not placed (as the other tests make it) is
    // left at its size by an open; only the user makes it larger.
    TForm1 bare(ui);
    bare.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bare));
    bare.OpenFileClick(WriteSelection(files_, "bare.bis", 300, 200));
    QCOMPARE(bare.outerSize(), QSize(200, 220));
}

void HabitsTest::titleNamesTheFile() {
    test::FakeUserInterface ui;
    TForm1 form(ui);
    QCOMPARE(form.windowTitle(), QStringLiteral("Mezorin"));
    const QString map = WriteSelection(files_, "nazev mapy.bis", 40, 30);
    form.OpenFileClick(map);
    // windowTitle() returns the text as it was set. "[*]" is Qt's place for the mark of a modified
    // window: on screen it becomes the mark or nothing, depending on isWindowModified().
    QCOMPARE(form.windowTitle(), QStringLiteral("nazev mapy.bis[*] – Mezorin"));
    QCOMPARE(form.currentFile(), QFileInfo(map).absoluteFilePath());
    QVERIFY(!form.isWindowModified());
    // A file that does not open leaves the title as it was.
    form.OpenFileClick(map + QStringLiteral(".missing"));
    QCOMPARE(ui.errors.size(), 1);
    QCOMPARE(form.windowTitle(), QStringLiteral("nazev mapy.bis[*] – Mezorin"));
    // A hand edit marks it; a save takes the mark away.
    form.Button10->click();
    form.Button18->click();
    // The edit passed in changes nothing itself; returning true is enough for the window to count
    // as modified.
    form.RunHandEdit(false, [] { return true; });
    QVERIFY(form.isWindowModified());
    ui.answers.push_back(QString::fromStdString(files_.path("nazev.car")));
    form.Uloit1->trigger();
    QVERIFY(!form.isWindowModified());
}

void HabitsTest::quitAsksAboutUnsavedEdits() {
    test::FakeUserInterface ui;
    TForm1 form(ui);
    QAction* quit = form.habits().quit();
    QCOMPARE(quit->text(), QStringLiteral("Konec"));
    QCOMPARE(quit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    QVERIFY(form.Soubor1->actions().contains(quit));
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.OpenFileClick(WriteSelection(files_, "konec.bis", 40, 30));
    form.Button10->click();
    form.Button18->click();
    // Without this edit nothing would be unsaved, and quitting would not have to ask.
    form.RunHandEdit(false, [] { return true; });
    // The recording interface has no question: its answer is Zahodit.
    QTest::keyClick(&form, Qt::Key_Q, Qt::ControlModifier);
    // The window closes through the event loop, so its disappearance is waited for. It goes
    // without a save because the edit is discarded.
    QTRY_VERIFY(!form.isVisible());
    QCOMPARE(ui.errors, QStringList());
}

void HabitsTest::openDialogShowsTheOpenFilesType() {
    test::TempDir folder;
    const QString tif = QString::fromStdString(folder.path("sken.tif"));
    QImage picture(30, 20, QImage::Format_Grayscale8);
    picture.fill(255);
    // Writing the picture needs Qt's TIFF plugin; where that is absent the test stops here and not
    // at a misleading later check.
    QVERIFY(picture.save(tif));
    // A proper selection under a suffix that no filter lists. It opens by its content, yet the
    // dialog has to fall back to "all files", or the open file would not show in it.
    const QString odd = QString::fromStdString(folder.path("selekce.dat"));
    QVERIFY(QFile::copy(WriteSelection(folder, "selekce.bis", 30, 20), odd));
    test::FakeUserInterface ui;
    TForm1 form(ui);
    QFileDialog& dialog = *form.OpenDialog1;
    QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("Selekce (*.bis)"));
    // The filter text is cut off inside its list of patterns, so types added after these do not
    // break the test. Exactly one filter may match.
    QVERIFY(dialog.nameFilters().filter(QStringLiteral("Všechny čitelné soubory (*.bis *.png")).size() == 1);
    form.OpenFileClick(tif);
    QCOMPARE(ui.errors, QStringList());
    form.Otevt1->trigger();
    QVERIFY(dialog.selectedNameFilter().startsWith(QStringLiteral("Obrázky (")));
    QCOMPARE(ui.suggested.last(), QStringLiteral("sken.tif"));
    form.OpenFileClick(odd);
    form.Otevt1->trigger();
    QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("Všechny soubory (*)"));
    // Going back to a .bis file shows that the filter follows the file open now and does not stay
    // at "all files".
    form.OpenFileClick(QString::fromStdString(folder.path("selekce.bis")));
    form.Otevt1->trigger();
    QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("Selekce (*.bis)"));
    // The export dialog is titled as its command, not as "Uložit".
    QCOMPARE(form.ExportDialog1->windowTitle(), QStringLiteral("Exportovat"));
    QCOMPARE(ui.errors, QStringList());
}

void HabitsTest::fileDialogDatesInTheWindowsLanguage() {
    test::TempDir folder;
    const QString map = WriteSelection(folder, "datum.bis", 10, 10);
    test::FakeUserInterface ui;
    TForm1 form(ui);
    QFileDialog& dialog = *form.OpenDialog1;
    dialog.setDirectory(QString::fromStdString(folder.root().string()));
    dialog.show();
    // The dialog's view does not read the file system model directly: a proxy in between supplies
    // the text. The check goes through that proxy to compare what the user really sees.
    const QAbstractProxyModel* proxy = dialog.proxyModel();
    QVERIFY(proxy != nullptr);
    auto* files = qobject_cast<QFileSystemModel*>(proxy->sourceModel());
    QVERIFY(files != nullptr);
    // QFileSystemModel reads folders in a thread of its own, so the row and its date appear some
    // time after show(). Column 3 is the date of the last change.
    QTRY_VERIFY(files->index(map, 3).isValid() && !files->index(map, 3).data().toString().isEmpty());
    const QModelIndex shown = proxy->mapFromSource(files->index(map, 3));
    QCOMPARE(shown.data().toString(), QLocale().toString(QFileInfo(map).lastModified(), QLocale::ShortFormat));
    // Makes sure the comparison above was made with Czech dates; with another default locale both
    // sides could agree and prove nothing.
    QCOMPARE(QLocale().language(), QLocale::Czech);
    dialog.hide();
}

void HabitsTest::chooseLanguage_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("expected");  // "cs", "en" or "error"
    // What must remain of the arguments once the language option is taken out, so that the file
    // name can be read from them. The rows that end in an error do not get as far as this
    // comparison.
    QTest::addColumn<QStringList>("left");
    const QStringList plain{"mezorin", "map.bis"};
    QTest::newRow("default") << plain << QString() << QStringLiteral("cs") << plain;
    QTest::newRow("setting") << plain << QStringLiteral("en") << QStringLiteral("en") << plain;
    QTest::newRow("argument") << QStringList{"mezorin", "--lang", "en", "map.bis"} << QString() << QStringLiteral("en")
                              << plain;
    // Covers the form with "=" as well, and an option standing after the file name.
    QTest::newRow("argument beats setting")
        << QStringList{"mezorin", "map.bis", "--lang=cs"} << QStringLiteral("en") << QStringLiteral("cs") << plain;
    QTest::newRow("unknown language") << QStringList{"mezorin", "--lang", "de"} << QString() << QStringLiteral("error")
                                      << plain;
    QTest::newRow("no language") << QStringList{"mezorin", "--lang"} << QString() << QStringLiteral("error") << plain;
}

void HabitsTest::chooseLanguage() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, setting);
    QFETCH(QString, expected);
    QFETCH(QStringList, left);
    QSettings settings;
    // An empty string in the data row stands for no stored setting.
    if (!setting.isEmpty()) settings.setValue(kLanguageKey, setting);
    try {
        const Language language = ChooseLanguage(arguments, settings);
        // In the error rows a call that returns normally fails here, since no language has the
        // code "error".
        QCOMPARE(LanguageCode(language), expected);
        QCOMPARE(arguments, left);
    } catch (const std::invalid_argument& e) {
        // An exception in a row that expects a language fails at this comparison, so both outcomes
        // are checked without a flag.
        QCOMPARE(QStringLiteral("error"), expected);
        QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("cs or en")));
    }
}

void HabitsTest::czechThroughout() {
    // Installed again, so the test does not rely on the language that an earlier one left behind.
    QVERIFY(InstallLanguage(Language::Czech));
    const QString map = WriteSelection(files_, "czech.bis", 40, 30);
    test::FakeUserInterface ui;
    TForm1 form(ui);
    form.OpenFileClick(map);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QStringList texts = VisibleTexts(&form);
    // The recent files entries are brought up to date by this signal, so it is sent before the
    // submenu is read for its texts.
    emit form.habits().recentMenu()->aboutToShow();
    texts << VisibleTexts(form.habits().recentMenu());
    texts << DialogTexts(form);
    // The failure message lists every English word with its text, so that one run shows all that
    // is left to translate.
    QVERIFY2(EnglishIn(texts).isEmpty(), qPrintable(EnglishIn(texts).join(QStringLiteral("; "))));
    // The texts are there to be checked: Qt's own Czech and the program's.
    QVERIFY(texts.contains(QStringLiteral("Zrušit")));
    QVERIFY(texts.contains(QStringLiteral("Hledat v:")));
    QVERIFY(texts.contains(QStringLiteral("Soubory typu:")));
    QVERIFY(texts.contains(QStringLiteral("Exportovat…")));
    QVERIFY(texts.contains(QStringLiteral("Naposledy otevřené")));
    QVERIFY(texts.contains(QStringLiteral("Všechny soubory (*)")));
    QVERIFY(texts.contains(QStringLiteral("Otevřít")));
    QVERIFY(texts.contains(QStringLiteral("Výška první vrstevnice:")));
    for (const char* text : {"Uložit změny?", "Zahodit", "Ano", "Ne", "Konec", "Čísla čar", "Rastr", "Přerušit",
                             "Všechny čitelné soubory (*.bis *.png *.tif"})
        QVERIFY2(texts.filter(QString::fromUtf8(text)).size() > 0, text);
}

// What goes wrong in a command (a missing file, a damaged one, an unwritable
// folder, a name of no format) is said in the window's language; the command
// line's English stays for --lang en.
void HabitsTest::commandErrorsInTheWindowsLanguage() {
    const QString folder = QString::fromStdString(files_.root().string());
    // The folder "nowhere" is not created by the test, so the same path serves both for a missing
    // file and for a save that cannot be written.
    const QString missing = folder + QStringLiteral("/nowhere/mapa.bis");
    const QString map = WriteSelection(files_, "chyby.bis", 40, 30);
    const QString cut = QString::fromStdString(files_.path("cut.bis"));
    // A selection of 40 x 30 pixels is built whole and only its first 20 bytes are written, which
    // leaves too little data for the raster.
    test::WriteAll(cut.toStdString(),
                   test::SelectionBytes(std::vector<std::string>(30, std::string(40, '.'))).substr(0, 20));
    const QString notes = QString::fromStdString(files_.path("notes.txt"));
    test::WriteAll(notes.toStdString(), "plain words, no picture\n");
    // Opens and vectorizes a good map, since saving and exporting are not available before that.
    auto vectorized = [map](TForm1& form) {
        form.OpenFileClick(map);
        form.Button10->click();
    };
    struct Case {
        const char* name;
        // Gets a new window and a new fake interface for each case and language, so errors and
        // queued answers of one case do not reach another.
        std::function<void(TForm1&, test::FakeUserInterface&)> act;
        QString czech;    // the whole message, or a part of it
        QString english;  // a part of the English
    };
    const std::vector<Case> cases = {
        {"missing file", [&](TForm1& form, test::FakeUserInterface&) { form.OpenFileClick(missing); },
         QStringLiteral("Nelze otevřít '%1': soubor nebo složka neexistuje").arg(missing),
         QStringLiteral("Cannot open '%1': No such file or directory").arg(missing)},
        {"truncated selection", [&](TForm1& form, test::FakeUserInterface&) { form.OpenFileClick(cut); },
         QStringLiteral("'%1' je zkrácený: raster ").arg(cut), QStringLiteral("'%1' is truncated: a raster").arg(cut)},
        {"no raster", [&](TForm1& form, test::FakeUserInterface&) { form.OpenFileClick(notes); },
         QStringLiteral("není to obrázek typu, který program čte"), QStringLiteral("it is no image of a type")},
        {"save into a missing folder",
         [&](TForm1& form, test::FakeUserInterface& ui) {
             vectorized(form);
             // The answer is queued before the command runs, because the command asks for the file
             // name at once.
             ui.answers.push_back(folder + QStringLiteral("/nowhere/out.car"));
             form.CommandClick(Command::Save);
         },
         QStringLiteral("Nelze zapsat '%1/nowhere/out.car': soubor nebo složka neexistuje (složka '%1/nowhere')")
             .arg(folder),
         QStringLiteral("No such file or directory (the folder")},
        {"export to a name of no format",
         [&](TForm1& form, test::FakeUserInterface& ui) {
             vectorized(form);
             ui.answers.push_back(folder + QStringLiteral("/out.abc"));
             form.CommandClick(Command::Export);
         },
         QStringLiteral("Nelze exportovat do '%1/out.abc': název musí končit .svg").arg(folder),
         QStringLiteral("the name must end in .svg")},
    };
    for (const Language language : {Language::Czech, Language::English}) {
        // Installed before the form is built, so that both its captions and its messages come out
        // in this language.
        QVERIFY(InstallLanguage(language));
        for (const Case& c : cases) {
            test::FakeUserInterface ui;
            TForm1 form(ui);
            c.act(form, ui);
            // Exactly one message: a second report of the same failure is as wrong as none.
            QVERIFY2(ui.errors.size() == 1, c.name);
            const QString error = ui.errors.front();
            const QString expected = language == Language::Czech ? c.czech : c.english;
            QVERIFY2(error.contains(expected), qPrintable(error + QStringLiteral("\n  lacks: ") + expected));
            if (language == Language::Czech) {
                QString words = error;
                words.replace(folder, QStringLiteral("/složka"));  // a temporary name may hold any letters
                // Finding the expected part does not show that the rest is Czech, so the remaining
                // words of the message are checked as well.
                QCOMPARE(EnglishIn({words}), QStringList());
            }
        }
    }
    QVERIFY(InstallLanguage(Language::Czech));
}

// Every text of both catalogues is translated, and keeps the places of the
// values put into it.
void HabitsTest::cataloguesAreComplete() {
    const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    auto placeholders = [&placeholder](const QString& text) {
        QStringList found;
        for (auto it = placeholder.globalMatch(text); it.hasNext();) found << it.next().captured();
        // Sorted, because a translation may put the values in another order: "%2 in %1" and "%1:
        // %2" both give %1, %2. A lost or repeated place still makes the lists differ.
        found.sort();
        return found;
    };
    for (const char* name : {"mezorin_cs.ts", "mezorin_en.ts"}) {
        // The macro is joined to "/" by the compiler, so the build has to define it as a string
        // literal holding the folder of the catalogues.
        QFile file(QStringLiteral(MEZORIN_TRANSLATIONS "/") + QString::fromUtf8(name));
        QVERIFY2(file.open(QIODevice::ReadOnly), name);
        QXmlStreamReader xml(&file);
        QString source;
        int messages = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            if (xml.name() == QStringLiteral("source")) {
                // Kept until the translation that follows it in the same message.
                // readElementText() also moves the reader to the end of the element, so the loop
                // goes on from there.
                source = xml.readElementText();
            } else if (xml.name() == QStringLiteral("translation")) {
                // Qt's translation files mark an unfinished or vanished entry with a type
                // attribute; a finished one has none.
                QVERIFY2(xml.attributes().value(QStringLiteral("type")).isEmpty(), qPrintable(source));
                const QString translation = xml.readElementText();
                QVERIFY2(!translation.isEmpty(), qPrintable(source));
                QCOMPARE(placeholders(translation), placeholders(source));
                ++messages;
            }
        }
        // The loop also ends at a parse error, because atEnd() is true then; without this check a
        // damaged catalogue could pass with its first part alone.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // Guards against passing without having checked anything, as with a nearly empty file.
        QVERIFY(messages > 100);
    }
}

void HabitsTest::englishOnRequest() {
    QVERIFY(InstallLanguage(Language::English));
    test::FakeUserInterface ui;
    QStringList texts;
    {
        TForm1 form(ui);
        texts = VisibleTexts(&form) + DialogTexts(form);
    }
    QVERIFY(InstallLanguage(Language::Czech));
    // Ours and Qt's in English...
    for (const char* english :
         {"Export…", "Recent files", "Cancel", "All files (*)", "Look in:", "Files of type:", "View", "Edit",
          "Next error", "Undo", "Brightness threshold (strokes are pixels darker than the threshold):", "Quit",
          "Save changes?", "Discard", "Line numbers", "Raster", "Yes", "No"})
        QVERIFY2(texts.contains(QString::fromUtf8(english)), english);
    // The counterpart of czechThroughout(): the same search must find words here, which shows that
    // its empty result there means something.
    QVERIFY(!EnglishIn(texts).isEmpty());
    // ...and the program's own Czech captions as they are.
    for (const char* fixed : {"Soubor", "Otevřít", "Uložit", "Filtr", "Štíhelní", "Oprava", "Vektorizace", "Pospojovat",
                              "Selekce (*.bis)", "cary (*.car)"})
        QVERIFY2(texts.contains(QString::fromUtf8(fixed)), fixed);
}

void HabitsTest::messageBoxShowsItsTitle() {
    // The short title fits a box as wide as its text needs; the long one calls for more width than
    // the short message gives.
    for (const QString& title : {QStringLiteral("Mezorin"), QStringLiteral("Mezorin – a much longer title")}) {
        QMessageBox box(QMessageBox::NoIcon, title, QStringLiteral("Hotovo"), QMessageBox::Ok);
        // Taken before widening, so that the last check can show that the box did not become
        // narrower than its contents ask for.
        const int before = box.sizeHint().width();
        WidenForTitle(box);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY2(box.width() >= TitleWidth(box),
                 qPrintable(QStringLiteral("%1 < %2").arg(box.width()).arg(TitleWidth(box))));
        // The width for the title must exceed that of its letters alone, since a title bar needs
        // room beside the text.
        QVERIFY(TitleWidth(box) > QFontMetrics(box.font()).horizontalAdvance(title));
        QVERIFY(box.width() >= before);
    }
}

// QTEST_MAIN supplies main(), which makes the application object and runs the slots of the class.
// The class with Q_OBJECT is declared in a .cpp file, so its moc output is included after it;
// without that include the program would not link.
QTEST_MAIN(HabitsTest)
#include "habits_test.moc"
