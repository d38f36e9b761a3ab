// File > 匯入試題作答表: a table of answers (a form's or a scanner's CSV, a
// sheet's TSV) previewed with the columns the import reads highlighted: IDs,
// answers, the criterion and the key row. The columns, the key, the options
// and the label can be changed by typing or from the preview's selection
// before the data file is saved; the saved file can be analysed at once. The
// import itself is `ImportTable`; the dialog gathers its options and shows
// what it detects.
#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/dialogs.h"
#include "input/table_import.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vodeza {

class ImportDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ImportDialog(QWidget* parent = nullptr);

  // Reads the table and previews its first rows; false, with the reason
  // shown, when it cannot be read.
  bool LoadTable(const std::filesystem::path& file);
  // The import's options as the fields give them.
  ImportOptions Options() const;
  // The data file saved, when the user chose to analyse it at once.
  const std::optional<std::filesystem::path>& FileToAnalyse() const { return analyse_; }

  // The questions the dialog asks; the platform's dialogs unless a test sets
  // them: the table to read, where to save, whether to analyse at once.
  std::function<std::optional<std::filesystem::path>()> AskTable;
  std::function<std::optional<std::filesystem::path>()> AskDataFile;
  std::function<bool()> AskAnalyse;

  QLabel* TableName;
  QPushButton* ChooseTable;
  QTableWidget* Preview;
  QLineEdit* IdColumns;
  QLineEdit* ResponseColumns;
  QLineEdit* CriterionColumn;
  QLineEdit* Key;
  QLineEdit* OptionsDigits;
  QLineEdit* Label;
  QPushButton* UseAsId;
  QPushButton* UseAsResponses;
  QPushButton* UseAsCriterion;
  QPushButton* UseRowAsKey;
  QLabel* Status;
  QPushButton* Save;

 public slots:
  void ChooseTableClick();
  // Detects the layout again, colours the preview and says what was chosen.
  void Refresh();
  void SaveClick();

 private:
  std::vector<int> SelectedColumns() const;
  void ShowProblem(const QString& text);

  Table table_;
  std::filesystem::path table_file_;
  std::optional<std::filesystem::path> analyse_;
};

// Shows the dialog over `parent`, first asking for the table; the data file
// to analyse at once, if the user chose so.
std::optional<std::filesystem::path> ImportAnswerTable(QWidget* parent);

}  // namespace vodeza
