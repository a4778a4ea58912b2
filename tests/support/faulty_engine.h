#pragma once
// An engine for fault tests: the SQLite engine behind a write budget. Every
// write (add, append, put, remove, empty, pack, create) and every commit
// spends one unit; once the budget is spent the disk counts as full, and
// every further write and commit fails with err::kDiskFull ("database or
// disk is full") without changing anything, the way a full disk fails the
// real engine: a failed commit leaves the transaction rolled back. Giving a
// new budget frees the disk again.

#include <cstdint>
#include <memory>

#include "store/engine/engine.h"

namespace vn::test {

struct WriteBudget {
  /// Writes and commits still allowed; negative: unlimited.
  int64_t left = -1;
  /// Writes and commits refused since the disk became full.
  uint64_t refused = 0;

  bool full() const { return left == 0; }
  /// Spends one unit; false when the disk is full.
  bool spend();
};

/// The SQLite engine with `budget` as its disk.
std::unique_ptr<store::Engine> makeFaultyEngine(std::shared_ptr<WriteBudget> budget);

}  // namespace vn::test
