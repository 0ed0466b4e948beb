// The list of recently opened files, kept in the settings, newest first.
#pragma once

#include <QString>
#include <QStringList>

class QSettings;

namespace mz {

class RecentFiles {
public:
    // The list lives in `settings` under kKey; `settings` must outlive this.
    explicit RecentFiles(QSettings& settings) : settings_(settings) {}

    static constexpr const char* kKey = "recentFiles";
    static constexpr int kMaxCount = 8;

    // The files, newest first, at most kMaxCount.
    QStringList files() const;
    // Puts `path` (made absolute) first; an earlier entry of the same file
    // moves up, and the oldest beyond kMaxCount drop out.
    void add(const QString& path);
    void remove(const QString& path);
    void clear();

private:
    QSettings& settings_;
};

}  // namespace mz
