/*
 * Keeps the recent-files list and the last folder in a QSettings store opened anew on each call.
 * Each change reads the list, edits it and writes it back whole, and paths are stored absolute so
 * one file reached by different relative names counts once.
 */
#include "app/window_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace vodeza {
namespace {

const QString kRecentFilesKey = QStringLiteral("recentFiles");
const QString kLastFolderKey = QStringLiteral("lastFolder");

QSettings Settings() { return QSettings(QStringLiteral("VODEZA"), QStringLiteral("vodeza")); }

}  // namespace

QStringList WithRecentFile(QStringList files, const QString& file) {
  // Removing before prepending moves a file run again to the top rather than duplicating it:
  // [a,b,c] with b added gives [b,a,c].
  files.removeAll(file);
  files.prepend(file);
  while (files.size() > kMaxRecentFiles) files.removeLast();
  return files;
}

QStringList RecentFiles() {
  QStringList files = Settings().value(kRecentFilesKey).toStringList();
  while (files.size() > kMaxRecentFiles) files.removeLast();
  return files;
}

void AddRecentFile(const QString& file) {
  const QString absolute = QFileInfo(file).absoluteFilePath();
  Settings().setValue(kRecentFilesKey, WithRecentFile(RecentFiles(), absolute));
}

void RemoveRecentFile(const QString& file) {
  QStringList files = RecentFiles();
  files.removeAll(QFileInfo(file).absoluteFilePath());
  Settings().setValue(kRecentFilesKey, files);
}

QString LastFolder() {
  const QString folder = Settings().value(kLastFolderKey).toString();
  // A folder deleted since it was stored falls back to the current directory.
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  return QDir::currentPath();
}

void RememberFolderOf(const QString& file) {
  Settings().setValue(kLastFolderKey, QFileInfo(file).absolutePath());
}

}  // namespace vodeza
