// Everyday habits around the main window's commands: file dialogs that start
// in the current file's folder and suggest its name, the list of recently
// opened files, opening a file dropped on the window, and the window's size
// and place kept from one run to the next.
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
    // Settings keys of the window's outer size and place when it was last closed.
    static constexpr const char* kSizeKey = "window/size";
    static constexpr const char* kPositionKey = "window/position";

    // Adds the habits to `form`, which owns this object. The settings are the
    // application's (QSettings' defaults).
    explicit WindowHabits(TForm1& form);

    // The menu "Naposledy otevřené" below "Soubor", and its list.
    QMenu* recentMenu() const { return recentMenu_; }
    RecentFiles& recentFiles() { return recent_; }

    // Called by the window: before a file dialog runs, after a file was
    // opened and after the results were saved.
    void prepareDialog(QFileDialog& dialog);
    void fileOpened(const QString& path);
    void fileSaved(const QString& path);

    // Before the window is first shown. With `fileGiven` (a file was opened
    // from the command line) the window gets the size that shows the whole
    // raster at 100 %, within the screen's available area; without it the
    // window keeps its design size, and the size it had when last closed is
    // applied when the first file is opened. The window stands where it stood
    // when last closed, within the screen; without that memory, where it always
    // starts.
    void placeAtStart(bool fileGiven);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillRecentMenu();
    void rememberPlacement();
    void applyStartSize();

    TForm1& form_;
    QSettings settings_;
    RecentFiles recent_;
    QMenu* recentMenu_ = nullptr;
    QString openedFile_;
    QString savedFile_;
    QSize pendingSize_;  // the remembered size, applied at the first open
    QSize startSize_;    // the size for a file given at start, until the window is shown
    int startSizeWaits_ = 0;
};

}  // namespace mz
