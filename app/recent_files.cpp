/*
 * Keeps the recent paths in the settings, not in memory: add and remove read the stored list,
 * change it and write it back, comparing paths as absolute text.
 */
#include "app/recent_files.h"

#include <QFileInfo>
#include <QSettings>

namespace mz {

namespace {

QString Absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

}  // namespace

QStringList RecentFiles::files() const {
    QStringList list = settings_.value(QLatin1String(kKey)).toStringList();
    // Empty entries go before the cut, so they take no place from real files.
    list.removeAll(QString());
    if (list.size() > kMaxCount) list.resize(kMaxCount);
    return list;
}

void RecentFiles::add(const QString& path) {
    const QString absolute = Absolute(path);
    QStringList list = files();
    list.removeAll(absolute);
    list.prepend(absolute);
    if (list.size() > kMaxCount) list.resize(kMaxCount);
    settings_.setValue(QLatin1String(kKey), list);
}

void RecentFiles::remove(const QString& path) {
    QStringList list = files();
    list.removeAll(Absolute(path));
    settings_.setValue(QLatin1String(kKey), list);
}

void RecentFiles::clear() { settings_.remove(QLatin1String(kKey)); }

}  // namespace mz
