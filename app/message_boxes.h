// The program's message boxes, shared by its windows and dialogs: each is
// captioned with the main window's caption and has its buttons in Chinese,
// whatever translation of Qt is installed.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace vodeza {

// The main window's caption, which every message box carries.
QString WindowCaption();

// A message with one button, 確定.
void ShowInformationBox(QWidget* parent, const QString& text);
void ShowWarningBox(QWidget* parent, const QString& text);
void ShowErrorBox(QWidget* parent, const QString& text);

// A question answered 是 or 否, with `default_yes` saying which Enter gives;
// true for 是.
bool AskYesNoBox(QWidget* parent, const QString& text, bool default_yes);

// A message offering `choices` (button captions, in order) beside 關閉, the
// first of them the default: the index of the one chosen, nothing for 關閉.
std::optional<int> AskChoiceBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                const QStringList& choices);

}  // namespace vodeza
