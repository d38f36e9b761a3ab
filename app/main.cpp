// vodeza: the window program. Shows the main window over the desktop's work
// area and runs until it closes.
#include <QApplication>
#include <QIcon>

#include "app/chart_window.h"
#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/translations.h"

int main(int argc, char* argv[]) {
  vodeza::PreferTaiwanWithoutLanguage();
  vodeza::InstallFontSubstitutes();
  QApplication application(argc, argv);
  // The installed desktop entry and icon (packaging/): the desktop matches the
  // windows to the entry by this name, and the windows show the icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.vodeza.Vodeza"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("vodeza")));
  vodeza::InstallQtTranslations(application);
  vodeza::MainWindow main_window;
  // The chart window comes after the main window and its About dialog and
  // lives as long as the program; Open chart shows it modally.
  vodeza::ChartWindow chart_window(&main_window);
  main_window.ShowChartWindow = [&chart_window] { chart_window.ShowModal(); };
  main_window.showMaximized();
  // A data file named on the command line, as the desktop's Open With names
  // it, runs as a dropped one does, once the window is up.
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() > 1) {
    const std::filesystem::path file = vodeza::ToPath(arguments.at(1));
    QMetaObject::invokeMethod(
        &main_window, [&main_window, file] { main_window.RunFile(file); }, Qt::QueuedConnection);
  }
  return application.exec();
}
