// Reading an Excel workbook (.xlsx) as a table of answers: one sheet's cells
// as the text Excel shows in them.
//
// The workbook is a zip of XML parts, read by minizip from memory and parsed
// by expat. Shared and inline strings are their text, numbers the shortest
// of Excel's fifteen significant digits ("1", "85.5"), booleans TRUE and
// FALSE, formulas their cached value, errors their code ("#N/A"), and a
// number shown as a date or time in the text of its format ("2026/3/1").
// Rows and columns keep their places: a row or cell the sheet leaves out is
// an empty one, as a spreadsheet saved as CSV writes it.
//
// Nothing can make the reading unbounded: the parts are read up to
// kMaxWorkbookBytes uncompressed in all (a zip bomb stops there), each part
// parsed as it is uncompressed rather than held whole, and the
// cells and rows up to the cap of every table. A file that is no workbook, a
// workbook saved with a password, an Excel 97-2003 .xls and a sheet the
// workbook does not have are each an import failure of the table, with
// their own texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "input/table_reader.h"

namespace vodeza {

// The uncompressed bytes read of one workbook, at most: far beyond the
// sheets of any class or grade.
inline constexpr size_t kMaxWorkbookBytes = size_t{512} << 20;

// Whether `bytes` start as a zip file, as every .xlsx does.
bool LooksLikeWorkbook(std::string_view bytes);

// Whether `bytes` start as an OLE compound file: an Excel 97-2003 .xls, or a
// workbook saved with a password.
bool LooksLikeOldOfficeFile(std::string_view bytes);

// The cells of the sheet named `sheet`, or of its `sheet`-th sheet (1-based)
// when no sheet has that name; the first sheet when `sheet` is empty. The
// table is UTF-8. Raises the import's failures (kTable).
Table ReadWorkbook(std::string_view bytes, const std::string& sheet = {});

// The names of a workbook's sheets in the order of their tabs (UTF-8), for a
// face to offer as the choice of `sheet`. Raises as ReadWorkbook does for
// bytes that are no workbook it can read.
std::vector<std::string> WorkbookSheetNames(std::string_view bytes);

}  // namespace vodeza
