#include "app/window_habits.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include "app/main_window.h"
#include "app/review.h"
#include "app/window_placement.h"

namespace mz {

namespace {

// The one local file a drag carries, or an empty string.
QString DraggedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
    return urls.front().toLocalFile();
}

}  // namespace

WindowHabits::WindowHabits(TForm1& form) : QObject(&form), form_(form), recent_(settings_) {
    // Qt's own dialogs, so that they speak the window's language everywhere.
    for (QFileDialog* dialog : {form_.OpenDialog1, form_.SaveDialog1, form_.ExportDialog1})
        dialog->setOption(QFileDialog::DontUseNativeDialog);
    // A new export type changes the suffix of the suggested name.
    connect(form_.ExportDialog1, &QFileDialog::filterSelected, this, [this] {
        QFileDialog& dialog = *form_.ExportDialog1;
        const QString chosen = dialog.selectedFiles().value(0);
        if (chosen.isEmpty() || QFileInfo(chosen).isDir()) return;
        dialog.selectFile(QFileInfo(chosen).completeBaseName() + QLatin1Char('.') + dialog.defaultSuffix());
    });

    form_.Soubor1->addSeparator();
    recentMenu_ = form_.Soubor1->addMenu(QCoreApplication::translate("Mezorin", "Naposledy otevřené"));
    recentMenu_->setObjectName(QStringLiteral("recentMenu"));
    connect(recentMenu_, &QMenu::aboutToShow, this, &WindowHabits::fillRecentMenu);
    fillRecentMenu();

    form_.setAcceptDrops(true);
    form_.installEventFilter(this);
}

void WindowHabits::fillRecentMenu() {
    recentMenu_->clear();
    const QStringList files = recent_.files();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString path = files.at(i);
        QAction* item = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(path)));
        connect(item, &QAction::triggered, this, [this, path] {
            // A file that is gone is reported by the open and leaves the list.
            if (!QFileInfo::exists(path)) recent_.remove(path);
            form_.OpenFileClick(path);
        });
    }
    recentMenu_->addSeparator();
    QAction* clear = recentMenu_->addAction(QCoreApplication::translate("Mezorin", "Vymazat seznam"));
    clear->setObjectName(QStringLiteral("clearRecent"));
    clear->setEnabled(!files.isEmpty());
    connect(clear, &QAction::triggered, this, [this] { recent_.clear(); });
    recentMenu_->menuAction()->setEnabled(!files.isEmpty());
}

void WindowHabits::prepareDialog(QFileDialog& dialog) {
    const bool save = &dialog == form_.SaveDialog1;
    const QString& reference = save && !savedFile_.isEmpty() ? savedFile_ : openedFile_;
    if (reference.isEmpty()) return;  // nothing open yet: the dialog starts where it always did
    const QFileInfo file(reference);
    dialog.setDirectory(file.absolutePath());
    if (&dialog == form_.OpenDialog1 || (save && !savedFile_.isEmpty()))
        dialog.selectFile(file.fileName());
    else
        dialog.selectFile(file.completeBaseName() + QLatin1Char('.') + dialog.defaultSuffix());
}

void WindowHabits::fileOpened(const QString& path) {
    openedFile_ = QFileInfo(path).absoluteFilePath();
    savedFile_.clear();
    recent_.add(path);
    fillRecentMenu();
    if (pendingSize_.isValid()) {
        form_.setOuterSize(pendingSize_);
        pendingSize_ = QSize();
    }
}

void WindowHabits::fileSaved(const QString& path) { savedFile_ = QFileInfo(path).absoluteFilePath(); }

void WindowHabits::placeAtStart(bool fileGiven) {
    const QScreen* screen = form_.screen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    const QVariant storedPosition = settings_.value(QLatin1String(kPositionKey));
    const QVariant storedSize = settings_.value(QLatin1String(kSizeKey));
    if (fileGiven) {
        // The status bar below the layout's area takes its share of the screen.
        startSize_ = StartSize(form_.session.theMap.width, form_.session.theMap.height,
                               available.size() - QSize(0, kStatusBarHeight));
        form_.setOuterSize(startSize_);
    } else if (storedSize.isValid()) {
        pendingSize_ = storedSize.toSize();
    }
    // Without a file and without memory the window starts exactly as it always has.
    if (!fileGiven && !storedPosition.isValid()) return;
    if (storedPosition.isValid()) form_.move(storedPosition.toPoint());
    form_.move(PlaceInside(form_.pos(), form_.frameGeometry().size(), available));
}

void WindowHabits::applyStartSize() {
    // The outer size is set again once the window manager has put its frame
    // around the window (it tells so a little after the window is shown), and
    // the window is kept on the screen.
    if (!startSize_.isValid()) return;
    constexpr int kFrameWaits = 20;
    constexpr int kFrameWaitMs = 25;
    if (form_.frameGeometry().size() == form_.size() && startSizeWaits_++ < kFrameWaits) {
        QTimer::singleShot(kFrameWaitMs, this, &WindowHabits::applyStartSize);
        return;
    }
    form_.setOuterSize(startSize_);
    startSize_ = QSize();
    if (const QScreen* screen = form_.screen())
        form_.move(PlaceInside(form_.pos(), form_.frameGeometry().size(), screen->availableGeometry()));
}

void WindowHabits::rememberPlacement() {
    settings_.setValue(QLatin1String(kPositionKey), form_.pos());
    settings_.setValue(QLatin1String(kSizeKey), form_.outerSize());
}

bool WindowHabits::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &form_) return false;
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!DraggedFile(drag->mimeData()).isEmpty()) drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = DraggedFile(drop->mimeData());
            if (path.isEmpty()) return true;
            drop->acceptProposedAction();
            form_.OpenFileClick(path);
            return true;
        }
        case QEvent::Show:
            if (startSize_.isValid()) QTimer::singleShot(0, this, &WindowHabits::applyStartSize);
            return false;
        case QEvent::Close: rememberPlacement(); return false;
        default: return false;
    }
}

}  // namespace mz
