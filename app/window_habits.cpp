#include "app/window_habits.h"

#include <QAction>
#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QKeySequence>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include "app/layout.h"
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

// The file dialogs' dates in the window's language: Qt's file model writes
// them in the system's.
class LocalDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        constexpr int kDateColumn = 3;
        if (role == Qt::DisplayRole && index.column() == kDateColumn)
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel()))
                return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

// The first of the dialog's filters whose patterns take `path`'s name: the
// type of the file the window holds.
QString FilterFor(const QFileDialog& dialog, const QString& path) {
    const QString name = QFileInfo(path).fileName();
    for (const QString& filter : dialog.nameFilters()) {
        const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
        const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
        if (open < 0 || close < open) continue;
        const QStringList patterns = filter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (QDir::match(patterns, name)) return filter;
    }
    return {};
}

}  // namespace

WindowHabits::WindowHabits(TForm1& form) : QObject(&form), form_(form), recent_(settings_) {
    // Qt's own dialogs, so that they speak the window's language everywhere,
    // dates included; the list of names typed so far goes with the dialog.
    for (const auto& [command, dialog] : form_.fileDialogs()) {
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setProxyModel(new LocalDates(dialog));
        connect(dialog, &QFileDialog::finished, dialog, [dialog] {
            for (QCompleter* completer : dialog->findChildren<QCompleter*>())
                if (completer->popup() != nullptr) completer->popup()->hide();
        });
        // A new type of file to save changes the suffix of the suggested name.
        if (dialog->acceptMode() == QFileDialog::AcceptSave)
            connect(dialog, &QFileDialog::filterSelected, this, [dialog] {
                const QString chosen = dialog->selectedFiles().value(0);
                if (chosen.isEmpty() || QFileInfo(chosen).isDir()) return;
                dialog->selectFile(QFileInfo(chosen).completeBaseName() + QLatin1Char('.') + dialog->defaultSuffix());
            });
    }

    form_.Soubor1->addSeparator();
    recentMenu_ = form_.Soubor1->addMenu(QCoreApplication::translate("Mezorin", "Naposledy otevřené"));
    recentMenu_->setObjectName(QStringLiteral("recentMenu"));
    connect(recentMenu_, &QMenu::aboutToShow, this, &WindowHabits::fillRecentMenu);
    fillRecentMenu();
    form_.Soubor1->addSeparator();
    quit_ = form_.Soubor1->addAction(QCoreApplication::translate("Mezorin", "Konec"));
    quit_->setObjectName(QStringLiteral("Konec1"));
    quit_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit_->setMenuRole(QAction::QuitRole);
    connect(quit_, &QAction::triggered, &form_, &QWidget::close);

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
    if (&dialog == form_.OpenDialog1) {
        // The type of the open file, so that it shows and can be opened again.
        const QString filter = FilterFor(dialog, reference);
        if (!filter.isEmpty()) dialog.selectNameFilter(filter);
    }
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
    if (growOnOpen_) growForRaster();
}

QSize WindowHabits::wholeRasterSize(QSize raster) const {
    const QScreen* screen = form_.screen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    // The status bar below the layout's area takes its share of the screen.
    return StartSize(raster.width(), raster.height(), available.size() - QSize(0, kStatusBarHeight));
}

void WindowHabits::growForRaster() {
    const QSize whole = wholeRasterSize(QSize(form_.session.theMap.width, form_.session.theMap.height));
    const QSize now = form_.outerSize();
    const QSize grown = SettledFormSize(now.expandedTo(whole), form_.session.theMap.width, form_.session.theMap.height);
    if (grown == now) return;
    // The window system may apply the size later: the frame is reckoned from it.
    const QSize beyondOuter = form_.frameGeometry().size() - now;  // the status bar
    form_.setOuterSize(grown);
    keepOnScreen(grown + beyondOuter);
}

void WindowHabits::keepOnScreen(QSize frame) {
    // Moved only when it does not fit where it stands: a move places the
    // frame, and a window manager may not have told the frame's size yet.
    const QScreen* screen = form_.screen();
    if (screen == nullptr) return;
    const QRect available = screen->availableGeometry();
    const QRect wanted(form_.pos(), frame);
    if (available.contains(wanted)) return;
    form_.move(PlaceInside(form_.pos(), frame, available));
}

void WindowHabits::fileSaved(const QString& path) { savedFile_ = QFileInfo(path).absoluteFilePath(); }

void WindowHabits::placeAtStart(bool fileGiven) {
    growOnOpen_ = true;
    // The place as the window system gave it, restored onto a screen that is
    // there now. Without memory the window starts exactly as it always has.
    const QByteArray stored = settings_.value(QLatin1String(kGeometryKey)).toByteArray();
    if (!stored.isEmpty()) form_.restoreGeometry(stored);
    if (fileGiven) {
        startSize_ = wholeRasterSize(QSize(form_.session.theMap.width, form_.session.theMap.height));
        form_.setOuterSize(startSize_);
    }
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
    const QSize beyondOuter = form_.frameGeometry().size() - form_.outerSize();  // the status bar
    form_.setOuterSize(startSize_);
    keepOnScreen(startSize_ + beyondOuter);
    startSize_ = QSize();
}

void WindowHabits::rememberPlacement() { settings_.setValue(QLatin1String(kGeometryKey), form_.saveGeometry()); }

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
