// vrnolt: the desktop program.

#include <QApplication>

#include "app/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Varnolt");
  QApplication::setApplicationVersion(VN_VERSION);
  vn::app::MainWindow window;
  window.show();
  return QApplication::exec();
}
