#include "app/numbered_event.h"

#include <QCoreApplication>

namespace vn::app {

NumberedEvent::NumberedEvent(int number, int param) : QEvent(eventType()), number_(number), param_(param) {}

QEvent::Type NumberedEvent::eventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void postNumbered(QObject* receiver, int number, int param) {
  if (receiver) QCoreApplication::postEvent(receiver, new NumberedEvent(number, param));
}

}  // namespace vn::app
