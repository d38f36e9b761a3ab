// The commands of a window's menus found as the user finds them: by the
// caption the menu shows (with its accelerator mark, "儲存結果(&S)"), so that
// a test pins what the menu says and never an internal name.
#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QWidget>
#include <QtGlobal>

namespace vodeza::testing {

namespace menu_detail {

inline void Collect(const QList<QAction*>& actions, const QString& caption,
                    QList<QAction*>& found) {
  for (QAction* action : actions) {
    if (action->text() == caption) found << action;
    if (action->menu() != nullptr) Collect(action->menu()->actions(), caption, found);
  }
}

}  // namespace menu_detail

// The command (or submenu) of `window`'s menu bar captioned `caption`. Ends
// the test run when the menus have none or more than one: every later check
// would be about the wrong command.
inline QAction* MenuCommand(const QWidget& window, const QString& caption) {
  QList<QAction*> found;
  for (const QMenuBar* bar : window.findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly)) {
    menu_detail::Collect(bar->actions(), caption, found);
  }
  if (found.size() != 1) {
    qFatal("%lld menu commands read \"%s\"", static_cast<long long>(found.size()),
           qUtf8Printable(caption));
  }
  return found.constFirst();
}

// The menu bar as it reads: each menu's caption, then its commands indented,
// a separator as "-" and a submenu followed by " >".
inline QStringList MenuOutline(const QWidget& window) {
  QStringList outline;
  for (const QMenuBar* bar : window.findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly)) {
    for (const QAction* top : bar->actions()) {
      outline << top->text();
      if (top->menu() == nullptr) continue;
      for (const QAction* item : top->menu()->actions()) {
        outline << QStringLiteral("  ") +
                       (item->isSeparator()
                            ? QStringLiteral("-")
                            : item->text() + (item->menu() ? QStringLiteral(" >") : QString()));
      }
    }
  }
  return outline;
}

}  // namespace vodeza::testing
