#include "app/main_window.h"

#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>

namespace vn::app {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), desk_(new QMdiArea(this)) {
  setWindowTitle("Varnolt - [No Active Database]");
  setCentralWidget(desk_);
  QMenu* file = menuBar()->addMenu("&File");
  file->addAction("E&xit", this, &QWidget::close);
  statusBar()->showMessage("Ready");
  resize(1024, 700);
}

}  // namespace vn::app
