#include "app/browse_names.h"

#include "app/record_text.h"
#include "store/schema/records.h"

namespace vn::app {

QString personText(store::RecordFile* persons, uint32_t id, bool withAddress, int width) {
  store::PersonRecord k, p;
  k.personId = id;
  if (id == 0 || !persons || persons->get(store::PersonRecord::kPersonKey, &k, &p) != 0) return {};
  const QString first = fromRecordText(p.firstName.str()).trimmed();
  const QString last = fromRecordText(p.lastName.str()).trimmed();
  const QString address = fromRecordText(p.address.str()).trimmed();
  QString name = (first + " " + last).trimmed();
  if (name.isEmpty())
    name = address;
  else if (withAddress && !address.isEmpty())
    name += " <" + address + ">";
  return name.left(width);
}

}  // namespace vn::app
