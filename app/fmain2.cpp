/*
 * Builds the About dialog: seven coloured text lines stacked from the top, then a close button at
 * the bottom right. `Line` makes each label, and `BokClick` accepts the dialog, so `exec()`
 * returns Accepted when the button is pressed.
 */
#include "app/fmain2.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <string_view>

#include "base/settings.h"

namespace vodeza {
namespace {

// The text is read as UTF-8 and the colour goes in through a style sheet; an empty `family` keeps
// the dialog's default font, and `pixel_size` is then ignored, as the title's 0 is.
QLabel* Line(QWidget* parent, std::string_view text, const char* name, const char* colour,
             const QString& family, int pixel_size) {
  auto* label =
      new QLabel(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), parent);
  label->setObjectName(QLatin1String(name));
  label->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(colour)));
  if (!family.isEmpty()) {
    QFont font(family);
    font.setPixelSize(pixel_size);
    label->setFont(font);
  }
  return label;
}

}  // namespace

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("關於我們"));
  // The size is fixed, so the layout below has to fit the seven lines and the button in 378 by 215
  // pixels.
  setFixedSize(378, 215);

  const QString ming = QStringLiteral("細明體");
  Title = Line(this, "VODEZA for WINDOWS 程式  2.0 版", "Title", "red", {}, 0);
  ContactPhone = Line(this, settings::kContactPhone, "ContactPhone", "teal", ming, 13);
  ContactEmail = Line(this, settings::kContactEmail, "ContactEmail", "teal", ming, 13);
  SupportPhone = Line(this, settings::kSupportPhone, "SupportPhone", "teal", ming, 13);
  SupportEmail = Line(this, settings::kSupportEmailLine, "SupportEmail", "teal", ming, 13);
  WebAddress = Line(this, settings::kWebAddress, "WebAddress", "blue", QStringLiteral("Arial"), 13);
  Rights = Line(this, settings::kRightsLine, "Rights", "blue", ming, 13);

  Bok = new QPushButton(QStringLiteral("關閉視窗"), this);
  Bok->setObjectName(QStringLiteral("Bok"));
  Bok->setFixedSize(65, 25);
  connect(Bok, &QPushButton::clicked, this, &TForm2::BokClick);

  auto* layout = new QVBoxLayout(this);
  // The labels go in this order from the top; the stretch after them pushes the button row to the
  // bottom, and the stretch before `Bok` pushes it to the right.
  for (QLabel* label :
       {Title, ContactPhone, ContactEmail, SupportPhone, SupportEmail, WebAddress, Rights}) {
    layout->addWidget(label);
  }
  layout->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Bok);
  layout->addLayout(buttons);
}

void TForm2::BokClick() { accept(); }

}  // namespace vodeza
