/*
 * Reads a table file into table_, previews its first rows, and re-runs layout detection through
 * Refresh whenever a field changes; Refresh colours the preview by the detected roles and writes
 * the status line. Every path reads the fields through Options(), so the preview, the status and
 * the saved file follow the same settings. Save stays disabled until LoadTable has read at least
 * one row. SaveClick either imports one data file, asks where to put it and whether to analyse it,
 * or, when a class column is filled, hands over to SaveClasses, which writes one file per class
 * into a chosen folder. The Ask* members set in the constructor are the only route to the
 * platform's dialogs.
 */
#include "app/import_dialog.h"

#include <QBrush>
#include <QColor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <set>
#include <system_error>

#include "app/file_dialogs.h"
#include "app/message_boxes.h"
#include "app/window_files.h"
#include "base/files.h"
#include "base/system_reasons.h"
#include "input/class_split.h"
#include "input/import_texts.h"
#include "input/workbook_reader.h"

namespace vodeza {
namespace {

// Enough rows to see the header, a key row and a few examinees.
constexpr int kPreviewRows = 30;
// A preview cell shows the start of long texts (comments, option texts).
constexpr int kPreviewCellChars = 24;

// Backgrounds Refresh paints by role: ID columns, response columns, the criterion column, the key
// row and the class column.
const QColor kIdColour(0xCC, 0xE5, 0xFF);
const QColor kResponseColour(0xD4, 0xF4, 0xD4);
const QColor kCriterionColour(0xFF, 0xF0, 0xB3);
const QColor kKeyRowColour(0xFF, 0xD9, 0xB3);
const QColor kClassColour(0xE6, 0xD5, 0xF7);

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// The columns as the fields take them.
QString ColumnList(const std::vector<int>& columns) { return FromUtf8(ColumnLetterList(columns)); }

}  // namespace

ImportDialog::ImportDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("匯入試題作答表"));
  resize(960, 680);
  auto* layout = new QVBoxLayout(this);

  auto* file_row = new QHBoxLayout;
  TableName = new QLabel(QStringLiteral("尚未選擇表格"), this);
  TableName->setObjectName(QStringLiteral("TableName"));
  ChooseTable = new QPushButton(QStringLiteral("選擇表格(&T)..."), this);
  ChooseTable->setObjectName(QStringLiteral("ChooseTable"));
  file_row->addWidget(TableName, 1);
  file_row->addWidget(ChooseTable);
  layout->addLayout(file_row);

  Preview = new QTableWidget(this);
  Preview->setObjectName(QStringLiteral("Preview"));
  Preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Preview->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Preview->setMinimumSize(720, 260);
  layout->addWidget(Preview, 1);

  auto* use_row = new QHBoxLayout;
  // Each button is appended to use_row as it is made, so the order of the calls below is the
  // left-to-right order.
  auto button = [this, use_row](const QString& caption, const char* name) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    use_row->addWidget(b);
    return b;
  };
  UseAsId = button(QStringLiteral("選取欄為學號(&I)"), "UseAsId");
  UseAsResponses = button(QStringLiteral("選取欄為作答(&R)"), "UseAsResponses");
  UseAsCriterion = button(QStringLiteral("選取欄為效標(&C)"), "UseAsCriterion");
  UseAsClass = button(QStringLiteral("選取欄為班級(&G)"), "UseAsClass");
  UseRowAsKey = button(QStringLiteral("選取列為答案(&K)"), "UseRowAsKey");
  use_row->addStretch();
  layout->addLayout(use_row);

  auto* form = new QFormLayout;
  // Every field made here refreshes on each keystroke. Sheet is built separately so that typing a
  // sheet name does not re-read the file letter by letter.
  auto field = [this, form](const QString& caption, const char* name, const QString& hint) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(hint);
    form->addRow(caption, edit);
    connect(edit, &QLineEdit::textChanged, this, &ImportDialog::Refresh);
    return edit;
  };
  IdColumns =
      field(QStringLiteral("學號欄(&U)"), "IdColumns", QStringLiteral("自動偵測；例如 B 或 2,3"));
  ResponseColumns = field(QStringLiteral("作答欄(&W)"), "ResponseColumns",
                          QStringLiteral("自動偵測；例如 D-AG 或 4-33"));
  CriterionColumn = field(QStringLiteral("效標欄(&E)"), "CriterionColumn", QStringLiteral("無"));
  Key = field(QStringLiteral("答案(&A)"), "Key", QStringLiteral("例如 ACBDA，或 row:2 取第 2 列"));
  OptionsDigits = field(QStringLiteral("選項數(&O)"), "OptionsDigits",
                        QStringLiteral("全表最大的作答，各題相同；例如 4"));
  Label = field(QStringLiteral("測驗別(&L)"), "Label", QStringLiteral("表格檔名"));
  ClassColumn = field(QStringLiteral("班級欄(&N)"), "ClassColumn",
                      QStringLiteral("無；整個年級在一張表時，填班級所在的欄，例如 A"));
  // A workbook's sheet is read again once its name or number is typed.
  Sheet = new QLineEdit(this);
  Sheet->setObjectName(QStringLiteral("Sheet"));
  Sheet->setPlaceholderText(QStringLiteral("第一個工作表；也可填名稱或第幾個，例如 2"));
  // LoadTable enables Sheet only for a workbook.
  Sheet->setEnabled(false);
  form->addRow(QStringLiteral("工作表(&H)"), Sheet);
  connect(Sheet, &QLineEdit::editingFinished, this, [this] {
    // Leaving the field with the text unchanged does not read the file again.
    if (Sheet->text().trimmed() != loaded_sheet_) LoadTable(table_file_);
  });
  layout->addLayout(form);

  Status = new QLabel(this);
  Status->setObjectName(QStringLiteral("Status"));
  Status->setWordWrap(true);
  layout->addWidget(Status);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  Save = new QPushButton(QStringLiteral("儲存資料檔(&S)..."), this);
  Save->setObjectName(QStringLiteral("Save"));
  Save->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  buttons->addWidget(Save);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  connect(ChooseTable, &QPushButton::clicked, this, &ImportDialog::ChooseTableClick);
  connect(Save, &QPushButton::clicked, this, &ImportDialog::SaveClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(UseAsId, &QPushButton::clicked, this,
          [this] { IdColumns->setText(ColumnList(SelectedColumns())); });
  connect(UseAsResponses, &QPushButton::clicked, this,
          [this] { ResponseColumns->setText(ColumnList(SelectedColumns())); });
  connect(UseAsCriterion, &QPushButton::clicked, this, [this] {
    const auto columns = SelectedColumns();
    // The criterion and class take only the lowest selected column, since SelectedColumns is
    // sorted: selecting C and E gives "C".
    if (!columns.empty()) CriterionColumn->setText(FromUtf8(ColumnLetters(columns.front())));
  });
  connect(UseAsClass, &QPushButton::clicked, this, [this] {
    const auto columns = SelectedColumns();
    if (!columns.empty()) ClassColumn->setText(FromUtf8(ColumnLetters(columns.front())));
  });
  connect(UseRowAsKey, &QPushButton::clicked, this, [this] {
    const auto ranges = Preview->selectedRanges();
    // Preview rows are 0-based and the key text is 1-based: selecting the second preview row gives
    // "row:2".
    if (!ranges.isEmpty()) Key->setText(QStringLiteral("row:%1").arg(ranges.first().topRow() + 1));
  });

  AskTable = [this]() {
    return ChooseFileToOpen(this, QStringLiteral("匯入試題作答表"),
                            QStringLiteral("試題作答表 (*.csv *.tsv *.txt *.xlsx);;"
                                           "Excel 活頁簿 (*.xlsx);;所有檔案 (*)"));
  };
  AskDataFile = [this]() -> std::optional<std::filesystem::path> {
    SaveFileDialog dialog(this, QStringLiteral("儲存資料檔"),
                          {{QStringLiteral("資料分析檔 (*.txt *.dat)"), "txt", ".txt"},
                           {QStringLiteral("所有檔案 (*)"), "", ".txt"}},
                          {"dat"});
    const auto choice = dialog.Choose(table_file_);
    if (!choice) return std::nullopt;
    return choice->File;
  };
  AskAnalyse = [this] {
    return AskYesNoBox(this, QStringLiteral("資料檔已儲存。是否立即分析？"), true);
  };
  AskFolder = [this] {
    return ChooseFolder(this, QStringLiteral("選擇存放各班資料檔與分析結果的資料夾"));
  };
  AskReplace = [this](const QString& names) {
    return AskYesNoBox(this, QStringLiteral("資料夾中已有這些檔案：\n%1\n是否取代？").arg(names),
                       false);
  };
  // With no table yet, this disables Save and writes the prompt to Status.
  Refresh();
}

void ImportDialog::ChooseTableClick() {
  // A cancelled choice keeps the table already loaded.
  if (const auto file = AskTable()) LoadTable(*file);
}

bool ImportDialog::LoadTable(const std::filesystem::path& file) {
  // A typed sheet is kept only when the same file is reloaded, which is how Sheet's
  // editingFinished picks another sheet. A new file starts from the first sheet.
  if (file != table_file_) Sheet->clear();
  table_file_ = file;
  TableName->setText(ToQString(file));
  // Recorded before reading, so after a failed read the same sheet text does not trigger another
  // read on editingFinished.
  loaded_sheet_ = Sheet->text().trimmed();
  try {
    const std::string bytes = ReadFileBytes(file);
    Sheet->setEnabled(LooksLikeWorkbook(bytes));
    // The sheet text is passed only for a workbook; other tables get an empty sheet name.
    table_ = ReadTable(bytes, InputEncoding::kAuto,
                       Sheet->isEnabled() ? loaded_sheet_.toStdString() : std::string());
  } catch (const std::system_error& e) {
    // On failure the preview is emptied and Save disabled. Refresh is not called, so the red
    // reason stays in Status.
    table_ = Table{};
    ShowTable();
    Save->setEnabled(false);
    ShowProblem(QStringLiteral("無法讀取表格\n%1\n原因：%2")
                    .arg(ToQString(file), FromUtf8(ChineseSystemReason(e.code()))));
    return false;
  } catch (const RunError& e) {
    table_ = Table{};
    ShowTable();
    Save->setEnabled(false);
    ShowProblem(QStringLiteral("無法讀取表格: ") + FromUtf8(e.ChineseMessage()));
    return false;
  }
  ShowTable();
  Refresh();
  return true;
}

void ImportDialog::ShowTable() {
  // At most kPreviewRows rows. The column count is that of the widest of them, so shorter rows
  // leave cells without an item.
  const int rows = std::min(kPreviewRows, static_cast<int>(table_.Rows.size()));
  int columns = 0;
  for (int r = 0; r < rows; ++r) {
    columns = std::max(columns, static_cast<int>(table_.Rows[static_cast<size_t>(r)].size()));
  }
  Preview->clear();
  Preview->setRowCount(rows);
  Preview->setColumnCount(columns);
  QStringList letters;
  for (int c = 1; c <= columns; ++c) letters << FromUtf8(ColumnLetters(c));
  Preview->setHorizontalHeaderLabels(letters);
  for (int r = 0; r < rows; ++r) {
    const auto& cells = table_.Rows[static_cast<size_t>(r)];
    for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
      const QString text = FromUtf8(CellUtf8(table_, cells[static_cast<size_t>(c)]));
      // Shows at most kPreviewCellChars characters, with newlines turned into spaces so each row
      // stays one line high. The tooltip keeps the full text.
      auto* item = new QTableWidgetItem(
          text.left(kPreviewCellChars).replace(QLatin1Char('\n'), QLatin1Char(' ')));
      item->setToolTip(text);
      Preview->setItem(r, c, item);
    }
  }
  Preview->resizeColumnsToContents();
}

ImportOptions ImportDialog::Options() const {
  ImportOptions options;
  options.IdColumns = IdColumns->text().trimmed().toStdString();
  options.ResponseColumns = ResponseColumns->text().trimmed().toStdString();
  options.CriterionColumn = CriterionColumn->text().trimmed().toStdString();
  options.Key = Key->text().trimmed().toStdString();
  options.Options = OptionsDigits->text().trimmed().toStdString();
  options.Label = Label->text().trimmed().toStdString();
  options.ClassColumn = ClassColumn->text().trimmed().toStdString();
  // An empty label falls back to one made from the table file's name.
  if (options.Label.empty()) options.Label = LabelOfTableFile(table_file_.filename().string());
  return options;
}

std::vector<int> ImportDialog::SelectedColumns() const {
  // The set merges overlapping ranges and sorts. Selecting preview columns 0–2 and 2–3 gives 1, 2,
  // 3, 4 (1-based, as the fields take them).
  std::set<int> columns;
  for (const auto& range : Preview->selectedRanges()) {
    for (int c = range.leftColumn(); c <= range.rightColumn(); ++c) columns.insert(c + 1);
  }
  return {columns.begin(), columns.end()};
}

void ImportDialog::ShowProblem(const QString& text) {
  // Refresh clears this style again whenever it writes a normal status.
  Status->setStyleSheet(QStringLiteral("color: #B00020"));
  Status->setText(text);
}

void ImportDialog::Refresh() {
  const bool grade = !ClassColumn->text().trimmed().isEmpty();
  Save->setText(grade ? QStringLiteral("分班儲存並批次分析(&S)...")
                      : QStringLiteral("儲存資料檔(&S)..."));
  // Nothing below runs without rows; an existing message in Status, such as a read failure, is
  // left as it is.
  Save->setEnabled(!table_.Rows.empty());
  if (table_.Rows.empty()) {
    if (Status->text().isEmpty()) Status->setText(QStringLiteral("請選擇表格。"));
    return;
  }
  // Clears every colour and the bold font first, so columns no longer detected lose their marking.
  for (int r = 0; r < Preview->rowCount(); ++r) {
    for (int c = 0; c < Preview->columnCount(); ++c) {
      if (auto* item = Preview->item(r, c)) {
        item->setBackground(QBrush());
        QFont font = item->font();
        font.setBold(false);
        item->setFont(font);
      }
    }
  }
  TableLayout layout;
  try {
    layout = DetectLayout(table_, Options());
  } catch (const RunError& e) {
    ShowProblem(FromUtf8(e.ChineseMessage()));
    return;
  }
  const auto paint = [this](int row, int column, const QColor& colour) {
    // Rows and columns are 1-based. Cells outside the preview, such as rows past kPreviewRows, are
    // skipped, and cells of short rows get an item made for them.
    if (row < 1 || row > Preview->rowCount() || column < 1 || column > Preview->columnCount())
      return;
    auto* item = Preview->item(row - 1, column - 1);
    if (!item) Preview->setItem(row - 1, column - 1, item = new QTableWidgetItem);
    item->setBackground(colour);
  };
  std::vector<int> class_column;
  try {
    if (grade) class_column = ParseColumns(ClassColumn->text().trimmed().toStdString());
  } catch (const RunError& e) {
    ShowProblem(FromUtf8(e.ChineseMessage()));
    return;
  }
  // The header row and the key row are left out of the column colours; the key row is painted
  // across its whole width below.
  const int first = layout.HeaderRow ? 2 : 1;
  for (int r = first; r <= Preview->rowCount(); ++r) {
    if (r == layout.KeyRow) continue;
    for (const int c : layout.IdColumns) paint(r, c, kIdColour);
    for (const int c : layout.ResponseColumns) paint(r, c, kResponseColour);
    if (layout.CriterionColumn) paint(r, layout.CriterionColumn, kCriterionColour);
    for (const int c : class_column) paint(r, c, kClassColour);
  }
  for (int c = 1; c <= Preview->columnCount(); ++c) {
    if (layout.KeyRow) paint(layout.KeyRow, c, kKeyRowColour);
    if (layout.HeaderRow) {
      if (auto* item = Preview->item(0, c - 1)) {
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
      }
    }
  }
  // The options the data file will give the items, once it can be made.
  if (grade && class_column.size() == 1) {
    const GradeImport split = ImportGrade(table_, Options());
    if (split.Error) {
      ShowProblem(FromUtf8(GradeErrorText(split)));
      return;
    }
    Status->setStyleSheet(QString());
    Status->setText(FromUtf8(GradeSummary(table_, layout, class_column.front(), split)));
    return;
  }
  std::string status = LayoutStatus(layout);
  // The options are added only when the whole import succeeds; an import error here leaves just
  // the layout status.
  if (const ImportOutcome outcome = TryImportTable(table_, Options()); !outcome.Error) {
    status += "；" + OptionsStatus(outcome.Data.Options);
  }
  Status->setStyleSheet(QString());
  Status->setText(FromUtf8(status));
}

void ImportDialog::SaveClick() {
  if (!ClassColumn->text().trimmed().isEmpty()) {
    SaveClasses();
    return;
  }
  ImportedData data;
  try {
    // The import runs before the file dialog, so a table that cannot be imported shows its reason
    // without asking where to save.
    data = ImportTable(table_, Options());
  } catch (const RunError& e) {
    ShowProblem(FromUtf8(e.ChineseMessage()));
    return;
  }
  const auto file = AskDataFile();
  // Cancelling the save dialog keeps the import dialog open.
  if (!file) return;
  try {
    WriteOutputFile(*file, data.Bytes);
  } catch (const std::system_error& e) {
    ShowProblem(FromUtf8(CannotSaveText("無法儲存資料檔", *file, e.code())));
    return;
  }
  // The dialog closes whether or not the user chose to analyse; analyse_ stays empty on no.
  if (AskAnalyse()) analyse_ = *file;
  accept();
}

// Each class's data file into the folder chosen, replacing files there only
// when the user agrees; nothing is written when the split fails.
void ImportDialog::SaveClasses() {
  const GradeImport grade = ImportGrade(table_, Options());
  if (grade.Error) {
    ShowProblem(FromUtf8(GradeErrorText(grade)));
    return;
  }
  const auto folder = AskFolder();
  if (!folder) return;
  std::vector<std::filesystem::path> files;
  QStringList existing;
  // files follows grade.Classes in order, so files[i] is the file of grade.Classes[i] when
  // writing.
  for (const ClassImport& each : grade.Classes) {
    files.push_back(*folder / ToPath(FromUtf8(each.FileName)));
    std::error_code error;
    // The error_code form does not throw; a file whose existence cannot be checked is not listed
    // as existing.
    if (std::filesystem::exists(files.back(), error)) existing << FromUtf8(each.FileName);
  }
  // Declining the replacement writes nothing and keeps the dialog open.
  if (!existing.isEmpty() && !AskReplace(existing.join(QStringLiteral("、")))) return;
  for (size_t i = 0; i < files.size(); ++i) {
    try {
      WriteOutputFile(files[i], grade.Classes[i].Import.Data.Bytes);
    } catch (const std::system_error& e) {
      ShowProblem(FromUtf8(CannotSaveText("無法儲存資料檔", files[i], e.code())));
      return;
    }
  }
  classes_ = ClassBatchChoice{files, *folder};
  accept();
}

ImportChoice ImportAnswerTable(QWidget* parent) {
  ImportDialog dialog(parent);
  // The table is chosen before the dialog appears; cancelling returns an empty choice without
  // showing it.
  const auto table = dialog.AskTable();
  if (!table) return {};
  // A failed read still opens the dialog, with its reason in Status and Save disabled.
  dialog.LoadTable(*table);
  if (dialog.exec() != QDialog::Accepted) return {};
  return {dialog.FileToAnalyse(), dialog.ClassesToAnalyse()};
}

}  // namespace vodeza
