// What the window program keeps between sessions, in Qt's settings: the data
// files run last (for 開啟最近的檔案) and the folder the file dialogs last
// used. Nothing else is kept.
#pragma once

#include <QString>
#include <QStringList>

namespace vodeza {

inline constexpr int kMaxRecentFiles = 8;

// `files` with `file` put first, an earlier entry of it dropped, and at most
// kMaxRecentFiles entries kept.
QStringList WithRecentFile(QStringList files, const QString& file);

// The data files run last, the latest first.
QStringList RecentFiles();
void AddRecentFile(const QString& file);
// Takes `file` off the list, as a file that is gone.
void RemoveRecentFile(const QString& file);

// The folder the file dialogs start in: the one last used while it exists,
// otherwise the current directory.
QString LastFolder();
// Remembers the folder of `file`, a file just chosen in a dialog.
void RememberFolderOf(const QString& file);

}  // namespace vodeza
