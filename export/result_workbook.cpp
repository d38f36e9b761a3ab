#include "export/result_workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "export/result_json.h"
#include "export/school_tables.h"

namespace vodeza {
namespace {

// The colours of the caution classes, light enough to read the text on: A
// green, B yellow, C red; a primed class darker. A mark (one or two stars)
// orange, as the HTML report flags it.
struct ClassColour {
  std::string_view Class;
  lxw_color_t Colour;
  std::string_view Meaning;
};
constexpr std::array<ClassColour, 6> kClassColours = {{
    {"A", 0xD9EAD3, "A：答對率高，作答型態正常"},
    {"A'", 0xB6D7A8, "A'：答對率高，但有粗心的答錯"},
    {"B", 0xFFF2CC, "B：答對率中等，作答型態正常"},
    {"B'", 0xFFE599, "B'：答對率中等，學習不夠穩定"},
    {"C", 0xF4CCCC, "C：答對率低，作答型態正常"},
    {"C'", 0xEA9999, "C'：答對率低，作答型態異常"},
}};
constexpr lxw_color_t kMarkColour = 0xF6B26B;
constexpr lxw_color_t kHeaderColour = 0xEEEEEE;
// The chart window's curves: the S curve red, the P curve olive.
constexpr lxw_color_t kSCurveColour = 0xFF0000;
constexpr lxw_color_t kPCurveColour = 0x808000;

// The summary's labels, as the report's summary block words them.
const std::map<std::string_view, std::string_view> kSummaryLabels = {
    {"sum", "總和 (Sum)"},
    {"mean", "平均每人得分 (Average)"},
    {"minimum", "最小值 (Minimum)"},
    {"maximum", "最大值 (Maximum)"},
    {"range", "全距 (Range)"},
    {"variance_sample", "變異數 (Variance)"},
    {"variance_population", "變異數 (樣本)"},
    {"sd_sample", "標準差 (SD)"},
    {"sd_population", "標準差 (樣本)"},
    {"skewness", "偏態 (Skewness)"},
    {"kurtosis", "峰度 (Kurtosis)"},
    {"mean_number_right", "平均答對人數"},
    {"examinees", "受試者總數 (N)"},
    {"mean_p", "平均答對率 (P)"},
    {"items", "問題總數 (K)"},
    {"criterion_validity", "效標關聯係數"},
    {"kr20", "內部一致性係數 (KR-20)"},
    {"disparity_coefficient", "差異係數"},
    {"disparity_chart_size", "S-P 表大小 M"},
    {"disparity_db", "參照值 D_B(M)"},
};

// Excel's widest column, in characters.
constexpr double kMaxColumnWidth = 40;

// A workbook being written, with the formats it made once.
class Book {
 public:
  explicit Book(const std::string& path) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    folder_ = std::filesystem::path(path).parent_path().string();
    options.tmpdir = folder_.data();
    book_ = workbook_new_opt(path.c_str(), &options);
    if (!book_) throw std::system_error(ENOMEM, std::generic_category(), "workbook");
    header_ = workbook_add_format(book_);
    format_set_bold(header_);
    format_set_bg_color(header_, kHeaderColour);
    format_set_bottom(header_, LXW_BORDER_THIN);
    for (const ClassColour& c : kClassColours) {
      lxw_format* format = workbook_add_format(book_);
      format_set_bg_color(format, c.Colour);
      class_formats_[std::string(c.Class)] = format;
    }
    mark_ = workbook_add_format(book_);
    format_set_bg_color(mark_, kMarkColour);
  }
  Book(const Book&) = delete;
  Book& operator=(const Book&) = delete;
  ~Book() {
    if (book_) workbook_close(book_);
  }

  lxw_worksheet* Sheet(const char* name) { return workbook_add_worksheet(book_, name); }

  // Closes the workbook, which writes the file. Throws on failure.
  void Close() {
    const lxw_error error = workbook_close(book_);
    book_ = nullptr;
    if (error != LXW_NO_ERROR) {
      throw std::system_error(EIO, std::generic_category(), lxw_strerror(error));
    }
  }

  lxw_format* Header() const { return header_; }
  lxw_format* Mark() const { return mark_; }
  lxw_format* ClassFormat(const std::string& text) const {
    const auto found = class_formats_.find(text);
    return found == class_formats_.end() ? nullptr : found->second;
  }

  // The format of an S-P chart cell with the S curve (red) or the P curve
  // (olive) on its right and bottom edges, made once per combination.
  lxw_format* ChartCell(lxw_color_t right, lxw_color_t bottom) {
    auto& format = chart_formats_[{right, bottom}];
    if (!format) {
      format = workbook_add_format(book_);
      format_set_align(format, LXW_ALIGN_CENTER);
      if (right) {
        format_set_right(format, LXW_BORDER_MEDIUM);
        format_set_right_color(format, right);
      }
      if (bottom) {
        format_set_bottom(format, LXW_BORDER_MEDIUM);
        format_set_bottom_color(format, bottom);
      }
    }
    return format;
  }

 private:
  lxw_workbook* book_ = nullptr;
  std::string folder_;
  lxw_format* header_ = nullptr;
  lxw_format* mark_ = nullptr;
  std::map<std::string, lxw_format*> class_formats_;
  std::map<std::pair<lxw_color_t, lxw_color_t>, lxw_format*> chart_formats_;
};

void WriteCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const TableCell& cell,
               lxw_format* format = nullptr) {
  switch (cell.Type) {
    case TableCell::Kind::kNumber:
      worksheet_write_number(sheet, row, column, cell.Number, format);
      break;
    case TableCell::Kind::kTruth:
      worksheet_write_boolean(sheet, row, column, cell.Number != 0, format);
      break;
    case TableCell::Kind::kText:
      worksheet_write_string(sheet, row, column, cell.Text.c_str(), format);
      break;
    case TableCell::Kind::kEmpty:
      if (format) worksheet_write_blank(sheet, row, column, format);
      break;
  }
}

// A width that shows a header whole: a Chinese character takes two columns.
double WidthOf(std::string_view utf8) {
  double width = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      width += 1;
    } else if (byte >= 0xC0) {
      width += 2;
    }
  }
  return std::min(kMaxColumnWidth, std::max(8.0, width + 2));
}

// A sheet holding a table: its header row frozen, columns sized, and the
// cells of the columns named in `coloured` painted by their caution class or
// mark.
lxw_worksheet* TableSheet(Book& book, const char* name, const CellTable& table) {
  lxw_worksheet* sheet = book.Sheet(name);
  for (size_t c = 0; c < table.Columns.size(); ++c) {
    const auto column = static_cast<lxw_col_t>(c);
    worksheet_write_string(sheet, 0, column, table.Columns[c].c_str(), book.Header());
    worksheet_set_column(sheet, column, column, WidthOf(table.Columns[c]), nullptr);
  }
  worksheet_freeze_panes(sheet, 1, 0);
  for (size_t r = 0; r < table.Rows.size(); ++r) {
    const std::vector<TableCell>& row = table.Rows[r];
    for (size_t c = 0; c < row.size(); ++c) {
      lxw_format* format = nullptr;
      const std::string& column = table.Columns[c];
      if (column == "caution_class" && row[c].Type == TableCell::Kind::kText) {
        format = book.ClassFormat(row[c].Text);
      } else if (column == "caution_mark" && row[c].Type == TableCell::Kind::kText &&
                 !row[c].Text.empty()) {
        format = book.Mark();
      }
      WriteCell(sheet, static_cast<lxw_row_t>(r + 1), static_cast<lxw_col_t>(c), row[c], format);
    }
  }
  return sheet;
}

// The legend of the colours, beside a table from column `first`.
void Legend(Book& book, lxw_worksheet* sheet, lxw_col_t first) {
  worksheet_write_string(sheet, 0, first, "顏色說明", book.Header());
  worksheet_set_column(sheet, first, first, 34, nullptr);
  lxw_row_t row = 1;
  for (const ClassColour& c : kClassColours) {
    worksheet_write_string(sheet, row++, first, std::string(c.Meaning).c_str(),
                           book.ClassFormat(std::string(c.Class)));
  }
  worksheet_write_string(sheet, row, first, "* 或 **：注意記號 (注意係數偏高)", book.Mark());
}

void SummarySheet(Book& book, const RunResult& result, const ResultExports& exports) {
  lxw_worksheet* sheet = book.Sheet("摘要");
  worksheet_write_string(sheet, 0, 0, "項目", book.Header());
  worksheet_write_string(sheet, 0, 1, "數值", book.Header());
  worksheet_write_string(sheet, 0, 2, "JSON 欄位", book.Header());
  worksheet_set_column(sheet, 0, 0, 26, nullptr);
  worksheet_set_column(sheet, 1, 1, 22, nullptr);
  worksheet_set_column(sheet, 2, 2, 24, nullptr);
  worksheet_freeze_panes(sheet, 1, 0);
  lxw_row_t row = 1;
  if (const RunContext* run = result.Context.get()) {
    worksheet_write_string(sheet, row, 0, "測驗別", nullptr);
    if (run->DataLines.size() > 3) {
      worksheet_write_string(sheet, row, 1, ToUtf8(run->DataLines[3]).c_str(), nullptr);
    }
    ++row;
  }
  const CellTable summary = exports.SummaryTable();
  for (size_t c = 0; c < summary.Columns.size(); ++c) {
    const std::string& name = summary.Columns[c];
    const auto label = kSummaryLabels.find(name);
    worksheet_write_string(
        sheet, row, 0, std::string(label == kSummaryLabels.end() ? name : label->second).c_str(),
        nullptr);
    WriteCell(sheet, row, 1, summary.Rows.front()[c]);
    worksheet_write_string(sheet, row, 2, name.c_str(), nullptr);
    ++row;
  }
  worksheet_write_string(sheet, row + 1, 0, "分析結果", nullptr);
  worksheet_write_string(sheet, row + 1, 1, std::string(OutcomeName(result.Outcome)).c_str(),
                         nullptr);
}

// Each item's counts of the whole group, the high and the low group, one row
// a group, from the item table's option count columns.
void OptionSheet(Book& book, const CellTable& items) {
  lxw_worksheet* sheet = book.Sheet("選項");
  const std::array<std::string_view, 7> headers = {"題號", "組別", "1", "2", "3", "4", "其他"};
  for (size_t c = 0; c < headers.size(); ++c) {
    worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), std::string(headers[c]).c_str(),
                           book.Header());
  }
  worksheet_freeze_panes(sheet, 1, 0);
  const std::array<std::pair<std::string_view, std::string_view>, 3> groups = {
      {{"whole", "全體"}, {"high", "高分組"}, {"low", "低分組"}}};
  const auto column_of = [&](const std::string& name) {
    return static_cast<size_t>(std::find(items.Columns.begin(), items.Columns.end(), name) -
                               items.Columns.begin());
  };
  const size_t item_no = column_of("item_no");
  lxw_row_t row = 1;
  for (const std::vector<TableCell>& item : items.Rows) {
    for (const auto& [group, label] : groups) {
      WriteCell(sheet, row, 0, item[item_no]);
      worksheet_write_string(sheet, row, 1, std::string(label).c_str(), nullptr);
      const size_t first = column_of(std::string(group) + "_1");
      for (size_t option = 0; option < 5; ++option) {
        WriteCell(sheet, row, static_cast<lxw_col_t>(2 + option), item[first + option]);
      }
      ++row;
    }
  }
}

// The two-way table: students (rows) and items (columns) in S-P order, 1 for
// a right answer. The S curve runs down the right edge of each student's
// last counted column and along the row edges where the score changes; the P
// curve along the bottom edge of each item's last counted row and down the
// column edges where the number right changes.
void ChartSheet(Book& book, const RunContext& run) {
  lxw_worksheet* sheet = book.Sheet("S-P 表");
  const size_t n = run.SpStudents.size();
  const size_t k = run.SpItems.size();
  worksheet_write_string(sheet, 0, 0, "編號", book.Header());
  worksheet_set_column(sheet, 0, 0, WidthOf(ToUtf8(run.Students.front().Id)), nullptr);
  for (size_t j = 0; j < k; ++j) {
    worksheet_write_number(sheet, 0, static_cast<lxw_col_t>(j + 1),
                           run.Items[run.SpItems[j]].ItemNo, book.Header());
  }
  worksheet_set_column(sheet, 1, static_cast<lxw_col_t>(k), 3.5, nullptr);
  worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(k + 1), "得分", book.Header());
  worksheet_freeze_panes(sheet, 1, 1);
  std::vector<int32_t> scores(n), rights(k);
  for (size_t p = 0; p < n; ++p) scores[p] = run.Students[run.SpStudents[p]].Score;
  for (size_t j = 0; j < k; ++j) rights[j] = run.Items[run.SpItems[j]].NumRight;
  for (size_t p = 0; p < n; ++p) {
    const Student& student = run.Students[run.SpStudents[p]];
    const auto row = static_cast<lxw_row_t>(p + 1);
    worksheet_write_string(sheet, row, 0, ToUtf8(student.Id).c_str(), nullptr);
    const std::string_view cells = std::string_view(run.SpChart).substr(p * k, k);
    const int32_t next_score = p + 1 < n ? scores[p + 1] : 0;
    for (size_t j = 0; j < k; ++j) {
      const auto column = static_cast<int32_t>(j) + 1;  // 1-based among the items
      lxw_color_t right = 0, bottom = 0;
      if (column == scores[p]) right = kSCurveColour;
      // Where the next student's score differs, the S curve crosses between.
      if (column > std::min(scores[p], next_score) && column <= std::max(scores[p], next_score)) {
        bottom = kSCurveColour;
      }
      if (static_cast<int32_t>(p) + 1 == rights[j]) bottom = kPCurveColour;
      const int32_t next_right = j + 1 < k ? rights[j + 1] : 0;
      const auto student_row = static_cast<int32_t>(p) + 1;
      if (student_row > std::min(rights[j], next_right) &&
          student_row <= std::max(rights[j], next_right)) {
        right = kPCurveColour;
      }
      worksheet_write_number(sheet, row, static_cast<lxw_col_t>(column), cells[j] == '1' ? 1 : 0,
                             book.ChartCell(right, bottom));
    }
    worksheet_write_number(sheet, row, static_cast<lxw_col_t>(k + 1), student.Score, nullptr);
  }
  const auto legend_row = static_cast<lxw_row_t>(n + 2);
  worksheet_write_string(sheet, legend_row, 0, "紅線：S 曲線 (每位學生的得分)",
                         book.ChartCell(kSCurveColour, 0));
  worksheet_write_string(sheet, legend_row + 1, 0, "橄欖色線：P 曲線 (每題的答對人數)",
                         book.ChartCell(0, kPCurveColour));
}

// The colours of school.html's heat map.
constexpr lxw_color_t kNoneRight = 0xD73027;
constexpr lxw_color_t kHalfRight = 0xFEE08B;
constexpr lxw_color_t kAllRight = 0x1A9850;

}  // namespace

std::string SchoolWorkbook(const School& school) {
  return BytesWrittenThroughFile([&](const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    Book book(std::string(name.begin(), name.end()));
    TableSheet(book, "班級", ClassesTable(school));
    const CellTable items = SchoolItemsTable(school);
    lxw_worksheet* sheet = TableSheet(book, "試題", items);
    if (!items.Rows.empty() && items.Columns.size() > 2) {
      // The proportions correct: "all" and one column per class.
      lxw_conditional_format scale{};
      scale.type = LXW_CONDITIONAL_3_COLOR_SCALE;
      scale.min_rule_type = LXW_CONDITIONAL_RULE_TYPE_NUMBER;
      scale.min_value = 0;
      scale.min_color = kNoneRight;
      scale.mid_rule_type = LXW_CONDITIONAL_RULE_TYPE_NUMBER;
      scale.mid_value = 0.5;
      scale.mid_color = kHalfRight;
      scale.max_rule_type = LXW_CONDITIONAL_RULE_TYPE_NUMBER;
      scale.max_value = 1;
      scale.max_color = kAllRight;
      worksheet_conditional_format_range(sheet, 1, 2, static_cast<lxw_row_t>(items.Rows.size()),
                                         static_cast<lxw_col_t>(items.Columns.size() - 1), &scale);
    }
    book.Close();
  });
}

std::string ResultWorkbook(const RunResult& result) {
  const ResultExports exports(result);
  return BytesWrittenThroughFile([&](const std::filesystem::path& path) {
    // The library opens the file by a UTF-8 name on every system.
    const std::u8string name = path.u8string();
    Book book(std::string(name.begin(), name.end()));
    SummarySheet(book, result, exports);
    // The legend of the colours one column right of each table that has them.
    const CellTable students = exports.StudentsTable();
    Legend(book, TableSheet(book, "學生", students),
           static_cast<lxw_col_t>(students.Columns.size() + 1));
    const CellTable items = exports.ItemsTable();
    Legend(book, TableSheet(book, "試題", items), static_cast<lxw_col_t>(items.Columns.size() + 1));
    OptionSheet(book, items);
    TableSheet(book, "Rasch 試題", exports.RaschItemsTable());
    TableSheet(book, "Rasch 學生", exports.RaschStudentsTable());
    if (result.Outcome == RunOutcome::kCompleted && OffersGraphData(*result.Context)) {
      ChartSheet(book, *result.Context);
    }
    book.Close();
  });
}

}  // namespace vodeza
