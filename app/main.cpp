// vodeza: the window program. Shows the main window over the desktop's work
// area and runs until it closes.
#include <QApplication>
#include <QIcon>

#include "app/dialogs.h"
#include "app/fmain.h"
#include "app/fmain3.h"
#include "app/translations.h"

int main(int argc, char* argv[]) {
  vodeza::InstallFontSubstitutes();
  QApplication application(argc, argv);
  // The installed desktop entry and icon (packaging/): the desktop matches the
  // windows to the entry by this name, and the windows show the icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.vodeza.Vodeza"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("vodeza")));
  vodeza::InstallQtTranslations(application);
  vodeza::TForm1 form1;
  // The chart window comes after the main window and its About dialog and
  // lives as long as the program; Open chart shows it modally.
  vodeza::TForm3 form3(&form1);
  form1.ShowChartWindow = [&form3] { form3.ShowModal(); };
  form1.showMaximized();
  // A data file named on the command line, as the desktop's Open With names
  // it, runs as a dropped one does, once the window is up.
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() > 1) {
    const std::filesystem::path file = vodeza::ToPath(arguments.at(1));
    QMetaObject::invokeMethod(
        &form1, [&form1, file] { form1.RunFile(file); }, Qt::QueuedConnection);
  }
  return application.exec();
}
