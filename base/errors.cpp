#include "base/errors.h"

namespace vodeza {

const char* ErrorKindName(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kInput:
      return "input";
    case ErrorKind::kArithmetic:
      return "arithmetic";
    case ErrorKind::kEncoding:
      return "encoding";
    case ErrorKind::kLimit:
      return "limit";
    case ErrorKind::kFile:
      return "file";
    case ErrorKind::kTable:
      return "table";
    case ErrorKind::kOptions:
      return "options";
    case ErrorKind::kRow:
      return "row";
    case ErrorKind::kBlueprint:
      return "blueprint";
  }
  return "input";
}

std::string RunError::EnglishMessage() const {
  std::string text = what();
  if (place_in_text_ || !place_.Known()) return text;
  std::string where;
  auto add = [&](const char* name, int value) {
    if (value == 0) return;
    where += where.empty() ? "" : ", ";
    where += std::string(name) + " " + std::to_string(value);
  };
  add("row", place_.Row);
  add("line", place_.Line);
  add("column", place_.Column);
  add("item", place_.Item);
  add("examinee", place_.Examinee);
  return text + " (" + where + ")";
}

std::string RunError::ChineseMessage() const {
  if (!chinese_.empty()) return chinese_;
  switch (kind_) {
    case ErrorKind::kInput:
      return "分析資料檔的格式有錯";
    case ErrorKind::kArithmetic:
      return "計算時發生除以零或溢位";
    case ErrorKind::kEncoding:
      return "分析資料檔有無法轉成 Big5 的字元";
    case ErrorKind::kLimit:
      return "分析資料超過程式的限制";
    case ErrorKind::kFile:
      return "檔案無法讀取或寫入";
    case ErrorKind::kTable:
      return "表格無法讀取";
    case ErrorKind::kOptions:
      return "匯入的設定與表格不合";
    case ErrorKind::kRow:
      return "表格中有一列無法成為受試者的資料";
    case ErrorKind::kBlueprint:
      return "細目表無法讀取或與測驗不合";
  }
  return "分析資料檔的格式有錯";
}

}  // namespace vodeza
