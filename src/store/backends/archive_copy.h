#pragma once
// Moving an archive between backends (local files to a server and back):
// every record file of the configuration area and of every database in the
// catalogue is copied record by record in physical order, then read again on
// both sides and compared byte by byte (records and memos).
//
// Invariants:
//   * A target that holds any record in any of the files the copy would write
//     is refused before anything is written.
//   * The source is only read.
//   * Positions differ between backends; the one stored position (the word
//     index's resume point, FOR:LASTMSGID, a position in MsgText) is mapped
//     to the same record in the target.
//   * A copy that fails leaves what it wrote in the target, and says which
//     file and why; the source is untouched, so the copy can be made again
//     into an emptied target.

#include <cstdint>
#include <functional>
#include <string>

#include "store/access/archive.h"
#include "store/backends/data_root.h"

namespace vn::store {

struct CopyReport {
  bool ok = false;
  std::string error;  // which file and why, when !ok
  unsigned files = 0;
  uint64_t records = 0;
};

/// Called after each file with its name and record count.
using CopyListener = std::function<void(const std::string& name, uint64_t records)>;

/// Copies the archive open in `source` (started, its paths loaded) to
/// `target`. The database and word-index roots of the source must lie below
/// its data root (where they are unless moved in the settings).
CopyReport copyArchive(Archive& source, const DataRoot& target, const CopyListener& listener = {});

}  // namespace vn::store
