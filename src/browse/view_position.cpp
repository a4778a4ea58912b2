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
  *count = file.countBefore(key, buf.data(), file.position());
  return file.error();
}

}  // namespace vn::browse
