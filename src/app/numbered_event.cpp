#include "app/numbered_event.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace vn::app {

NumberedEvent::NumberedEvent(int number, int param) : QEvent(eventType()), number_(number), param_(param) {}

QEvent::Type NumberedEvent::eventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void postNumbered(QObject* receiver, int number, int param) {
  if (receiver) QCoreApplication::postEvent(receiver, new NumberedEvent(number, param));
}

bool listKeyOf(const QKeyEvent& e, ListKey* key) {
  const bool ctrl = e.modifiers() & Qt::ControlModifier;
  switch (e.key()) {
    case Qt::Key_Up:
      *key = ListKey::Previous;
      return true;
    case Qt::Key_Down:
      *key = ListKey::Next;
      return true;
    case Qt::Key_PageUp:
      *key = ctrl ? ListKey::First : ListKey::PageUp;
      return true;
    case Qt::Key_PageDown:
      *key = ctrl ? ListKey::Last : ListKey::PageDown;
      return true;
    case Qt::Key_Home:
      *key = ListKey::First;
      return true;
    case Qt::Key_End:
      *key = ListKey::Last;
      return true;
    default:
      return false;
  }
}

}  // namespace vn::app
