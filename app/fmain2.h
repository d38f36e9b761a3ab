// The About dialog: the program's title, contact, web and rights lines (the
// wording lives in analysis/settings.h) and a button that closes it.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace vodeza {

class TForm2 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);

  QLabel* Title;
  QLabel* ContactPhone;
  QLabel* ContactEmail;
  QLabel* SupportPhone;
  QLabel* SupportEmail;
  QLabel* WebAddress;
  QLabel* Rights;
  QPushButton* Bok;

 private slots:
  void BokClick();
};

}  // namespace vodeza
