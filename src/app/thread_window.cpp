#include "app/thread_window.h"

#include <QCloseEvent>

#include "app/numbered_event.h"

namespace vn::app {

ThreadWindow::ThreadWindow(WindowRegistry* registry, const QString& group, const QString& threadName,
                           QWidget* parent)
    : QWidget(parent),
      registry_(registry),
      threadName_(threadName),
      id_(registry->create(this, group, threadName)) {
  setObjectName(threadName);
}

ThreadWindow::~ThreadWindow() {
  if (registry_) registry_->destroy(id_);
}

void ThreadWindow::numberedEvent(int number, int) {
  if (number == ev::kRestore && registry_) registry_->bringToFront(id_);
}

bool ThreadWindow::event(QEvent* e) {
  if (e->type() == NumberedEvent::eventType()) {
    auto* n = static_cast<NumberedEvent*>(e);
    numberedEvent(n->number(), n->param());
    emit numberedEventReceived(n->number(), n->param());
    return true;
  }
  return QWidget::event(e);
}

void ThreadWindow::closeEvent(QCloseEvent* e) {
  QWidget::closeEvent(e);
  if (!e->isAccepted()) return;
  emit closing();
  if (registry_) registry_->destroy(id_);
}

}  // namespace vn::app
