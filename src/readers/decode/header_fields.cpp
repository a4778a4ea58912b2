#include "readers/decode/header_fields.h"

#include "store/schema/records.h"

namespace vn::readers {

void CopyHeaderFields(const HeaderFields& f, store::NewHRRecord& r) {
  r.msgNumber = f.msgNumber;
  r.refNumber = f.refNumber;
  r.forDescription = f.forDescription.view();
  r.heading = f.heading.view();
  r.sCisAdress = f.sAddress.view();
  r.sName = f.sName.view();
  r.rCisAdress = f.rAddress.view();
  r.rName = f.rName.view();
  r.date = f.date;
  r.time = f.time;
  r.mailType = static_cast<uint8_t>(f.mailType);
}

}  // namespace vn::readers
