/*
 * Shows the program's message boxes (information, warning, error, yes/no, and a choice among
 * buttons), each titled with the window caption and carrying Chinese button texts. Every box is
 * first widened by FitCaption so the title bar does not cut the caption short, then run modally
 * with exec.
 */
#include "app/message_boxes.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QPushButton>
#include <QSpacerItem>

namespace vodeza {
namespace {

// Room in a title bar beside its text: the icon and the three buttons.
constexpr int kTitleBarRoom = 150;

// A box is made wide enough for the caption it carries, which the title bar
// would otherwise cut short.
void FitCaption(QMessageBox& box) {
  // A box whose layout is not a grid keeps its own width.
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  const int width = box.fontMetrics().horizontalAdvance(WindowCaption()) + kTitleBarRoom;
  // The spacer fills a new row spanning every column, so its width sets the box's minimum width
  // without adding height.
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, WindowCaption(), text, QMessageBox::Ok, parent);
  FitCaption(box);
  box.button(QMessageBox::Ok)->setText(QStringLiteral("確定"));
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
}

}  // namespace

QString WindowCaption() { return QStringLiteral("VODEZA for WINDOWS程式2.0版"); }

void ShowInformationBox(QWidget* parent, const QString& text) {
  ShowBox(parent, QMessageBox::Information, text);
}

void ShowWarningBox(QWidget* parent, const QString& text) {
  ShowBox(parent, QMessageBox::Warning, text);
}

void ShowErrorBox(QWidget* parent, const QString& text) {
  ShowBox(parent, QMessageBox::Critical, text);
}

bool AskYesNoBox(QWidget* parent, const QString& text, bool default_yes) {
  QMessageBox box(QMessageBox::Question, WindowCaption(), text, QMessageBox::Yes | QMessageBox::No,
                  parent);
  FitCaption(box);
  box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
  box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
  // default_yes only picks the button Enter presses; Escape counts as No.
  box.setDefaultButton(default_yes ? QMessageBox::Yes : QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

std::optional<int> AskChoiceBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                const QStringList& choices) {
  QMessageBox box(icon, WindowCaption(), text, QMessageBox::NoButton, parent);
  FitCaption(box);
  QList<QAbstractButton*> buttons;
  for (const QString& choice : choices) buttons << box.addButton(choice, QMessageBox::AcceptRole);
  QPushButton* close = box.addButton(QStringLiteral("關閉"), QMessageBox::RejectRole);
  box.setEscapeButton(close);
  // With no choices, Close is the default; otherwise the first choice is.
  box.setDefaultButton(buttons.isEmpty() ? close : qobject_cast<QPushButton*>(buttons.first()));
  box.exec();
  // Close, or Escape, is not in buttons, so indexOf gives -1 and the result is nullopt; with
  // choices {"A","B"} and B clicked, the result is 1.
  const qsizetype chosen = buttons.indexOf(box.clickedButton());
  if (chosen < 0) return std::nullopt;
  return static_cast<int>(chosen);
}

}  // namespace vodeza
