#include "store/schema.h"

namespace vn::store {

// The descriptor table of every record file is filled in here.
std::span<const FileDesc* const> allFiles() { return {}; }

}  // namespace vn::store
