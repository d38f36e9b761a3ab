#include "app/file_dialogs.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QTreeView>

#include "app/message_boxes.h"
#include "app/window_files.h"
#include "app/window_settings.h"

namespace vodeza {
namespace {

// Wide enough for a long name, the size, the type and a date in Chinese.
constexpr int kDialogWidth = 900;
constexpr int kDialogHeight = 560;
// The columns of the file list, as Qt's file model numbers them, and their
// widths.
enum Column { kName, kSize, kType, kModified };
constexpr int kColumnWidths[] = {330, 100, 170, 150};
constexpr qint64 kKilobyte = 1024;

// The file list with sizes and dates in Chinese: Qt writes a size in bytes
// with the locale's unit word, English in its Chinese locales, and a date
// in a pattern it cannot read there.
class FileListInChinese : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr ||
        (index.column() != kSize && index.column() != kModified)) {
      return QIdentityProxyModel::data(index, role);
    }
    const QModelIndex file = mapToSource(index);
    if (index.column() == kModified) {
      return files->lastModified(file).toString(QStringLiteral("yyyy/MM/dd HH:mm"));
    }
    if (files->isDir(file)) return QString();
    const qint64 bytes = files->size(file);
    if (bytes < kKilobyte) return QStringLiteral("%1 位元組").arg(bytes);
    return QLocale::system().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
  }
};

void Prepare(QFileDialog& dialog, const QString& title) {
  dialog.setWindowTitle(title);
  dialog.setDirectory(LastFolder());
  SetUpFileDialog(dialog);
}

}  // namespace

std::filesystem::path ToPath(const QString& name) {
  return std::filesystem::path(QFile::encodeName(name).toStdString());
}

QString ToQString(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

void SetUpFileDialog(QFileDialog& dialog) {
  dialog.resize(kDialogWidth, kDialogHeight);
  dialog.setViewMode(QFileDialog::Detail);
  dialog.setProxyModel(new FileListInChinese(&dialog));
  if (auto* view = dialog.findChild<QTreeView*>()) {
    for (int column = kName; column <= kModified; ++column) {
      view->header()->resizeSection(column, kColumnWidths[column]);
    }
  }
}

std::optional<std::filesystem::path> ChooseFileToOpen(QWidget* parent, const QString& title,
                                                      const QString& filters) {
  QFileDialog dialog(parent);
  Prepare(dialog, title);
  dialog.setNameFilter(filters);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().constFirst();
  RememberFolderOf(chosen);
  return ToPath(chosen);
}

std::vector<std::filesystem::path> ChooseFilesToOpen(QWidget* parent, const QString& title,
                                                     const QString& filters) {
  QFileDialog dialog(parent);
  Prepare(dialog, title);
  dialog.setNameFilter(filters);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  std::vector<std::filesystem::path> files;
  if (dialog.exec() != QDialog::Accepted) return files;
  for (const QString& file : dialog.selectedFiles()) files.push_back(ToPath(file));
  if (!files.empty()) RememberFolderOf(dialog.selectedFiles().constFirst());
  return files;
}

std::optional<std::filesystem::path> ChooseFolder(QWidget* parent, const QString& title) {
  QFileDialog dialog(parent);
  Prepare(dialog, title);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().constFirst();
  // The next dialog starts in the folder chosen, not beside it.
  RememberFolderOf(chosen + QStringLiteral("/."));
  return ToPath(chosen);
}

SaveFileDialog::SaveFileDialog(QWidget* parent, const QString& title,
                               std::vector<SaveFilter> filters, std::vector<std::string> also_known,
                               Extensions extensions)
    : QFileDialog(parent), filters_(std::move(filters)), known_(std::move(also_known)) {
  setWindowTitle(title);
  setAcceptMode(QFileDialog::AcceptSave);
  QStringList names;
  for (const SaveFilter& filter : filters_) {
    names << filter.Filter;
    if (extensions == Extensions::kAnyFilters && !filter.Extension.empty()) {
      known_.push_back(filter.Extension);
    }
  }
  setNameFilters(names);
  SetUpFileDialog(*this);
  connect(this, &QFileDialog::filterSelected, this, &SaveFileDialog::FollowFilter);
}

std::optional<SaveChoice> SaveFileDialog::Choose(const std::filesystem::path& source) {
  source_ = source;
  selectNameFilter(filters_.front().Filter);
  const bool in_its_folder =
      source.has_parent_path() && QFileInfo(ToQString(source)).dir().exists();
  setDirectory(in_its_folder ? QFileInfo(ToQString(source)).absolutePath() : LastFolder());
  selectFile(ToQString(SuggestedName(source, filters_.front().Ending).filename()));
  if (exec() != QDialog::Accepted || selectedFiles().isEmpty()) return std::nullopt;
  const std::filesystem::path chosen = ToPath(selectedFiles().constFirst());
  const std::filesystem::path completed = Completed(chosen);
  // A dialog of the platform's own returns the name as typed: the question
  // its completion needs is asked here.
  if (completed != chosen && QFileInfo::exists(ToQString(completed)) &&
      !AskYesNoBox(
          parentWidget(),
          QStringLiteral("%1 已存在。\n是否取代？").arg(QFileInfo(ToQString(completed)).fileName()),
          false)) {
    return std::nullopt;
  }
  RememberFolderOf(ToQString(completed));
  return SaveChoice{completed, FilterIndex()};
}

std::filesystem::path SaveFileDialog::Completed(const std::filesystem::path& typed) const {
  const std::string& extension = filters_[static_cast<size_t>(FilterIndex())].Extension;
  std::vector<std::string> known = known_;
  known.push_back(extension);
  return WithExtension(typed, extension, known);
}

// The name is completed in the field itself, where Qt's dialog reads it: a
// file of the completed name is then the one it asks about.
void SaveFileDialog::accept() {
  auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  const QStringList files = selectedFiles();
  if (name != nullptr && !name->text().isEmpty() && !files.isEmpty() &&
      !QFileInfo(files.constFirst()).isDir()) {
    const QString completed = ToQString(Completed(ToPath(name->text())));
    if (completed != name->text()) name->setText(completed);
  }
  QFileDialog::accept();
}

int SaveFileDialog::FilterIndex() const {
  const QString chosen = selectedNameFilter();
  for (size_t i = 0; i < filters_.size(); ++i) {
    if (filters_[i].Filter == chosen) return static_cast<int>(i);
  }
  return 0;
}

// A name still as suggested follows the filter; one the user typed stays.
// Qt gives the name the new filter's extension first: the name is looked at
// once it has.
void SaveFileDialog::FollowFilter(const QString& filter) {
  QMetaObject::invokeMethod(
      this,
      [this, filter] {
        auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name == nullptr) return;
        const std::filesystem::path typed = ToPath(name->text()).stem();
        const SaveFilter* chosen = nullptr;
        bool suggested = false;
        for (const SaveFilter& other : filters_) {
          if (other.Filter == filter) chosen = &other;
          if (typed == SuggestedName(source_, other.Ending).filename().stem()) suggested = true;
        }
        if (chosen != nullptr && suggested) {
          name->setText(ToQString(SuggestedName(source_, chosen->Ending).filename()));
        }
      },
      Qt::QueuedConnection);
}

}  // namespace vodeza
