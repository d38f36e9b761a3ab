#include "app/about_dialog.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <string_view>

#include "base/settings.h"

namespace vodeza {
namespace {

constexpr int kWidth = 378;
constexpr int kHeight = 215;
constexpr int kLinePixelSize = 13;
constexpr int kCloseButtonWidth = 65;
constexpr int kCloseButtonHeight = 25;

// One line of the dialog in its colour, in `family` when one is given.
QLabel* Line(QWidget* parent, std::string_view text, const char* colour,
             const QString& family = {}) {
  auto* label =
      new QLabel(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), parent);
  label->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(colour)));
  if (!family.isEmpty()) {
    QFont font(family);
    font.setPixelSize(kLinePixelSize);
    label->setFont(font);
  }
  return label;
}

}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("關於我們"));
  setFixedSize(kWidth, kHeight);

  const QString ming = QStringLiteral("細明體");
  auto* layout = new QVBoxLayout(this);
  for (QLabel* line : {
           Line(this, "VODEZA for WINDOWS 程式  2.0 版", "red"),
           Line(this, settings::kContactPhone, "teal", ming),
           Line(this, settings::kContactEmail, "teal", ming),
           Line(this, settings::kSupportPhone, "teal", ming),
           Line(this, settings::kSupportEmailLine, "teal", ming),
           Line(this, settings::kWebAddress, "blue", QStringLiteral("Arial")),
           Line(this, settings::kRightsLine, "blue", ming),
       }) {
    layout->addWidget(line);
  }
  layout->addStretch();

  auto* close = new QPushButton(QStringLiteral("關閉視窗"), this);
  close->setFixedSize(kCloseButtonWidth, kCloseButtonHeight);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(close);
  layout->addLayout(buttons);
}

}  // namespace vodeza
