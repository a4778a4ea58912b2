#pragma once
// The about window (thread "About"): product name, version and support
// address.

#include "app/thread_window.h"

namespace vn::app {

class MainWindow;

class AboutWindow : public ThreadWindow {
  Q_OBJECT
 public:
  explicit AboutWindow(WindowRegistry* registry, QWidget* parent = nullptr);
};

/// Makes the about window startable from the frame's Help menu.
void registerAboutWindow(MainWindow& frame);

}  // namespace vn::app
