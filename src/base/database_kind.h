#pragma once
// The kind of an archive database. The catalogue (FOR:TYPE) and each
// database's own reference record (REF:TYPE) store it as one byte with these
// values; the records keep the byte, everything else speaks in the enum and
// converts at the record with `StoredKind` / `KindOf`.

#include <cstdint>

namespace vn {

enum class DatabaseKind : uint8_t {
  None = 0,       // no database, or a stored byte that names no kind
  Forum = 1,
  Mail = 2,
  Newsgroup = 3,
};

/// The byte a record stores for `kind`.
constexpr uint8_t StoredKind(DatabaseKind kind) { return static_cast<uint8_t>(kind); }

/// The kind a stored byte names; None for any byte outside 1..3.
constexpr DatabaseKind KindOf(uint8_t stored) {
  return stored >= 1 && stored <= 3 ? static_cast<DatabaseKind>(stored) : DatabaseKind::None;
}

}  // namespace vn
