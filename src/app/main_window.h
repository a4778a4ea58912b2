#pragma once
// The main frame of the desktop program: a multiple-document area with menu,
// toolbar and status bar. The windows of the archive open inside it.

#include <QMainWindow>

class QMdiArea;

namespace vn::app {

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);

  QMdiArea* desk() const { return desk_; }

 private:
  QMdiArea* desk_;
};

}  // namespace vn::app
