// vodeza: the window program. Shows the main window over the desktop's work
// area and runs until it closes.
#include <QApplication>

#include "app/fmain.h"

int main(int argc, char* argv[]) {
  vodeza::InstallFontSubstitutes();
  QApplication application(argc, argv);
  vodeza::TForm1 form1;
  // The chart window (TForm3) is created here, after the main window and the
  // About dialog, and wired to Open chart through form1.ShowChartWindow.
  form1.showMaximized();
  return application.exec();
}
