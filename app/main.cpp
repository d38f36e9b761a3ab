// vodeza: the window program. Shows the main window over the desktop's work
// area and runs until it closes.
#include <QApplication>

#include "app/fmain.h"
#include "app/fmain3.h"
#include "app/translations.h"

int main(int argc, char* argv[]) {
  vodeza::InstallFontSubstitutes();
  QApplication application(argc, argv);
  vodeza::InstallQtTranslations(application);
  vodeza::TForm1 form1;
  // The chart window comes after the main window and its About dialog and
  // lives as long as the program; Open chart shows it modally.
  vodeza::TForm3 form3(&form1);
  form1.ShowChartWindow = [&form3] { form3.ShowModal(); };
  form1.showMaximized();
  return application.exec();
}
