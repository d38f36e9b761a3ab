// Printed pages on a QPrinter: 50 rows of equal height, text from the left
// edge of the printable area in "細明體" 12 point.
#pragma once

#include <QFont>
#include <QPainter>

#include "report/printed_pages.h"

class QPrinter;

namespace vodeza {

class PrinterPageOutput : public PageOutput {
 public:
  explicit PrinterPageOutput(QPrinter& printer);

  // Each throws std::runtime_error when the printer fails.
  void Begin() override;
  void NewPage() override;
  void TextAt(int row, std::string_view text) override;
  void End() override;

 private:
  QPrinter& printer_;
  QPainter painter_;
  int row_height_ = 0;
};

}  // namespace vodeza
