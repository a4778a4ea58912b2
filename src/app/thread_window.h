#pragma once
// Base of every working window: registers itself with the window registry
// under its thread name and group when it is created, unregisters when it
// closes, and turns numbered events into calls of numberedEvent(). The
// restore request (546) brings the window to the front.

#include <QPointer>
#include <QWidget>

#include "app/window_registry.h"

namespace vn::app {

class ThreadWindow : public QWidget {
  Q_OBJECT
 public:
  ThreadWindow(WindowRegistry* registry, const QString& group, const QString& threadName,
               QWidget* parent = nullptr);
  ~ThreadWindow() override;

  WindowRegistry::Id threadId() const { return id_; }
  const QString& threadName() const { return threadName_; }
  WindowRegistry* registry() const { return registry_; }

 signals:
  /// Emitted for every numbered event the window receives (after its own
  /// handling); lets the owner and tests follow the traffic.
  void numberedEventReceived(int number, int param);
  /// Emitted when the window has accepted to close, before it goes (the
  /// frame saves its place then).
  void closing();

 protected:
  /// Handles one numbered event; the default brings the window to the front
  /// on 546 and ignores the rest.
  virtual void numberedEvent(int number, int param);
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  QPointer<WindowRegistry> registry_;  // may go before the window when the frame closes
  QString threadName_;
  WindowRegistry::Id id_;
};

}  // namespace vn::app
