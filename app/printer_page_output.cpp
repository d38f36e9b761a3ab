#include "app/printer_page_output.h"

#include <QPrinter>
#include <stdexcept>

#include "base/text.h"

namespace vodeza {

PrinterPageOutput::PrinterPageOutput(QPrinter& printer) : printer_(printer) {}

void PrinterPageOutput::Begin() {
  if (!painter_.begin(&printer_)) throw std::runtime_error("無法開始列印");
  QFont font;
  font.setPointSize(12);
  font.setFamily(QStringLiteral("細明體"));
  painter_.setFont(font);
  // The printer's height is that of its printable area, in device pixels.
  row_height_ = printer_.height() / kRowsPerPage;
}

void PrinterPageOutput::NewPage() {
  if (!printer_.newPage()) throw std::runtime_error("無法換頁");
}

void PrinterPageOutput::TextAt(int row, std::string_view text) {
  // Text is placed by its top edge, as on the report view.
  const int top = row * row_height_;
  painter_.drawText(0, top + painter_.fontMetrics().ascent(), QString::fromStdString(ToUtf8(text)));
}

void PrinterPageOutput::End() {
  if (!painter_.end()) throw std::runtime_error("列印失敗");
}

}  // namespace vodeza
