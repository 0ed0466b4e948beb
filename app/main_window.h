// The main window: the command buttons and menus, the progress bar and the
// scrollable view of the raster with the traced lines over it.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <memory>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "app/map_view.h"
#include "app/user_interface.h"
#include "app/window_host.h"
#include "document/progress.h"
#include "document/session.h"
#include "imageio/image_support.h"
#include "session/commands.h"

class QAction;
class QCloseEvent;
class QFileDialog;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QScrollBar;

namespace mz {

class WindowHabits;
class Review;

class TForm1 : public QMainWindow {
public:
    // `ui` runs the dialogs and message boxes and must outlive the window.
    explicit TForm1(UserInterface& ui, QWidget* parent = nullptr);

    // The work the window holds: one map, raster and connection table.
    Session session;
    // Which commands are enabled; the controls mirror it.
    CommandState commands;

    // Controls, named as in the window's design.
    ViewImage* Image1;
    QScrollBar* ScrollBar1;  // horizontal offset h of the view
    QScrollBar* ScrollBar2;  // vertical offset v of the view
    QProgressBar* ProgressBar1;
    QPushButton* Button2;   // "Oprava"
    QPushButton* Button12;  // "Štíhlení auto"
    QPushButton* Button13;  // "Štíhlení"
    QPushButton* Button10;  // "Vektorizace"
    QPushButton* Button18;  // "Pospojovat"
    QMenuBar* MainMenu1;
    QMenu* Soubor1;
    QAction* Otevt1;       // "Otevřít"
    QAction* Uloit1;       // "Uložit"
    QAction* Exportovat1;  // "Exportovat…": SVG, DXF or GeoJSON, enabled with "Uložit"
    QMenu* Filtr1;
    QAction* Oprava1;
    QAction* thlen1;   // "Štíhlení auto"
    QAction* theln11;  // "Štíhelní"
    QFileDialog* OpenDialog1;
    QFileDialog* SaveDialog1;
    QFileDialog* ExportDialog1;

    // Runs `command` as its button or menu item does: at once, or after its
    // file dialog. A failure is shown in an error box; nothing is thrown.
    void CommandClick(Command command);
    void ScrollBar1Change();
    void ScrollBar2Change();
    void FormResize();

    // Opens `path` as "Otevřít" does after its dialog (the program's file
    // argument, a recent or a dropped file), after asking about unsaved edits.
    void OpenFileClick(const QString& path);

    // The file the window holds (empty before the first open).
    const QString& currentFile() const { return currentFile_; }
    // Hand edits not yet kept in a file: connections mended or deleted (kept
    // by "Uložit" or an export), contour heights (kept by an export). What the
    // commands made by themselves is not counted.
    bool unsavedEdits() const { return editedLinks_ || editedHeights_; }
    // Runs a hand edit of the review (`heights`: contour heights, else the
    // connections); when it returns true the work counts as edited.
    void RunHandEdit(bool heights, const std::function<bool()>& edit);
    // Before the work is dropped (closing, another file): when there are
    // unsaved edits, asks "Uložit změny?" and saves if asked to. True when the
    // work may go.
    bool MayDropWork();

    // The window's outer size: frame, title bar and menu bar included, the
    // status bar below the design area left out (the layout rules apply to
    // the area above it).
    QSize outerSize() const;
    void setOuterSize(QSize size);

    // Shows the raster at `zoom` from raster position (h, v), clamped to the
    // scroll ranges of that zoom, and redraws once.
    void SetViewPort(double zoom, int h, int v);
    // Zoom, marks, navigation, mending, undo and the status bar.
    Review* review() const { return review_; }

    const Progress& progress() const { return progress_; }
    // Shortcuts, dialog folders, recent files, dropped files, size and place.
    WindowHabits& habits() { return *habits_; }
    // The file dialogs of the commands that take a file, in the table's order.
    const std::vector<std::pair<Command, QFileDialog*>>& fileDialogs() const { return fileDialogs_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The command buttons and menu items, from the command table
    // (session/commands.cpp), with their connections and shortcuts.
    void CreateCommandControls(QWidget* client);
    // The file dialog of each row of the command table that describes one.
    void CreateFileDialogs();
    QFileDialog* FileDialogOf(Command command) const;
    // Runs a command that takes a file on the file chosen in its dialog, or
    // on `path`; true when it opened or wrote its files (false when a dialog
    // or a question was cancelled).
    bool RunWithDialog(Command command);
    bool RunWithFile(Command command, const QString& path);
    // Asks before `step` writes over files that exist, naming each of them;
    // true when none exists or the user agrees.
    bool MayOverwrite(const CommandStep& step);
    // "NAME[*] – Mezorin" with the file's name and the mark of unsaved edits.
    void UpdateTitle();

    void LayOutView();
    void RedrawView();

    // Runs one operation, showing any exception it throws in an error box.
    void RunCommand(const std::function<void()>& operation);
    // Sets the enabled state of every control from `commands` and the table.
    void ApplyEnabling();
    // Lets the window manager keep the size between the limits FormResize enforces.
    void ApplySizeLimits();
    // Changes a scroll range; the clamped position redraws once, at the end.
    void SetScrollMaxima(int max1, int max2);
    // Outer size minus the widget's size: frame and title bar, less the status bar.
    QSize Chrome() const;

    friend class WindowCommandHost;

    UserInterface& ui_;
    WindowMessages messages_;
    BarProgress progress_;
    WindowImageSupport images_;
    // Images through GDAL with the same threshold question, Qt's readers for
    // the rest; null in a build without GDAL.
    std::unique_ptr<ImageSupport> gdalImages_;
    WindowCommandHost host_;
    CommandRunner runner_;
    // The controls of the commands, in the table's order, and the file
    // dialog of each command that takes a file.
    std::vector<std::pair<Command, QPushButton*>> buttons_;
    std::vector<std::pair<Command, QAction*>> items_;
    std::vector<std::pair<MenuGroup, QMenu*>> menus_;
    std::vector<std::pair<Command, QFileDialog*>> fileDialogs_;
    WindowHabits* habits_ = nullptr;  // a child of the window
    Review* review_ = nullptr;
    QString currentFile_;
    bool editedLinks_ = false;
    bool editedHeights_ = false;
    bool inHandEdit_ = false;
    bool inFormResize_ = false;
    bool adjustingScrollRanges_ = false;
};

}  // namespace mz
