#include "export/result_workbook.h"

#include <fmt/format.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <map>
#include <span>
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
constexpr lxw_color_t kNotReachedColour = 0xF4CCCC;
constexpr lxw_color_t kHeaderColour = 0xEEEEEE;
// The chart window's curves: the S curve red, the P curve olive.
constexpr lxw_color_t kSCurveColour = 0xFF0000;
constexpr lxw_color_t kPCurveColour = 0x808000;
// The colours of school.html's heat map.
constexpr lxw_color_t kNoneRight = 0xD73027;
constexpr lxw_color_t kHalfRight = 0xFEE08B;
constexpr lxw_color_t kAllRight = 0x1A9850;

// How a column's numbers are shown, as the report prints the figure: as they
// are (whole numbers), with two, three or four decimals, or a proportion as a
// percent with two decimals (an item's 答對率 is 100 p in the report); the
// cell keeps the whole number.
enum class Shown : uint8_t { kAsIs, kTwo, kThree, kFour, kPercent };

// Excel's number format of each; none for a number as it is.
const char* NumberPattern(Shown shown) {
  switch (shown) {
    case Shown::kTwo:
      return "0.00";
    case Shown::kThree:
      return "0.000";
    case Shown::kFour:
      return "0.0000";
    case Shown::kPercent:
      return "0.00%";
    case Shown::kAsIs:
      break;
  }
  return nullptr;
}

// A truth of the CSV tables (true, false) as a sheet shows it.
constexpr const char* kYes = "是";
constexpr const char* kNo = "否";

// A cell without a fill of its own.
constexpr lxw_color_t kNoFill = 0xFFFFFFFF;

// The fill of a caution class's cell; kNoFill for a text that is none.
lxw_color_t ClassFill(std::string_view text) {
  for (const ClassColour& c : kClassColours) {
    if (c.Class == text) return c.Colour;
  }
  return kNoFill;
}

// A code of the CSV tables and the words a teacher reads for it.
struct CodeWords {
  std::string_view Code;
  std::string_view Words;
};
constexpr CodeWords kGroupWords[] = {{"high", "高分組"}, {"middle", "中分組"}, {"low", "低分組"}};

// The heading of a table's column, by the field the CSV header names; a
// column of short texts (a key, a class) centred, apart from the numbers
// beside it.
struct Heading {
  std::string_view Field;
  std::string_view Text;
  Shown Format = Shown::kAsIs;
  std::span<const CodeWords> Codes = {};
  bool Centred = false;
};

constexpr Heading kStudentHeadings[] = {
    {"seq_no", "序號"},
    {"id", "編號", Shown::kAsIs, {}, true},
    {"score", "得分"},
    {"percent", "答對率 (%)", Shown::kTwo},
    {"caution", "注意指標", Shown::kTwo},
    {"caution_mark", "注意記號", Shown::kAsIs, {}, true},
    {"caution_class", "判定類別", Shown::kAsIs, {}, true},
    {"modified_caution", "修正注意指標", Shown::kTwo},
    {"group", "分組", Shown::kAsIs, kGroupWords, true},
    {"sp_position", "S-P 順序"},
};

// The option counts' columns (whole_1 ... low_5) are headed by
// OptionCountHeading.
constexpr Heading kItemHeadings[] = {
    {"item_no", "題號"},
    {"key", "正確答案", Shown::kAsIs, {}, true},
    {"options", "選項數"},
    {"num_right", "答對人數"},
    {"p", "答對率", Shown::kPercent},
    {"pq", "答對率×答錯率 (pq)", Shown::kFour},
    {"reliability_if_deleted", "刪題後信度", Shown::kFour},
    {"criterion_r", "效標相關", Shown::kFour},
    {"caution", "注意指標", Shown::kTwo},
    {"caution_mark", "注意記號", Shown::kAsIs, {}, true},
    {"caution_class", "判定類別", Shown::kAsIs, {}, true},
    {"modified_caution", "修正注意指標", Shown::kTwo},
    {"sp_position", "S-P 順序"},
    {"high_p", "高分組答對比例", Shown::kTwo},
    {"low_p", "低分組答對比例", Shown::kTwo},
    {"difficulty", "難度", Shown::kFour},
    {"discrimination", "鑑別度", Shown::kFour},
};

constexpr Heading kRaschItemHeadings[] = {
    {"item", "題號"},
    {"difficulty", "難度 (logit，越大越難)", Shown::kTwo},
    {"se", "標準誤", Shown::kTwo},
    {"infit", "內適配均方 (infit)", Shown::kTwo},
    {"outfit", "外適配均方 (outfit)", Shown::kTwo},
    {"extreme", "全對或全錯"},
    {"infit_zstd", "內適配標準化值 (ZSTD)", Shown::kTwo},
    {"outfit_zstd", "外適配標準化值 (ZSTD)", Shown::kTwo},
    {"underfit", "適配度不佳"},
    {"overfit", "過度適配"},
};

constexpr Heading kRaschStudentHeadings[] = {
    {"seq_no", "序號"},
    {"id", "編號", Shown::kAsIs, {}, true},
    {"measure", "能力 (logit)", Shown::kTwo},
    {"se", "標準誤", Shown::kTwo},
    {"infit", "內適配均方 (infit)", Shown::kTwo},
    {"outfit", "外適配均方 (outfit)", Shown::kTwo},
    {"infit_zstd", "內適配標準化值 (ZSTD)", Shown::kTwo},
    {"outfit_zstd", "外適配標準化值 (ZSTD)", Shown::kTwo},
    {"underfit", "適配度不佳"},
    {"overfit", "過度適配"},
};

constexpr Heading kUnexpectedHeadings[] = {
    {"seq_no", "序號"},
    {"id", "編號", Shown::kAsIs, {}, true},
    {"score", "得分"},
    {"unexpected_wrong", "依得分應會卻答錯的題"},
    {"unexpected_right", "依得分不易卻答對的題"},
};

constexpr Heading kObjectiveHeadings[] = {
    {"dimension", "分類"},
    {"name", "學習目標"},
    {"items", "題號"},
    {"percent_right", "全班答對率 (%)", Shown::kTwo},
    {"reached_count", "達標人數"},
    {"kr20", "KR-20 信度", Shown::kTwo},
    {"mean_caution", "平均問題注意指標", Shown::kTwo},
};

constexpr Heading kStudentObjectiveHeadings[] = {
    {"seq_no", "序號"},
    {"id", "編號", Shown::kAsIs, {}, true},
    {"dimension", "分類"},
    {"name", "學習目標"},
    {"right", "答對題數"},
    {"items", "題數"},
    {"percent", "答對率 (%)", Shown::kTwo},
    {"reached", "達標"},
};

constexpr Heading kClassHeadings[] = {
    {"class", "班級"},
    {"examinees", "人數"},
    {"mean", "平均", Shown::kTwo},
    {"sd", "標準差 (分母 N−1)", Shown::kTwo},
    {"kr20", "KR-20 信度", Shown::kTwo},
    {"disparity", "差異係數", Shown::kTwo},
    {"A", "A 類人數"},
    {"A'", "A' 類人數"},
    {"B", "B 類人數"},
    {"B'", "B' 類人數"},
    {"C", "C 類人數"},
    {"C'", "C' 類人數"},
};

// The school's items and objectives: the classes' columns are headed by
// their names.
constexpr Heading kSchoolItemHeadings[] = {
    {"item", "題號"},
    {"key", "正確答案", Shown::kAsIs, {}, true},
    {"all", "全校答對率", Shown::kPercent},
};
constexpr size_t kSchoolItemFirstClass = std::size(kSchoolItemHeadings);

constexpr Heading kSchoolObjectiveHeadings[] = {
    {"dimension", "分類"},
    {"objective", "學習目標"},
    {"items", "題號"},
    {"all", "全校答對率 (%)", Shown::kTwo},
};
constexpr size_t kSchoolObjectiveFirstClass = std::size(kSchoolObjectiveHeadings);

// The summary's rows: the report's summary block's words, the variances and
// SDs named by their denominators (the report's "(樣本)" lines divide by N).
constexpr Heading kSummaryHeadings[] = {
    {"sum", "總和 (Sum)"},
    {"mean", "平均每人得分 (Average)", Shown::kTwo},
    {"minimum", "最小值 (Minimum)"},
    {"maximum", "最大值 (Maximum)"},
    {"range", "全距 (Range)"},
    {"variance_sample", "變異數 (分母 N−1)", Shown::kTwo},
    {"variance_population", "母群變異數 (分母 N)", Shown::kTwo},
    {"sd_sample", "標準差 (分母 N−1)", Shown::kTwo},
    {"sd_population", "母群標準差 (分母 N)", Shown::kTwo},
    {"skewness", "偏態 (Skewness)", Shown::kTwo},
    {"kurtosis", "峰度 (Kurtosis)", Shown::kTwo},
    {"mean_number_right", "平均答對人數", Shown::kTwo},
    {"examinees", "受試者總數 (N)"},
    {"mean_p", "平均答對率 (P)", Shown::kTwo},
    {"items", "問題總數 (K)"},
    {"criterion_validity", "效標關聯係數", Shown::kTwo},
    {"kr20", "內部一致性係數 (KR-20)", Shown::kTwo},
    {"disparity_coefficient", "差異係數", Shown::kTwo},
    {"disparity_chart_size", "S-P 表大小 M"},
    {"disparity_db", "參照值 D_B(M)", Shown::kThree},
};

// The option columns of the items, whole_1 to low_5: answers 1 to 4, then
// every other digit.
std::string OptionCountHeading(std::string_view field) {
  constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kGroups = {
      {{"whole_", "全體"}, {"high_", "高分組"}, {"low_", "低分組"}}};
  for (const auto& [prefix, group] : kGroups) {
    if (field.size() != prefix.size() + 1 || !field.starts_with(prefix)) continue;
    const char option = field.back();
    if (option >= '1' && option <= '4') return std::string(group) + "選 " + option + " 人數";
    if (option == '5') return std::string(group) + "選其他人數";
  }
  return {};
}

// A column as the workbook heads and shows it.
struct Column {
  std::string Field;
  std::string Text;  // the heading; the field name where there is none
  Shown Format = Shown::kAsIs;
  std::span<const CodeWords> Codes;
  bool Centred = false;
};

std::vector<Column> ColumnsOf(const CellTable& table, std::span<const Heading> headings) {
  std::vector<Column> columns;
  for (const std::string& field : table.Columns) {
    Column column{field, field, Shown::kAsIs, {}, false};
    const auto found = std::find_if(headings.begin(), headings.end(),
                                    [&](const Heading& h) { return h.Field == field; });
    if (found != headings.end()) {
      column.Text = found->Text;
      column.Format = found->Format;
      column.Codes = found->Codes;
      column.Centred = found->Centred;
    } else if (std::string counts = OptionCountHeading(field); !counts.empty()) {
      column.Text = std::move(counts);
    }
    columns.push_back(std::move(column));
  }
  return columns;
}

// A row of 說明's list of columns: the sheet, the heading, where its figures
// come from and the field's name there.
struct Described {
  std::string Sheet;
  std::string Text;
  std::string Source;
  std::string Field;
};

// The rows of a sheet in Excel.
constexpr size_t kSheetRows = 1048576;
// Excel's number of the A4 paper size.
constexpr uint8_t kA4Paper = 9;
// The columns of a table printed as wide as a page, the text still legible;
// a wider table keeps its first column in view and on every printed page.
constexpr size_t kColumnsOnAPage = 16;
// Excel's widest column, in characters.
constexpr double kMaxColumnWidth = 40;
// Room for a filter's button beside a heading.
constexpr double kFilterButtonWidth = 2;

// A workbook being written, with the formats it made once and the columns it
// wrote, for 說明.
class Book {
 public:
  explicit Book(const std::string& path) {
    lxw_workbook_options options{};
    // Each row goes to the file once the next begins (every sheet is written
    // row after row): at the limits a sheet of each student's standing on
    // each objective is hundreds of thousands of rows.
    options.constant_memory = LXW_TRUE;
    folder_ = std::filesystem::path(path).parent_path().string();
    options.tmpdir = folder_.data();
    book_ = workbook_new_opt(path.c_str(), &options);
    if (!book_) throw std::system_error(ENOMEM, std::generic_category(), "workbook");
    header_ = workbook_add_format(book_);
    format_set_bold(header_);
    format_set_bg_color(header_, kHeaderColour);
    format_set_bottom(header_, LXW_BORDER_THIN);
    format_set_text_wrap(header_);
    format_set_align(header_, LXW_ALIGN_CENTER);
    format_set_align(header_, LXW_ALIGN_VERTICAL_CENTER);
  }
  Book(const Book&) = delete;
  Book& operator=(const Book&) = delete;
  ~Book() {
    if (book_) workbook_close(book_);
  }

  // A sheet printed on A4, its header row on every page: as wide as one
  // page when it fits there, else over pages side by side.
  lxw_worksheet* Sheet(const char* name, bool one_page_wide = true, bool landscape = true) {
    lxw_worksheet* sheet = workbook_add_worksheet(book_, name);
    worksheet_set_paper(sheet, kA4Paper);
    if (landscape) worksheet_set_landscape(sheet);
    if (one_page_wide) worksheet_fit_to_pages(sheet, 1, 0);
    worksheet_repeat_rows(sheet, 0, 0);
    return sheet;
  }
  lxw_format* NewFormat() { return workbook_add_format(book_); }

  // Closes the workbook, which writes the file. Throws on failure.
  void Close() {
    const lxw_error error = workbook_close(book_);
    book_ = nullptr;
    if (error != LXW_NO_ERROR) {
      throw std::system_error(EIO, std::generic_category(), lxw_strerror(error));
    }
  }

  lxw_format* Header() const { return header_; }

  // A cell's format: its fill (kNoFill for none), its number's format, and
  // whether it is centred; made once per combination, none for a plain cell.
  lxw_format* Format(lxw_color_t fill, Shown shown = Shown::kAsIs, bool centred = false) {
    if (fill == kNoFill && shown == Shown::kAsIs && !centred) return nullptr;
    auto& format = cell_formats_[{fill, shown, centred}];
    if (!format) {
      format = workbook_add_format(book_);
      if (fill != kNoFill) format_set_bg_color(format, fill);
      if (const char* pattern = NumberPattern(shown)) format_set_num_format(format, pattern);
      if (centred) format_set_align(format, LXW_ALIGN_CENTER);
    }
    return format;
  }
  lxw_format* Number(Shown shown) { return Format(kNoFill, shown); }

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

  // Notes a column of a sheet for 說明.
  void Describe(std::string_view sheet, std::string_view text, std::string_view source,
                std::string_view field) {
    described_.push_back(
        {std::string(sheet), std::string(text), std::string(source), std::string(field)});
  }
  const std::vector<Described>& Columns() const { return described_; }

 private:
  lxw_workbook* book_ = nullptr;
  std::string folder_;
  lxw_format* header_ = nullptr;
  std::map<std::tuple<lxw_color_t, Shown, bool>, lxw_format*> cell_formats_;
  std::map<std::pair<lxw_color_t, lxw_color_t>, lxw_format*> chart_formats_;
  std::vector<Described> described_;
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

// A width that shows a text whole: a Chinese character takes two columns.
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

// A sheet holding a table: one header row of the columns' headings, frozen
// and with a filter; the caution classes and marks coloured, a code in its
// words, a number in its column's format, an objective not reached
// coloured. Each column is noted for 說明 with `source`, the file that holds
// the table.
lxw_worksheet* TableSheet(Book& book, const char* name, std::string_view source,
                          const CellTable& table, const std::vector<Column>& columns) {
  lxw_worksheet* sheet = book.Sheet(name, columns.size() <= kColumnsOnAPage);
  for (size_t c = 0; c < columns.size(); ++c) {
    const auto column = static_cast<lxw_col_t>(c);
    worksheet_write_string(sheet, 0, column, columns[c].Text.c_str(), book.Header());
    // As wide as its heading with the filter's button, or its longest text.
    double width = WidthOf(columns[c].Text) + kFilterButtonWidth;
    for (const std::vector<TableCell>& row : table.Rows) {
      if (c < row.size() && row[c].Type == TableCell::Kind::kText) {
        width = std::max(width, WidthOf(row[c].Text));
      }
    }
    worksheet_set_column(sheet, column, column, std::min(kMaxColumnWidth, width), nullptr);
    book.Describe(name, columns[c].Text, source, columns[c].Field);
  }
  if (columns.size() > kColumnsOnAPage) {
    worksheet_freeze_panes(sheet, 1, 1);
    worksheet_repeat_columns(sheet, 0, 0);
  } else {
    worksheet_freeze_panes(sheet, 1, 0);
  }
  // A sheet holds at most Excel's rows: the header, the rows that fit, and a
  // last row that says where the others are.
  const size_t room = kSheetRows - 1;  // below the header
  const size_t written = table.Rows.size() <= room ? table.Rows.size() : room - 1;
  const size_t left_out = table.Rows.size() - written;
  if (!columns.empty()) {
    worksheet_autofilter(sheet, 0, 0, static_cast<lxw_row_t>(written),
                         static_cast<lxw_col_t>(columns.size() - 1));
  }
  for (size_t r = 0; r < written; ++r) {
    const std::vector<TableCell>& row = table.Rows[r];
    for (size_t c = 0; c < row.size() && c < columns.size(); ++c) {
      const Column& column = columns[c];
      const TableCell& cell = row[c];
      lxw_color_t fill = kNoFill;
      if (column.Field == "caution_class" && cell.Type == TableCell::Kind::kText) {
        fill = ClassFill(cell.Text);
      } else if (column.Field == "caution_mark" && cell.Type == TableCell::Kind::kText &&
                 !cell.Text.empty()) {
        fill = kMarkColour;
      } else if (column.Field == "reached" && cell.Type == TableCell::Kind::kTruth &&
                 cell.Number == 0) {
        fill = kNotReachedColour;
      }
      lxw_format* const format =
          book.Format(fill, cell.Type == TableCell::Kind::kNumber ? column.Format : Shown::kAsIs,
                      column.Centred);
      const auto at_row = static_cast<lxw_row_t>(r + 1);
      const auto at_column = static_cast<lxw_col_t>(c);
      const auto words = std::find_if(column.Codes.begin(), column.Codes.end(),
                                      [&](const CodeWords& w) { return w.Code == cell.Text; });
      if (cell.Type == TableCell::Kind::kText && words != column.Codes.end()) {
        worksheet_write_string(sheet, at_row, at_column, std::string(words->Words).c_str(), format);
      } else if (cell.Type == TableCell::Kind::kTruth) {
        // A truth in words, as the teacher reads and filters it.
        worksheet_write_string(sheet, at_row, at_column, cell.Number != 0 ? kYes : kNo,
                               book.Format(fill, Shown::kAsIs, true));
      } else {
        WriteCell(sheet, at_row, at_column, cell, format);
      }
    }
  }
  if (left_out > 0) {
    worksheet_write_string(
        sheet, static_cast<lxw_row_t>(written + 1), 0,
        fmt::format("另有 {} 列超過 Excel 的列數，見 {}", left_out, source).c_str(), nullptr);
  }
  return sheet;
}

// A legend's line: a text on its colour.
struct LegendLine {
  std::string Text;
  lxw_format* Format = nullptr;
};

// 說明, the last sheet: the legend of the colours, then every column of every
// sheet with its heading, the file that holds its figures and the field's
// name there.
void GuideSheet(Book& book, const std::vector<LegendLine>& legend) {
  lxw_worksheet* sheet = book.Sheet("說明", true, false);
  worksheet_set_column(sheet, 0, 0, 36, nullptr);
  worksheet_set_column(sheet, 1, 1, 28, nullptr);
  worksheet_set_column(sheet, 2, 2, 22, nullptr);
  worksheet_set_column(sheet, 3, 3, 28, nullptr);
  lxw_row_t row = 0;
  worksheet_write_string(sheet, row++, 0, "顏色說明", book.Header());
  for (const LegendLine& line : legend) {
    worksheet_write_string(sheet, row++, 0, line.Text.c_str(), line.Format);
  }
  ++row;
  const std::array<const char*, 4> headers = {"工作表", "標題", "來源", "欄位名稱"};
  for (size_t c = 0; c < headers.size(); ++c) {
    worksheet_write_string(sheet, row, static_cast<lxw_col_t>(c), headers[c], book.Header());
  }
  ++row;
  for (const Described& column : book.Columns()) {
    worksheet_write_string(sheet, row, 0, column.Sheet.c_str(), nullptr);
    worksheet_write_string(sheet, row, 1, column.Text.c_str(), nullptr);
    worksheet_write_string(sheet, row, 2, column.Source.c_str(), nullptr);
    worksheet_write_string(sheet, row, 3, column.Field.c_str(), nullptr);
    ++row;
  }
}

// The caution classes' and the marks' colours; the objectives' not reached.
std::vector<LegendLine> CautionLegend(Book& book, bool objectives) {
  std::vector<LegendLine> legend;
  for (const ClassColour& c : kClassColours) {
    legend.push_back({std::string(c.Meaning), book.Format(c.Colour)});
  }
  legend.push_back({"* 或 **：注意記號 (注意指標偏高)", book.Format(kMarkColour)});
  if (objectives) {
    legend.push_back({"學生學習目標的「達標」為「否」：尚未達到", book.Format(kNotReachedColour)});
  }
  return legend;
}

// The run's outcome as the teacher reads it.
std::string_view OutcomeWords(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::kCompleted:
      return "分析完成";
    case RunOutcome::kFailed:
      return "分析未完成：程式執行有錯";
    case RunOutcome::kStoppedAtLimit:
      return "分析在限制處停止";
    case RunOutcome::kUnreadable:
      return "無法讀取分析資料檔";
    case RunOutcome::kCancelled:
      break;
  }
  return "沒有分析資料檔";
}

void SummarySheet(Book& book, const RunResult& result, const ResultExports& exports) {
  constexpr const char* kName = "摘要";
  lxw_worksheet* sheet = book.Sheet(kName, true, false);
  worksheet_write_string(sheet, 0, 0, "項目", book.Header());
  worksheet_write_string(sheet, 0, 1, "數值", book.Header());
  worksheet_set_column(sheet, 0, 0, 26, nullptr);
  worksheet_set_column(sheet, 1, 1, 30, nullptr);
  worksheet_freeze_panes(sheet, 1, 0);
  lxw_row_t row = 1;
  const auto line = [&](std::string_view label, std::string_view field) {
    worksheet_write_string(sheet, row, 0, std::string(label).c_str(), nullptr);
    book.Describe(kName, label, "JSON", field);
  };
  const RunContext* run = result.Context.get();
  if (run) {
    line("測驗別", "inputs.label");
    if (run->DataLines.size() > 3) {
      worksheet_write_string(sheet, row, 1, ToUtf8(run->DataLines[3]).c_str(), nullptr);
    }
    ++row;
  }
  line("分析結果", "outcome");
  worksheet_write_string(sheet, row++, 1, std::string(OutcomeWords(result.Outcome)).c_str(),
                         nullptr);
  if (result.Outcome != RunOutcome::kCompleted) {
    std::string reason = result.Error ? result.Error->ChineseMessage() : std::string();
    if (reason.empty()) reason = result.Detail;
    if (!reason.empty()) {
      line("原因", "detail");
      worksheet_write_string(sheet, row++, 1, reason.c_str(), nullptr);
    }
  }
  const CellTable summary = exports.SummaryTable();
  const std::vector<Column> columns = ColumnsOf(summary, kSummaryHeadings);
  for (size_t c = 0; c < columns.size(); ++c) {
    std::string field = columns[c].Field;
    if (field.starts_with("disparity_")) {
      field.replace(0, 10, "disparity.");
    } else {
      field.insert(0, "summary.");
    }
    line(columns[c].Text, field);
    WriteCell(sheet, row++, 1, summary.Rows.front()[c], book.Number(columns[c].Format));
  }
  if (run && run->Objectives.Given()) {
    line("精熟標準 (%)", "blueprint.mastery");
    worksheet_write_number(sheet, row++, 1, run->Objectives.Mastery, nullptr);
  }
}

// Each item's counts and rates of the whole group, the high and the low
// group, one row a group: the counts from the item table's columns, the rates
// (each count over its group's size) as the report's item analysis prints
// them.
void OptionSheet(Book& book, const RunResult& result, const CellTable& items) {
  constexpr const char* kName = "選項";
  lxw_worksheet* sheet = book.Sheet(kName);
  const std::array<std::string_view, 5> options = {"1", "2", "3", "4", "其他"};
  std::vector<std::string> headers = {"題號", "正確答案", "組別"};
  for (const std::string_view option : options) {
    headers.push_back(option == "其他" ? "選其他人數" : "選 " + std::string(option) + " 人數");
  }
  for (const std::string_view option : options) {
    headers.push_back(option == "其他" ? "選其他比率" : "選 " + std::string(option) + " 比率");
  }
  const std::array<std::pair<std::string_view, std::string_view>, 3> groups = {
      {{"whole", "全體"}, {"high", "高分組"}, {"low", "低分組"}}};
  for (size_t c = 0; c < headers.size(); ++c) {
    const auto column = static_cast<lxw_col_t>(c);
    worksheet_write_string(sheet, 0, column, headers[c].c_str(), book.Header());
    worksheet_set_column(sheet, column, column, WidthOf(headers[c]) + kFilterButtonWidth, nullptr);
  }
  book.Describe(kName, "題號", "items.csv", "item_no");
  book.Describe(kName, "正確答案", "items.csv", "key");
  book.Describe(kName, "組別", "items.csv", "whole_1…5、high_1…5、low_1…5");
  for (size_t option = 0; option < options.size(); ++option) {
    book.Describe(kName, headers[3 + option], "items.csv",
                  fmt::format("whole_{0}、high_{0}、low_{0}", option + 1));
  }
  for (size_t option = 0; option < options.size(); ++option) {
    book.Describe(kName, headers[3 + options.size() + option], "文字報告 試題分析",
                  "選項率、高分組、低分組");
  }
  worksheet_freeze_panes(sheet, 1, 0);
  worksheet_autofilter(sheet, 0, 0, static_cast<lxw_row_t>(items.Rows.size() * groups.size()),
                       static_cast<lxw_col_t>(headers.size() - 1));
  const auto column_of = [&](const std::string& name) {
    return static_cast<size_t>(std::find(items.Columns.begin(), items.Columns.end(), name) -
                               items.Columns.begin());
  };
  const size_t item_no = column_of("item_no");
  const size_t key = column_of("key");
  const bool rates = result.HasReached(Stage::kGroups);
  lxw_format* const rate_format = book.Number(Shown::kTwo);
  lxw_row_t row = 1;
  for (size_t j = 0; j < items.Rows.size(); ++j) {
    const std::vector<TableCell>& item = items.Rows[j];
    const ItemOptionCounts* counts =
        rates ? result.Context->Items[j].OptionCounts.Value() : nullptr;
    for (size_t g = 0; g < groups.size(); ++g) {
      WriteCell(sheet, row, 0, item[item_no]);
      WriteCell(sheet, row, 1, item[key], book.Format(kNoFill, Shown::kAsIs, true));
      worksheet_write_string(sheet, row, 2, std::string(groups[g].second).c_str(), nullptr);
      const size_t first = column_of(std::string(groups[g].first) + "_1");
      for (size_t option = 0; option < options.size(); ++option) {
        WriteCell(sheet, row, static_cast<lxw_col_t>(3 + option), item[first + option]);
      }
      if (counts) {
        const std::array<const std::array<Extended, 5>*, 3> shares = {
            &counts->WholeRate, &counts->HighRate, &counts->LowRate};
        for (size_t option = 0; option < options.size(); ++option) {
          // An empty group has no rates: the report prints NAN.
          const auto share = static_cast<double>((*shares[g])[option]);
          if (std::isfinite(share)) {
            worksheet_write_number(sheet, row, static_cast<lxw_col_t>(3 + options.size() + option),
                                   share, rate_format);
          }
        }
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
  constexpr const char* kName = "S-P 表";
  lxw_worksheet* sheet = book.Sheet(kName);
  const size_t n = run.SpStudents.size();
  const size_t k = run.SpItems.size();
  worksheet_write_string(sheet, 0, 0, "編號＼題號", book.Header());
  worksheet_set_column(sheet, 0, 0,
                       std::max(WidthOf("編號＼題號"), WidthOf(ToUtf8(run.Students.front().Id))),
                       nullptr);
  for (size_t j = 0; j < k; ++j) {
    worksheet_write_number(sheet, 0, static_cast<lxw_col_t>(j + 1),
                           run.Items[run.SpItems[j]].ItemNo, book.Header());
  }
  worksheet_set_column(sheet, 1, static_cast<lxw_col_t>(k), 3.5, nullptr);
  worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(k + 1), "得分", book.Header());
  worksheet_freeze_panes(sheet, 1, 1);
  book.Describe(kName, "編號＼題號：每列一位學生、每欄一題，1 為答對", "文字報告",
                "受試者與試題雙向表");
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
  // The legend below the chart: each text from the chart's left edge, over a
  // line of its curve's colour.
  const auto legend_row = static_cast<lxw_row_t>(n + 2);
  const std::array<std::pair<const char*, lxw_color_t>, 2> curves = {
      {{"紅線：S 曲線 (每位學生的得分)", kSCurveColour},
       {"橄欖色線：P 曲線 (每題的答對人數)", kPCurveColour}}};
  for (size_t c = 0; c < curves.size(); ++c) {
    lxw_format* line = book.NewFormat();
    format_set_bottom(line, LXW_BORDER_MEDIUM);
    format_set_bottom_color(line, curves[c].second);
    worksheet_write_string(sheet, static_cast<lxw_row_t>(legend_row + 2 * c), 0, curves[c].first,
                           line);
  }
}

// 補救名單: for each objective in turn, a row per student who has not reached
// it (in input order), with the student's figures on it; an objective every
// student reached has one row that says so.
void RelearnSheet(Book& book, const CellTable& objectives, const CellTable& standings) {
  constexpr const char* kName = "補救名單";
  // Where each figure stands in the two tables.
  const auto at = [](const CellTable& table, std::string_view field) {
    return static_cast<size_t>(std::find(table.Columns.begin(), table.Columns.end(), field) -
                               table.Columns.begin());
  };
  struct Source {
    const CellTable& Table;
    std::string_view File;
    std::string_view Field;
    std::string_view Text;
    Shown Format;
  };
  const std::array<Source, 8> columns = {{
      {objectives, "objectives.csv", "dimension", "分類", Shown::kAsIs},
      {objectives, "objectives.csv", "name", "學習目標", Shown::kAsIs},
      {objectives, "objectives.csv", "items", "題號", Shown::kAsIs},
      {standings, "student_objectives.csv", "seq_no", "序號", Shown::kAsIs},
      {standings, "student_objectives.csv", "id", "編號", Shown::kAsIs},
      {standings, "student_objectives.csv", "right", "答對題數", Shown::kAsIs},
      {standings, "student_objectives.csv", "items", "題數", Shown::kAsIs},
      {standings, "student_objectives.csv", "percent", "答對率 (%)", Shown::kTwo},
  }};
  lxw_worksheet* sheet = book.Sheet(kName);
  for (size_t c = 0; c < columns.size(); ++c) {
    const auto column = static_cast<lxw_col_t>(c);
    worksheet_write_string(sheet, 0, column, std::string(columns[c].Text).c_str(), book.Header());
    // As wide as its heading with the filter's button, or its longest text.
    double width = WidthOf(columns[c].Text) + kFilterButtonWidth;
    const size_t field = at(columns[c].Table, columns[c].Field);
    for (const std::vector<TableCell>& cells : columns[c].Table.Rows) {
      if (cells[field].Type == TableCell::Kind::kText) {
        width = std::max(width, WidthOf(cells[field].Text));
      }
    }
    worksheet_set_column(sheet, column, column, std::min(kMaxColumnWidth, width), nullptr);
    book.Describe(kName, columns[c].Text, columns[c].File, columns[c].Field);
  }
  worksheet_freeze_panes(sheet, 1, 0);
  const size_t count = objectives.Rows.size();
  const size_t reached = at(standings, "reached");
  lxw_row_t row = 1;
  for (size_t o = 0; o < count; ++o) {
    const auto put_objective = [&] {
      for (size_t c = 0; c < 3; ++c) {
        WriteCell(sheet, row, static_cast<lxw_col_t>(c),
                  objectives.Rows[o][at(objectives, columns[c].Field)]);
      }
    };
    bool listed = false;
    // The standings stand student by student, each with every objective in turn.
    for (size_t s = o; s < standings.Rows.size(); s += count) {
      const std::vector<TableCell>& standing = standings.Rows[s];
      if (standing[reached].Number != 0) continue;
      put_objective();
      for (size_t c = 3; c < columns.size(); ++c) {
        WriteCell(sheet, row, static_cast<lxw_col_t>(c), standing[at(standings, columns[c].Field)],
                  book.Format(kNoFill, columns[c].Format, columns[c].Field == "id"));
      }
      ++row;
      listed = true;
    }
    if (!listed) {
      put_objective();
      worksheet_write_string(sheet, row, 4, "全班都已達到",
                             book.Format(kNoFill, Shown::kAsIs, true));
      ++row;
    }
  }
  worksheet_autofilter(sheet, 0, 0, row - 1, static_cast<lxw_col_t>(columns.size() - 1));
}

// The heat map's scale as conditional colours over a block of cells: red at
// `none`, yellow half way, green at `all`.
void HeatScale(lxw_worksheet* sheet, lxw_row_t rows, lxw_col_t first, lxw_col_t last, double none,
               double all) {
  if (rows == 0 || first > last) return;
  lxw_conditional_format scale{};
  scale.type = LXW_CONDITIONAL_3_COLOR_SCALE;
  scale.min_rule_type = LXW_CONDITIONAL_RULE_TYPE_NUMBER;
  scale.min_value = none;
  scale.min_color = kNoneRight;
  scale.mid_rule_type = LXW_CONDITIONAL_RULE_TYPE_NUMBER;
  scale.mid_value = (none + all) / 2;
  scale.mid_color = kHalfRight;
  scale.max_rule_type = LXW_CONDITIONAL_RULE_TYPE_NUMBER;
  scale.max_value = all;
  scale.max_color = kAllRight;
  worksheet_conditional_format_range(sheet, 1, first, rows, last, &scale);
}

// The heading of a class's column in the school's tables: its name and what
// the column holds.
std::vector<Column> SchoolColumns(const CellTable& table, std::span<const Heading> headings,
                                  size_t first_class, std::string_view what, Shown format) {
  std::vector<Column> columns = ColumnsOf(table, headings);
  for (size_t c = first_class; c < columns.size(); ++c) {
    columns[c].Text = columns[c].Field + " " + std::string(what);
    columns[c].Format = format;
  }
  return columns;
}

}  // namespace

std::string SchoolWorkbook(const School& school) {
  return BytesWrittenThroughFile([&](const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    Book book(std::string(name.begin(), name.end()));
    const CellTable classes = ClassesTable(school);
    TableSheet(book, "班級", "classes.csv", classes, ColumnsOf(classes, kClassHeadings));
    const CellTable items = SchoolItemsTable(school);
    lxw_worksheet* sheet =
        TableSheet(book, "試題", "items.csv", items,
                   SchoolColumns(items, kSchoolItemHeadings, kSchoolItemFirstClass, "答對率",
                                 Shown::kPercent));
    // The proportions correct: the school's and one column per class.
    HeatScale(sheet, static_cast<lxw_row_t>(items.Rows.size()), kSchoolItemFirstClass - 1,
              static_cast<lxw_col_t>(items.Columns.size() - 1), 0, 1);
    if (!school.Objectives.empty()) {
      const CellTable objectives = SchoolObjectivesTable(school);
      lxw_worksheet* objective_sheet =
          TableSheet(book, "學習目標", "objectives.csv", objectives,
                     SchoolColumns(objectives, kSchoolObjectiveHeadings, kSchoolObjectiveFirstClass,
                                   "答對率 (%)", Shown::kTwo));
      HeatScale(objective_sheet, static_cast<lxw_row_t>(objectives.Rows.size()),
                kSchoolObjectiveFirstClass - 1,
                static_cast<lxw_col_t>(objectives.Columns.size() - 1), 0, 100);
    }
    lxw_format* none = book.NewFormat();
    format_set_bg_color(none, kNoneRight);
    format_set_font_color(none, LXW_COLOR_WHITE);
    lxw_format* half = book.NewFormat();
    format_set_bg_color(half, kHalfRight);
    lxw_format* all = book.NewFormat();
    format_set_bg_color(all, kAllRight);
    format_set_font_color(all, LXW_COLOR_WHITE);
    GuideSheet(book, {{"答對率 0%：全部答錯", none},
                      {"答對率 50%：一半答對", half},
                      {"答對率 100%：全部答對 (其間依答對率漸變)", all}});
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
    const CellTable students = exports.StudentsTable();
    TableSheet(book, "學生", "students.csv", students, ColumnsOf(students, kStudentHeadings));
    const CellTable items = exports.ItemsTable();
    TableSheet(book, "試題", "items.csv", items, ColumnsOf(items, kItemHeadings));
    OptionSheet(book, result, items);
    const CellTable rasch_items = exports.RaschItemsTable();
    TableSheet(book, "Rasch 試題", "rasch_items.csv", rasch_items,
               ColumnsOf(rasch_items, kRaschItemHeadings));
    const CellTable rasch_students = exports.RaschStudentsTable();
    TableSheet(book, "Rasch 學生", "rasch_students.csv", rasch_students,
               ColumnsOf(rasch_students, kRaschStudentHeadings));
    if (result.Outcome == RunOutcome::kCompleted && OffersGraphData(*result.Context)) {
      ChartSheet(book, *result.Context);
    }
    // A row per student: the CSV's row per item and list made the sheet of
    // a class at the limits half a million rows long.
    const CellTable unexpected = exports.UnexpectedAnswersTable();
    TableSheet(book, "非預期作答", "JSON", unexpected, ColumnsOf(unexpected, kUnexpectedHeadings));
    const bool objectives = result.Context && result.Context->Objectives.Given();
    if (objectives) {
      const CellTable figures = exports.ObjectivesTable();
      TableSheet(book, "學習目標", "objectives.csv", figures,
                 ColumnsOf(figures, kObjectiveHeadings));
      const CellTable standings = exports.StudentObjectivesTable();
      TableSheet(book, "學生學習目標", "student_objectives.csv", standings,
                 ColumnsOf(standings, kStudentObjectiveHeadings));
      RelearnSheet(book, figures, standings);
    }
    GuideSheet(book, CautionLegend(book, objectives));
    book.Close();
  });
}

}  // namespace vodeza
