/*
 * Builds the main window from the command table and carries a command from the click to the
 * redrawn view. A button or menu item reaches CommandClick, which hands the work to runner_
 * directly or through a file dialog and RunWithFile; RunCommand wraps these paths and turns
 * exceptions into error boxes. The controls, the runner and the drawing share one session, whose
 * raster size decides the window's limits and scroll ranges. editedLinks_ and editedHeights_
 * record hand edits not yet written, and MayDropWork asks about them before another file is opened
 * or the window closes.
 */
#include "app/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <new>
#include <string>
#include <string_view>

#include "app/language.h"
#include "app/layout.h"
#include "app/review.h"
#include "app/threshold_dialog.h"
#include "app/window_habits.h"
#include "imageio/view_renderer.h"
#include "imageio/zoomed_view.h"
#if MEZORIN_HAVE_GDAL
#include "gis/ogr_export.h"
#include "rasterio/gdal_image_support.h"
#endif

namespace mz {

namespace {

// A caption of the command table in the window's language: the captions of
// the window's first commands are in no catalogue and stay as they are.
QString Caption(std::string_view caption) {
    // The copy into a std::string supplies the terminating null that translate needs and a
    // string_view does not promise.
    return QCoreApplication::translate("Mezorin", std::string(caption).c_str());
}

QPushButton* MakeButton(QWidget* parent, std::string_view name, const QString& caption, int top) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    // The left edge is provisional: LayOutView moves the buttons to follow the window's right
    // edge.
    button->setGeometry(528, top, kButtonWidth, kButtonHeight);
    button->setAutoDefault(false);
    return button;
}

QScrollBar* MakeScrollBar(QWidget* parent, const char* name, Qt::Orientation orientation, QRect geometry) {
    auto* bar = new QScrollBar(orientation, parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setGeometry(geometry);
    // With an empty range the bar cannot move until SetScrollMaxima gives it a maximum.
    bar->setRange(0, 0);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
}

QAction* MakeItem(QMenu* menu, std::string_view name, const QString& caption) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    return item;
}

// The window's menus of commands, in the menu bar's order. The items of
// "Filtr" are never disabled one by one, only the menu as a whole.
struct CommandMenu {
    MenuGroup group;
    const char* name;
    const char* caption;
    // When true, ApplyEnabling leaves the items alone and enables the menu if at least one of its
    // commands is enabled.
    bool enabledAsAWhole;
};
// QT_TRANSLATE_NOOP only marks a caption for the catalogues; the lookup happens in
// CreateCommandControls. The group Edit has no row here, because its commands are added to the
// review's menu in the constructor.
constexpr CommandMenu kCommandMenus[] = {
    {MenuGroup::File, "Soubor1", "Soubor", false},
    {MenuGroup::Filter, "Filtr1", "Filtr", true},
    {MenuGroup::Lines, "Cary1", QT_TRANSLATE_NOOP("Mezorin", "Čáry"), false},
};

// The tooltip of a command's button and menu item: what it does, and its key.
QString Tip(const CommandInfo& info) {
    if (info.tip.empty()) return {};
    QString tip = Caption(info.tip);
    // The table keeps keys in Qt's portable spelling, such as Ctrl+S; the tooltip shows them as
    // the platform writes them.
    if (!info.key.empty())
        tip += QStringLiteral(" (") +
               QKeySequence(QString::fromLatin1(info.key.data(), static_cast<qsizetype>(info.key.size())),
                            QKeySequence::PortableText)
                   .toString(QKeySequence::NativeText) +
               QLatin1Char(')');
    return tip;
}

// The menu item of a command of the table in `menu`: caption, tooltip and key.
QAction* MakeCommandItem(QMenu* menu, const CommandInfo& info) {
    QAction* item = MakeItem(menu, info.item, Caption(info.menuCaption()));
    item->setToolTip(Tip(info));
    if (!info.key.empty())
        item->setShortcut(QKeySequence(QString::fromLatin1(info.key.data(), static_cast<qsizetype>(info.key.size())),
                                       QKeySequence::PortableText));
    return item;
}

// The first extension of a name filter: "GeoJSON (*.geojson *.json)" gives "geojson".
QString FirstExtension(const QString& filter) {
    // For "GeoJSON (*.geojson *.json)" the first "*." is at 9, so the scan starts at 11 and stops
    // at the space at 18; mid(11, 7) gives "geojson". A filter without "*." gives an empty string,
    // which means no default suffix.
    const qsizetype open = filter.indexOf(QStringLiteral("*."));
    if (open < 0) return {};
    qsizetype end = open + 2;
    while (end < filter.size() && filter[end] != QLatin1Char(' ') && filter[end] != QLatin1Char(')')) ++end;
    return filter.mid(open + 2, end - open - 2);
}

// The file dialog a row of the command table describes.
QFileDialog* MakeFileDialog(QWidget* parent, const FileDialogInfo& info) {
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(QString::fromLatin1(info.name.data(), static_cast<qsizetype>(info.name.size())));
    dialog->setAcceptMode(info.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(info.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList filters;
    // The macro is used as a number here, so it must be defined as 0 in a build without GDAL, not
    // left undefined.
    for (const NameFilter& filter : info.filters(MEZORIN_HAVE_GDAL != 0)) {
        const QString name = filter.translated ? QCoreApplication::translate("Mezorin", filter.name.c_str())
                                               : QString::fromStdString(filter.name);
        QStringList patterns;
        for (const std::string& pattern : filter.patterns) patterns << QString::fromStdString(pattern);
        // FirstExtension reads the patterns back out of this form, "name (*.a *.b)", so the
        // separators here and the ones it stops at must stay in step.
        filters << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    dialog->setNameFilters(filters);
    dialog->setDefaultSuffix(FirstExtension(filters.value(0)));
    if (!info.title.empty())
        dialog->setWindowTitle(QCoreApplication::translate("Mezorin", std::string(info.title).c_str()));
    if (info.save) {
        // The window asks itself, naming every file a save or an export replaces.
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        // The chosen type gives a name typed without an extension its extension.
        QObject::connect(dialog, &QFileDialog::filterSelected, dialog,
                         [dialog](const QString& filter) { dialog->setDefaultSuffix(FirstExtension(filter)); });
    }
    return dialog;
}

#if MEZORIN_HAVE_GDAL
// The threshold dialog's pictures of an image.
QImage LuminancePicture(const LuminancePreview& preview) {
    QImage picture(preview.width, preview.height, QImage::Format_Grayscale8);
    // Rows are copied one at a time because QImage pads each scan line to a multiple of 4 bytes
    // while the preview's rows follow one another directly: a picture 5 wide takes 8 bytes per
    // line in the QImage but 5 in the preview.
    for (int y = 0; y < preview.height; ++y)
        std::copy_n(preview.luminance.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(preview.width),
                    preview.width, picture.scanLine(y));
    return picture;
}

QImage ColourPicture(const ColourPreview& preview) {
    QImage picture(preview.width, preview.height, QImage::Format_RGB32);
    for (int y = 0; y < preview.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < preview.width; ++x) {
            // The preview is stored row by row without padding, so in a picture 4 wide the pixel x
            // = 1, y = 2 has the index 2 * 4 + 1 = 9.
            const Rgb c = preview.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(preview.width) +
                                         static_cast<std::size_t>(x)];
            row[x] = qRgb(c.r, c.g, c.b);
        }
    }
    return picture;
}
#endif

}  // namespace

// The order of the steps matters. CreateCommandControls sets the named buttons that the tab order
// needs, CreateFileDialogs fills the list that FileDialogOf searches, and ApplyEnabling comes
// after the review's Edit items have joined items_.
TForm1::TForm1(UserInterface& ui, QWidget* parent)
    : QMainWindow(parent), ui_(ui), messages_(ui), images_(ui), host_(*this), runner_(session, commands, host_) {
#if MEZORIN_HAVE_GDAL
    auto gdal = std::make_unique<GdalImageSupport>(
        &images_,
        [this](const LuminanceHistogram& histogram, const LuminancePreview& preview) {
            return ui_.askThreshold(histogram, LuminancePicture(preview));
        },
        nullptr);
    // An image in colour: the dialog's colour mode, whose colours are then
    // used as --ink-colour's are.
    gdal->chooseInk = [this](const LuminanceHistogram& histogram, const LuminancePreview& preview,
                             const ColourPreview& colour, std::vector<Rgb>& inks) {
        return ui_.askStroke(histogram, LuminancePicture(preview), ColourPicture(colour), colour.classes, inks);
    };
    gdal->previewWidth = ThresholdDialog::kPreviewWidth;
    gdal->previewHeight = ThresholdDialog::kPreviewHeight;
    gdalImages_ = std::move(gdal);
    // The runner's options keep only a pointer to this object; being static, it stays valid for as
    // long as a window can use it.
    static const OgrMapExport mapExport;
    runner_.options.mapExport = &mapExport;
#endif
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Mezorin"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    Image1 = new ViewImage(client);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 505, 553);
    ScrollBar1 = MakeScrollBar(client, "ScrollBar1", Qt::Horizontal, QRect(0, 552, 505, kScrollBarThickness));
    ScrollBar2 = MakeScrollBar(client, "ScrollBar2", Qt::Vertical, QRect(504, 0, kScrollBarThickness, 553));
    ProgressBar1 = new QProgressBar(client);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(0, 576, 505, kProgressHeight);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    progress_.attach(ProgressBar1);

    CreateCommandControls(client);

    CreateFileDialogs();
    OpenDialog1 = FileDialogOf(Command::Open);
    SaveDialog1 = FileDialogOf(Command::Save);
    ExportDialog1 = FileDialogOf(Command::Export);

    // Focus order Button10, Button12, Button13, (ProgressBar1, which takes no
    // focus), Button18, Button2, the column's later buttons, ScrollBar1, ScrollBar2.
    setTabOrder(Button10, Button12);
    setTabOrder(Button12, Button13);
    setTabOrder(Button13, Button18);
    setTabOrder(Button18, Button2);
    // The chain continues from Button2 through the buttons not placed above, in table order. A
    // named button must be skipped here, or setTabOrder would move it out of the place it has just
    // been given.
    QWidget* lastButton = Button2;
    for (const auto& [command, button] : buttons_) {
        if (button == Button2 || button == Button12 || button == Button13 || button == Button10 || button == Button18)
            continue;
        setTabOrder(lastButton, button);
        lastButton = button;
    }
    setTabOrder(lastButton, ScrollBar1);
    setTabOrder(ScrollBar1, ScrollBar2);

    connect(ScrollBar1, &QScrollBar::valueChanged, this, &TForm1::ScrollBar1Change);
    connect(ScrollBar2, &QScrollBar::valueChanged, this, &TForm1::ScrollBar2Change);

    // Zoom, review and undo: two more menus, the status bar, the view's mouse.
    runner_.history.setBudget(kWindowUndoBudget);
    // The review gets RunCommand as a wrapper for its own operations, so their failures end in the
    // same error boxes and the progress bar is flushed after them too.
    review_ =
        new Review(*this, runner_, ui_, [this](const std::function<void()>& operation) { RunCommand(operation); });
    MainMenu1->addMenu(review_->viewMenu());
    MainMenu1->addMenu(review_->editMenu());
    // The commands of the table's group Edit close the review's "Úpravy".
    review_->editMenu()->addSeparator();
    for (const CommandInfo& info : AllCommands()) {
        if (info.menu != MenuGroup::Edit) continue;
        QAction* item = MakeCommandItem(review_->editMenu(), info);
        const Command command = info.command;
        connect(item, &QAction::triggered, this, [this, command] { CommandClick(command); });
        // Being in items_ is what lets ApplyEnabling reach these items, although their menu
        // belongs to the review.
        items_.emplace_back(command, item);
    }
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->setFixedHeight(kStatusBarHeight);

    ApplyEnabling();
    move(269, 132);
    resize(615, 633 + kStatusBarHeight);  // the design size above the status bar
    session.thinningCount = 0;
    habits_ = new WindowHabits(*this);
    // Dialogs and message boxes stand over the window.
    ui_.setWindow(this);
}

// ---- handlers -------------------------------------------------------------

void TForm1::CommandClick(Command command) {
    // The question and the dialog run inside RunCommand as well, so an exception from either is
    // shown and does not escape into Qt's event loop.
    RunCommand([this, command] {
        if (!InfoOf(command).takesPath()) {
            runner_.run(command);
            return;
        }
        // Another file replaces the work: unsaved hand edits are asked about first.
        if (command == Command::Open && !MayDropWork()) return;
        RunWithDialog(command);
    });
}

void TForm1::ScrollBar1Change() {
    // The flag is set while SetScrollMaxima changes the ranges; a move of the position caused by
    // that must not redraw.
    if (!adjustingScrollRanges_) RunCommand([this] { RedrawView(); });
}

void TForm1::ScrollBar2Change() {
    if (!adjustingScrollRanges_) RunCommand([this] { RedrawView(); });
}

void TForm1::OpenFileClick(const QString& path) {
    RunCommand([this, &path] {
        if (MayDropWork()) RunWithFile(Command::Open, path);
    });
}

// Runs one edit made by hand and records which kind of work is now unsaved. An exception from the
// edit passes to the caller after the guard has reset inHandEdit_, and the flags and the title
// then stay as they were.
void TForm1::RunHandEdit(bool heights, const std::function<bool()>& edit) {
    bool edited = false;
    {
        const QScopedValueRollback<bool> guard(inHandEdit_, true);
        edited = edit();
    }
    // False means the edit changed nothing, so it must not lead to a question about unsaved work
    // later.
    if (!edited) return;
    (heights ? editedHeights_ : editedLinks_) = true;
    review_->showNote({});
    UpdateTitle();
}

// Returns true when the current work may be replaced: nothing is unsaved, the user discards it, or
// the files needed have been written. If the connections are saved but the export is then
// cancelled, the result is false, yet editedLinks_ is already cleared, so the next question names
// only the heights.
bool TForm1::MayDropWork() {
    if (!unsavedEdits()) return true;
    QStringList lost;
    if (editedLinks_) lost << QCoreApplication::translate("Mezorin", "Spojení upravená ručně nejsou uložena.");
    if (editedHeights_) lost << QCoreApplication::translate("Mezorin", "Výšky vrstevnic nejsou exportovány.");
    switch (ui_.askUnsaved(lost.join(QLatin1Char('\n')))) {
        case UnsavedChoice::Discard: return true;
        case UnsavedChoice::Cancel: return false;
        case UnsavedChoice::Save: break;
    }
    // The connections go to the line and connection files, heights need an
    // export; cancelling either dialog, or a failure, keeps the work.
    bool kept = false;
    // This RunCommand catches a failed save or export itself, so kept is still false afterwards
    // and the caller sees a refusal, not an exception.
    RunCommand([this, &kept] {
        if (editedLinks_ && !RunWithDialog(Command::Save)) return;
        if (editedHeights_ && !RunWithDialog(Command::Export)) return;
        kept = true;
    });
    return kept;
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (MayDropWork())
        event->accept();
    else
        event->ignore();
}

// Qt shows the "[*]" in a title as an asterisk while the window is marked modified and hides it
// otherwise. The title is set before the mark because Qt warns about a modified window whose title
// lacks the placeholder.
void TForm1::UpdateTitle() {
    if (currentFile_.isEmpty())
        setWindowTitle(unsavedEdits() ? QStringLiteral("Mezorin[*]") : QStringLiteral("Mezorin"));
    else
        setWindowTitle(QFileInfo(currentFile_).fileName() + QStringLiteral("[*] – Mezorin"));
    setWindowModified(unsavedEdits());
}

// Runs an operation and shows whatever it throws. The first matching handler wins, so
// std::bad_alloc has to stand before std::exception, its base class. MezorinError carries a
// message that can be translated; other exceptions are shown with their own text. Calls may be
// nested, as in MayDropWork: the inner one reports the failure and the outer one carries on, so an
// operation that must know the outcome has to pass it out in a variable.
void TForm1::RunCommand(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const std::bad_alloc&) {
        ui_.showError(QCoreApplication::translate("Mezorin", "Na dokončení příkazu nestačí paměť."));
    } catch (const MezorinError& e) {
        ui_.showError(Translated(e.message()));
    } catch (const std::exception& e) {
        ui_.showError(QString::fromStdString(e.what()));
    } catch (...) {
        ui_.showError(QCoreApplication::translate("Mezorin", "Příkaz selhal z neznámého důvodu."));
    }
    // Reached after success and after a reported failure alike, so the progress bar is not left
    // with pending updates.
    progress_.flush();
}

// ---- commands --------------------------------------------------------------

namespace {

// The names of the files a step writes, for the status bar and the questions.
QStringList NamesOf(const std::vector<std::string>& files) {
    QStringList names;
    for (const std::string& file : files) names << QFileInfo(QFile::decodeName(file.c_str())).fileName();
    return names;
}

QString Enumerated(const QStringList& names) {
    // One name is returned as it is and an empty list gives an empty string. Two names give "x.car
    // a x.kon" in Czech, three give "x, y a z"; only the last pair is joined by the word.
    if (names.size() < 2) return names.value(0);
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QLatin1Char(' ') +
           QCoreApplication::translate("Mezorin", "a") + QLatin1Char(' ') + names.back();
}

}  // namespace

// Asks once for all the files the step would replace, not only for the one whose name the user
// chose. With none of them present there is no question.
bool TForm1::MayOverwrite(const CommandStep& step) {
    std::vector<std::string> existing;
    for (const std::string& file : OutputsOf(step, runner_.options))
        if (QFileInfo::exists(QFile::decodeName(file.c_str()))) existing.push_back(file);
    if (existing.empty()) return true;
    const QString names = Enumerated(NamesOf(existing));
    return ui_.confirm(existing.size() == 1
                           ? QCoreApplication::translate("Mezorin", "Soubor %1 už existuje. Nahradit ho?").arg(names)
                           : QCoreApplication::translate("Mezorin", "Soubory %1 už existují. Nahradit je?").arg(names));
}

// True only when the command was carried out. A command without a dialog, a cancelled dialog and a
// refused overwrite all give false, which MayDropWork takes as work not kept.
bool TForm1::RunWithDialog(Command command) {
    const auto dialog = std::find_if(fileDialogs_.begin(), fileDialogs_.end(),
                                     [command](const auto& entry) { return entry.first == command; });
    if (dialog == fileDialogs_.end()) return false;  // no file dialog of its own in the window
    habits_->prepareDialog(*dialog->second);
    const std::optional<QString> path = ui_.chooseFile(*dialog->second);
    if (!path) return false;
    return RunWithFile(command, *path);
}

bool TForm1::RunWithFile(Command command, const QString& path) {
    // The step carries the path as bytes in the file system's encoding; NamesOf and MayOverwrite
    // turn such paths back with decodeName.
    const CommandStep step{command, QFile::encodeName(path).toStdString()};
    if (command == Command::Open) {
        // A file that cannot be read throws and leaves the session as it was;
        // cancelling an image's threshold leaves it as well.
        if (!runner_.open(step.path)) return false;
        // Reached only after a successful open, so a failed or cancelled one leaves the title
        // naming the file still in the session.
        currentFile_ = QFileInfo(path).absoluteFilePath();
        UpdateTitle();
        habits_->fileOpened(path);
        return true;
    }
    if (!MayOverwrite(step)) return false;
    // An exception here skips everything below, so the edited flags stay set and the work still
    // counts as unsaved.
    runner_.run(step);
    const QString written = Enumerated(NamesOf(OutputsOf(step, runner_.options)));
    if (command == Command::Save) {
        habits_->fileSaved(path);
        // A save clears only the flag for connections. Edited heights stay marked, because only an
        // export settles them.
        editedLinks_ = false;
        review_->showNote(QCoreApplication::translate("Mezorin", "Uloženo: %1").arg(written));
    } else if (command == Command::Export) {
        // An export keeps the connections and the heights.
        editedLinks_ = editedHeights_ = false;
        review_->showNote(QCoreApplication::translate("Mezorin", "Exportováno: %1").arg(written));
    }
    UpdateTitle();
    return true;
}

void TForm1::CreateFileDialogs() {
    // The window is the parent of the dialogs and deletes them; fileDialogs_ holds plain pointers
    // in table order.
    for (const CommandInfo& info : AllCommands())
        if (!info.dialog.name.empty()) fileDialogs_.emplace_back(info.command, MakeFileDialog(this, info.dialog));
}

QFileDialog* TForm1::FileDialogOf(Command command) const {
    for (const auto& [c, dialog] : fileDialogs_)
        if (c == command) return dialog;
    return nullptr;
}

// ---- enabling, size and layout ----------------------------------------------

void TForm1::CreateCommandControls(QWidget* client) {
    // The top advances only for commands that have a button, so a table row without one leaves no
    // gap in the column. buttons_ keeps this order, and LayOutView relies on it when it places the
    // column again.
    int top = 0;
    for (const CommandInfo& info : AllCommands()) {
        if (info.button.empty()) continue;
        QPushButton* button = MakeButton(client, info.button, Caption(info.caption), top);
        button->setToolTip(Tip(info));
        top += kButtonSpacing;
        // The handler captures a copy of the command, so it does not depend on the loop's
        // reference when the click comes later.
        const Command command = info.command;
        connect(button, &QPushButton::clicked, this, [this, command] { CommandClick(command); });
        buttons_.emplace_back(command, button);
    }
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    for (const CommandMenu& group : kCommandMenus) {
        // "Soubor" and "Filtr" are in no catalogue and stay as they are.
        QMenu* menu = MainMenu1->addMenu(QCoreApplication::translate("Mezorin", group.caption));
        menu->setToolTipsVisible(true);
        menu->setObjectName(QString::fromLatin1(group.name));
        menus_.emplace_back(group.group, menu);
        for (const CommandInfo& info : AllCommands()) {
            if (info.menu != group.group) continue;
            QAction* item = MakeCommandItem(menu, info);
            const Command command = info.command;
            connect(item, &QAction::triggered, this, [this, command] { CommandClick(command); });
            items_.emplace_back(command, item);
        }
    }
    // These lookups use the result of find_if without comparing it with the end, so each command
    // and menu asked for below must have its entry in the table. Removing such a row means
    // removing its line here too.
    auto button = [this](Command c) {
        return std::find_if(buttons_.begin(), buttons_.end(), [c](const auto& b) { return b.first == c; })->second;
    };
    auto item = [this](Command c) {
        return std::find_if(items_.begin(), items_.end(), [c](const auto& i) { return i.first == c; })->second;
    };
    auto menu = [this](MenuGroup g) {
        return std::find_if(menus_.begin(), menus_.end(), [g](const auto& m) { return m.first == g; })->second;
    };
    // The named pointers refer to the same widgets as the lists, so enabling or moving through the
    // lists applies to them as well.
    Button2 = button(Command::Repair);
    Button12 = button(Command::ThinAuto);
    Button13 = button(Command::Thin);
    Button10 = button(Command::Vectorize);
    Button18 = button(Command::Join);
    Soubor1 = menu(MenuGroup::File);
    Otevt1 = item(Command::Open);
    Uloit1 = item(Command::Save);
    Exportovat1 = item(Command::Export);
    Filtr1 = menu(MenuGroup::Filter);
    Oprava1 = item(Command::Repair);
    thlen1 = item(Command::ThinAuto);
    theln11 = item(Command::Thin);
}

// Brings the controls in line with the state in commands; it changes nothing in that state, so it
// can be called repeatedly.
void TForm1::ApplyEnabling() {
    ScrollBar2->setEnabled(commands.loaded);
    ScrollBar1->setEnabled(commands.loaded);
    for (const auto& [command, button] : buttons_) button->setEnabled(commands.enabled(command));
    for (const CommandMenu& group : kCommandMenus) {
        QMenu* menu =
            std::find_if(menus_.begin(), menus_.end(), [&](const auto& m) { return m.first == group.group; })->second;
        bool any = false;
        for (const auto& [command, item] : items_) {
            if (InfoOf(command).menu != group.group) continue;
            any = any || commands.enabled(command);
            if (!group.enabledAsAWhole) item->setEnabled(commands.enabled(command));
        }
        if (group.enabledAsAWhole) menu->menuAction()->setEnabled(any);
    }
    // The loop above goes through kCommandMenus, which has no row for Edit, so the items in the
    // review's menu are handled here.
    for (const auto& [command, item] : items_)
        if (InfoOf(command).menu == MenuGroup::Edit) item->setEnabled(commands.enabled(command));
}

// The difference between the widget's size and the outer size that the layout functions work with.
// The status bar is subtracted because those functions know nothing of it: with a frame adding 30
// to the height and a status bar of 20, the height here is 10.
QSize TForm1::Chrome() const { return frameGeometry().size() - size() - QSize(0, kStatusBarHeight); }

QSize TForm1::outerSize() const { return size() + Chrome(); }

// The inverse of outerSize: both go through Chrome, so a size read from one can be given to the
// other unchanged.
void TForm1::setOuterSize(QSize size) { resize(size - Chrome()); }

// The limits are outer sizes and Qt wants the widget's own, hence the subtraction. A raster of
// 1000 × 800 allows at most 1110 × 880 outside; one of 50 × 50 would need 160 × 130, so the
// minimum of 200 × 220 becomes the maximum too. A new limit can resize the window at once, which
// the guard in FormResize allows for.
void TForm1::ApplySizeLimits() {
    const QSize frame = Chrome();
    const QSize minimum = MinimumFormSize() - frame;
    const QSize maximum = MaximumFormSize(session.theMap.width, session.theMap.height) - frame;
    if (minimumSize() != minimum) setMinimumSize(minimum);
    if (maximumSize() != maximum) setMaximumSize(maximum);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TForm1::FormResize() {
    // Size changes made below raise resize events of their own; this run
    // already deals with the size they leave.
    if (inFormResize_) return;
    const QScopedValueRollback<bool> guard(inFormResize_, true);
    RunCommand([this] {
        ApplySizeLimits();
        // For a raster of 600 × 400 an outer size of 1000 × 700 becomes 710 × 700 and then 710 ×
        // 480, where it settles; the view is then exactly 600 × 400.
        const QSize settled = SettledFormSize(outerSize(), session.theMap.width, session.theMap.height);
        if (settled != outerSize()) setOuterSize(settled);
        // When the window system applies the new size later, its resize event
        // lays the window out again.
        LayOutView();
        // A view that shows the whole raster keeps showing it whole.
        if (review_ != nullptr && review_->keepsFit()) {
            // The view's size does not depend on the zoom, so one correction is enough: the second
            // layout only adapts the scroll bars and cannot change the fit again.
            const double fit = FitZoom(session.theMap.width, session.theMap.height, Image1->width(), Image1->height());
            if (fit != Image1->zoom()) {
                Image1->setZoom(fit);
                LayOutView();
            }
        }
        RedrawView();
    });
}

void TForm1::SetScrollMaxima(int max1, int max2) {
    // Lowering a maximum below the position moves the position down, which
    // would redraw from the change handler while the other bar's range is
    // still the old one. The caller redraws once both ranges are set.
    const QScopedValueRollback<bool> guard(adjustingScrollRanges_, true);
    ScrollBar1->setMaximum(max1);
    ScrollBar2->setMaximum(max2);
}

void TForm1::LayOutView() {
    // The qualification is needed: inside the class the member of the same name hides the free
    // function that computes the geometry.
    const ViewLayout layout = mz::LayOutView(outerSize(), session.theMap.width, session.theMap.height);
    Image1->setGeometry(layout.image);
    ScrollBar2->setGeometry(layout.scrollBar2);
    ScrollBar1->setGeometry(layout.scrollBar1);
    int top = 0;
    for (const auto& [command, button] : buttons_) {
        button->move(layout.buttonLeft, top);
        top += kButtonSpacing;
    }
    ProgressBar1->setGeometry(layout.progressBar);
    const double zoom = Image1->zoom();
    // At 1:1 a step of a bar is one raster pixel and the layout's own maxima are used. The steps
    // are set again because an earlier zoom may have left larger ones.
    if (zoom == 1.0) {
        SetScrollMaxima(layout.scrollMax1, layout.scrollMax2);
        ScrollBar1->setVisible(layout.scrollVisible1);
        ScrollBar2->setVisible(layout.scrollVisible2);
        for (QScrollBar* bar : {ScrollBar1, ScrollBar2}) {
            bar->setSingleStep(1);
            bar->setPageStep(1);
        }
        return;
    }
    // Zoomed, the bars still give the raster position at the view's corner.
    const int max1 = ScrollMaximum(session.theMap.width, layout.image.width(), zoom);
    const int max2 = ScrollMaximum(session.theMap.height, layout.image.height(), zoom);
    SetScrollMaxima(max1, max2);
    ScrollBar1->setVisible(max1 > 0);
    ScrollBar2->setVisible(max2 > 0);
    // A page is the part of the raster the view shows, and a single step a tenth of it: a view 600
    // wide at zoom 4 gives 150 and 15. The lower bound of 1 keeps the bars moving when a tiny view
    // or a strong zoom would round a step down to 0.
    ScrollBar1->setPageStep(std::max(1, static_cast<int>(layout.image.width() / zoom)));
    ScrollBar2->setPageStep(std::max(1, static_cast<int>(layout.image.height() / zoom)));
    for (QScrollBar* bar : {ScrollBar1, ScrollBar2}) bar->setSingleStep(std::max(1, bar->pageStep() / 10));
}

// Sets the zoom and the raster position at the view's corner together. The zoom comes first,
// because LayOutView sets the ranges for it and setValue keeps a position within the range; the
// other way round, h and v could be cut to the limits of the old zoom.
void TForm1::SetViewPort(double zoom, int h, int v) {
    if (zoom != Image1->zoom()) {
        Image1->setZoom(zoom);
        LayOutView();
    }
    {
        // Without the blockers each changed position would redraw through its handler, the first
        // with the other bar still at its old value. The single redraw below sees both.
        const QSignalBlocker block1(ScrollBar1);
        const QSignalBlocker block2(ScrollBar2);
        ScrollBar1->setValue(h);
        ScrollBar2->setValue(v);
    }
    RedrawView();
}

void TForm1::RedrawView() {
    // Before the review exists, during construction, the content keeps its own defaults for what
    // is shown.
    ViewContent content{session.theMap, session.pixels, session.connections};
    if (review_ != nullptr) {
        content.showRaster = review_->showRaster->isChecked();
        content.showNumbers = review_->showNumbers->isChecked();
        content.showConnections = review_->showConnections->isChecked();
    }
    ViewWindow window{ScrollBar1->value(), ScrollBar2->value(), Image1->width(), Image1->height(), Image1->zoom()};
    // Zoomed out, a raster smaller than the view stands in its middle. At 1:1
    // the layout never makes the view larger than the raster.
    QPoint origin;
    if (window.zoom != 1.0) {
        // The small amount taken off keeps a rounding error from adding a pixel: a product of
        // 300.0000000001 that stands for 300 would otherwise be rounded up to 301.
        const int shownWidth = static_cast<int>(std::ceil(session.theMap.width * window.zoom - 1e-9));
        const int shownHeight = static_cast<int>(std::ceil(session.theMap.height * window.zoom - 1e-9));
        if (shownWidth < window.width) {
            // A raster 300 wide at zoom 0.5 shows 150 pixels; in a view of 505 it starts at (505 -
            // 150) / 2 = 177, and only those 150 pixels are rendered.
            origin.setX((window.width - shownWidth) / 2);
            window.width = shownWidth;
        }
        if (shownHeight < window.height) {
            origin.setY((window.height - shownHeight) / 2);
            window.height = shownHeight;
        }
    }
    // Set on each redraw, also when it is (0, 0), so that an offset from an earlier zoom does not
    // remain.
    Image1->setOrigin(origin);
    Image1->setPicture(RenderZoomedView(content, window));
    if (review_ != nullptr) review_->refresh();
}

}  // namespace mz
