// The About dialog of 其他 > 關於我們: the program's title, the contact, web
// and rights lines (their wording lives in base/settings.h) and a button that
// closes it.
#pragma once

#include <QDialog>

namespace vodeza {

class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace vodeza
