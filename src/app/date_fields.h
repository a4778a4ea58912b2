#pragma once
// Date serials in the date fields of the windows: conversions to and from
// QDate and the date picture of the display setting (setting 10).

#include <QDate>
#include <QString>
#include <cstdint>

namespace vn::app {

/// The QDate of a date serial; an invalid date for serial 0.
QDate toQDate(int32_t serial);
/// The date serial of a QDate; 0 for an invalid date.
int32_t toSerial(const QDate& d);
/// The date picture of the display setting for a date edit.
QString datePicture(int dateFormat);

}  // namespace vn::app
