// The texts that tell about an import, made once for the command line, the
// window and the page: a list of columns as the fields take it, the label a
// table's file name gives, and the line saying what the import will read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "input/class_split.h"
#include "input/table_import.h"
#include "input/table_layout.h"

namespace vodeza {

// Columns as the import's fields take them: "E-I" for a run of two or more
// (in order), else the letters joined by `separator` ("B,D"; the command
// line's lines of choices join them by ", ").
std::string ColumnLetterList(const std::vector<int>& columns, std::string_view separator = ",");

// Columns as the command line's lines of choices name them: "column D",
// "columns E-I", "columns A, B".
std::string ColumnsNamed(const std::vector<int>& columns);

// The test label a table's file name gives (UTF-8, the name without its
// folders): the name without its extension, as std::filesystem's stem() takes
// it ("form.csv" gives "form", ".csv" stays); empty when it has no Big5 form.
std::string LabelOfTableFile(std::string_view file_name);

// What the import will read, as the window's and the page's import dialogs
// say it under their fields (UTF-8): "學號欄 D；作答欄 E-I；效標欄 C；
// 答案在第 2 列；第 1 列為標題".
std::string LayoutStatus(const TableLayout& layout);

// The options of the items as the faces show them (`options_line` one digit
// per item): "選項數 4" when every item has as many, else "選項數 44455（各題）".
std::string OptionsStatus(std::string_view options_line);

// What an import reads, in a sentence for the teacher (UTF-8), each column
// with its heading when row 1 holds headings: "學號：C 欄（座號）；作答：
// D-AG 欄，30 題；效標：AH 欄（分數）；選項數：4；40 位學生". Without `data`
// (the import cannot be made yet) only the columns.
std::string ImportSummary(const Table& table, const TableLayout& layout, const ImportedData* data);

// What a whole grade's import reads, in the same words with the class
// column, the number of classes and their names (with each class's students
// once every class is imported) and the rows that name no class: "……；班級：
// A 欄（班級）；選項數：4；3 班：701（12 位）、702（12 位）、703（11 位），共
// 35 位學生；2 列沒有班級，不匯入". The classes are named also when a failure
// stopped the split.
std::string GradeSummary(const Table& table, const TableLayout& layout, int class_column,
                         const GradeImport& grade);

// Why a whole grade's import failed, in Chinese: the error's text, with the
// class named first when a row of one class is at fault ("班級「702」：第 4 列
// D 欄：「Z」不是答案").
std::string GradeErrorText(const GradeImport& grade);

}  // namespace vodeza
