// Everyday habits around the main window's commands: "Konec" (Ctrl+Q), file
// dialogs that start in the current file's folder, suggest its name and show
// the type of the open file, the list of recently opened files, opening a file
// dropped on the window, the window's place kept from one run to the next, and
// a window that grows to show a raster it opens.
#pragma once

#include <QObject>
#include <QSettings>
#include <QSize>
#include <QString>

#include "app/recent_files.h"

class QAction;
class QFileDialog;
class QMenu;

namespace mz {

class TForm1;

class WindowHabits : public QObject {
public:
    // Settings key of the window's place and size when it was last closed
    // (QWidget::saveGeometry).
    static constexpr const char* kGeometryKey = "window/geometry";

    // Adds the habits to `form`, which owns this object. The settings are the
    // application's (QSettings' defaults).
    explicit WindowHabits(TForm1& form);

    // The menu "Naposledy otevřené" below "Soubor", and its list.
    QMenu* recentMenu() const { return recentMenu_; }
    // "Konec" (Ctrl+Q): closes the window, asking about unsaved edits.
    QAction* quit() const { return quit_; }
    RecentFiles& recentFiles() { return recent_; }

    // Called by the window: before a file dialog runs, after a file was
    // opened and after the results were saved.
    void prepareDialog(QFileDialog& dialog);
    void fileOpened(const QString& path);
    void fileSaved(const QString& path);

    // Before the program's window is first shown. It stands where it stood
    // when last closed, kept on a screen; without that memory, where it always
    // starts. With `fileGiven` (a file was opened from the command line) it
    // gets the size that shows the whole raster at 100 %, within the screen's
    // available area. From then on every file opened grows the window in the
    // same way (never shrinks it below its size; the layout's limits apply).
    void placeAtStart(bool fileGiven);
    // The outer size that shows a raster of `raster` whole at 100 %, within
    // the available area of the window's screen.
    QSize wholeRasterSize(QSize raster) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillRecentMenu();
    void rememberPlacement();
    void applyStartSize();
    void growForRaster();
    void keepOnScreen(QSize frame);

    TForm1& form_;
    QSettings settings_;
    RecentFiles recent_;
    QMenu* recentMenu_ = nullptr;
    QAction* quit_ = nullptr;
    QString openedFile_;
    QString savedFile_;
    bool growOnOpen_ = false;
    QSize startSize_;  // the size for a file given at start, until the window is shown
    int startSizeWaits_ = 0;
};

}  // namespace mz
