#include "browse/view_position.h"

#include <vector>

namespace vn::browse {

namespace err = store::err;

int recordsBefore(store::RecordFile& file, int key, const void* rec, uint64_t* count) {
  *count = 0;
  std::vector<char> buf(file.desc().recordSize);
  if (int rc = file.setByKey(key, rec)) return rc;
  int rc = file.next(buf.data());
  if (rc == err::kNotAvailable) {
    *count = file.records();
    return 0;
  }
  if (rc) return rc;
  const store::Position target = file.position();
  // The engine cannot count in key order: walk from the start to the record.
  if ((rc = file.setStart(key))) return rc;
  for (;;) {
    if ((rc = file.next(buf.data()))) return rc == err::kNotAvailable ? 0 : rc;
    if (file.position() == target) return 0;
    ++*count;
  }
}

}  // namespace vn::browse
