// File > 匯入試題作答表: a table of answers (a form's or a scanner's CSV, a
// sheet's TSV, an Excel workbook's sheet) previewed with the columns the import reads highlighted:
// IDs, answers, the criterion and the key row. The columns, the key, the options and the label can
// be changed by typing or from the preview's selection before the data file is saved; the saved
// file can be analysed at once. A whole grade's table, with a column naming each row's class, is
// saved as one data file per class into a folder, and the classes are then analysed as a batch. The
// import itself is `ImportTable` (`ImportGrade` for a grade); the dialog gathers its options and
// shows what it detects.
#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/batch_dialog.h"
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
  // The classes' data files and their folder, when a grade was saved.
  const std::optional<ClassBatchChoice>& ClassesToAnalyse() const { return classes_; }

  // The questions the dialog asks; the platform's dialogs unless a test sets
  // them: the table to read, where to save, whether to analyse at once.
  std::function<std::optional<std::filesystem::path>()> AskTable;
  std::function<std::optional<std::filesystem::path>()> AskDataFile;
  std::function<bool()> AskAnalyse;
  // For a grade: the folder of the classes' data files and results, and
  // whether to replace the files of the same names already there.
  std::function<std::optional<std::filesystem::path>()> AskFolder;
  std::function<bool(const QString& names)> AskReplace;

  QLabel* TableName;
  QPushButton* ChooseTable;
  QTableWidget* Preview;
  QLineEdit* IdColumns;
  QLineEdit* ResponseColumns;
  QLineEdit* CriterionColumn;
  QLineEdit* Key;
  QLineEdit* OptionsDigits;
  QLineEdit* Label;
  QLineEdit* Sheet;
  QLineEdit* ClassColumn;
  QPushButton* UseAsId;
  QPushButton* UseAsResponses;
  QPushButton* UseAsCriterion;
  QPushButton* UseAsClass;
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
  void ShowTable();
  void SaveClasses();

  Table table_;
  std::filesystem::path table_file_;
  std::optional<std::filesystem::path> analyse_;
  std::optional<ClassBatchChoice> classes_;
  QString loaded_sheet_;  // the sheet the table was read from
};

// What the import leaves to do: a data file to analyse, or a grade's classes
// to analyse as a batch; neither when the user chose not to.
struct ImportChoice {
  std::optional<std::filesystem::path> DataFile;
  std::optional<ClassBatchChoice> Classes;
};

// Shows the dialog over `parent`, first asking for the table.
ImportChoice ImportAnswerTable(QWidget* parent);

}  // namespace vodeza
