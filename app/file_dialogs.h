// The file dialogs of the windows: wide enough for their columns, starting in
// the folder a file dialog last used (kept between sessions) and remembering
// the one chosen.
//
// A save dialog suggests a name made from the file the saved one comes from
// (class40.txt gives class40.out), completes a typed name with the chosen
// filter's extension (WithExtension) and asks before replacing a file, with
// Qt's own question, on the name completed. Switching the filter switches a
// suggested name to the filter's.
#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace vodeza {

// Paths between Qt's strings and the file system's bytes.
std::filesystem::path ToPath(const QString& name);
QString ToQString(const std::filesystem::path& path);

// Gives a file dialog the size at which its columns show whole, and its
// file sizes and dates in Chinese.
void SetUpFileDialog(QFileDialog& dialog);

// An existing file to open; nothing when cancelled.
std::optional<std::filesystem::path> ChooseFileToOpen(QWidget* parent, const QString& title,
                                                      const QString& filters);
// Existing files to open; empty when cancelled.
std::vector<std::filesystem::path> ChooseFilesToOpen(QWidget* parent, const QString& title,
                                                     const QString& filters);
// A folder; nothing when cancelled.
std::optional<std::filesystem::path> ChooseFolder(QWidget* parent, const QString& title);

// One filter of a save dialog.
struct SaveFilter {
  QString Filter;         // as the dialog lists it: "結果檔 (*.out)"
  std::string Extension;  // what a name gets under it (no dot); empty: kept as typed
  std::string Ending;     // what follows the source's stem in the suggested name
};

struct SaveChoice {
  std::filesystem::path File;  // the name completed
  int Filter = 0;              // the index of the filter chosen
};

class SaveFileDialog : public QFileDialog {
  Q_OBJECT

 public:
  // What a typed name's own extension means.
  enum class Extensions {
    kAnyFilters,  // any filter's extension is kept: the name decides the format
    kChosenOnly,  // only the chosen filter's: the filter decides the format
  };
  // `also_known`: extensions kept as typed besides those of the filters.
  SaveFileDialog(QWidget* parent, const QString& title, std::vector<SaveFilter> filters,
                 std::vector<std::string> also_known = {},
                 Extensions extensions = Extensions::kAnyFilters);

  // Shows the dialog, suggesting the name `source` gives under the first
  // filter, in `source`'s folder (the folder last used when there is no
  // source); nothing when cancelled.
  std::optional<SaveChoice> Choose(const std::filesystem::path& source);

  // `typed` completed for the filter chosen now.
  std::filesystem::path Completed(const std::filesystem::path& typed) const;

 public slots:
  // Completes the name before Qt's dialog checks it and asks about replacing.
  void accept() override;

 private:
  int FilterIndex() const;
  void FollowFilter(const QString& filter);

  std::vector<SaveFilter> filters_;
  std::vector<std::string> known_;  // kept besides the chosen filter's

  std::filesystem::path source_;
};

}  // namespace vodeza
