#pragma once
// Where a record stands in a keyed view: the number of records before it in
// the view's key order, so that a browse list can put its highlight on a
// given message (a hit of the find dialog, the thread tree's message, a
// looked-up message number or date) without reading the rows before it.

#include <cstdint>

#include "store/engine/engine.h"

namespace vn::browse {

/// Counts into `count` the records of `file` before the first record whose
/// key `key` is not less than that of `rec` (a record buffer with the key's
/// fields set): the row that setByKey(key, rec) and next() would read.
/// Returns 0 or the engine error of a failed read.
int recordsBefore(store::RecordFile& file, int key, const void* rec, uint64_t* count);

}  // namespace vn::browse
