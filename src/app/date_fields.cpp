#include "app/date_fields.h"

#include <QLocale>

#include "base/date_serial.h"

namespace vn::app {

QDate toQDate(int32_t serial) {
  const CivilDate c = civilDate(serial);
  return serial > 0 ? QDate(c.year, c.month, c.day) : QDate();
}

int32_t toSerial(const QDate& d) { return d.isValid() ? dateSerial(d.day(), d.month(), d.year()) : 0; }

QString datePicture(int dateFormat) {
  switch (dateFormat) {
    case 2:
      return "MM-dd-yyyy";
    case 6:
      return "dd-MM-yyyy";
    case 10:
      return "yyyy-MM-dd";
    default:
      return QLocale().dateFormat(QLocale::ShortFormat);
  }
}

}  // namespace vn::app
