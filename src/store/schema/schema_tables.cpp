// The table of every record file, merged from the descriptor groups and kept
// in file-number order.

#include <algorithm>
#include <vector>

#include "store/schema/schema.h"
#include "store/schema/schema_fields.h"

namespace vn::store {

std::span<const FileDesc* const> allFiles() {
  static const std::vector<const FileDesc*> table = [] {
    std::vector<const FileDesc*> t;
    for (auto group :
         {schema_detail::databaseFiles(), schema_detail::configFiles(), schema_detail::taskFiles(),
          schema_detail::tempFiles(), schema_detail::wordIndexFiles(), schema_detail::foreignFiles()})
      for (const FileDesc& d : group) t.push_back(&d);
    std::sort(t.begin(), t.end(), [](const FileDesc* a, const FileDesc* b) { return a->number < b->number; });
    return t;
  }();
  return table;
}

}  // namespace vn::store
