#pragma once
// The word index of the current database of an archive: its options and
// character tables from the control file, its files opened through the
// record access layer, and the catalogue fields that carry the indexing
// state between runs (FOR:LASTMSGID, FOR:RECSLASTTIME,
// FOR:WORDLISTINDEXNEEDSUPDATE).

#include <cstdint>
#include <memory>
#include <optional>

#include "store/access/archive.h"
#include "wordindex/char_tables.h"
#include "wordindex/options.h"
#include "wordindex/store_index_files.h"
#include "wordindex/store_message_source.h"

namespace vn::store {
class LockFile;
}

namespace vn::wordindex {

/// The word-index options through WSVars; empty when they cannot be read.
std::optional<WordIndexOptions> loadIndexOptions(store::Archive& a);
/// The character tables: the defaults, replaced by the stored ones.
CharTables loadIndexTables(store::Archive& a);

/// The indexing state kept in the catalogue entry of a database.
struct IndexState {
  uint32_t savedPosition = 0;  // FOR:LASTMSGID as 4 bytes (0 when blank)
  uint32_t indexedCount = 0;   // FOR:RECSLASTTIME
  bool wordListNeedsKeyRebuild = false;
};
/// Reads / writes the state of catalogue entry `forumId`. False when the
/// entry cannot be read or written.
bool readIndexState(store::Archive& a, uint32_t forumId, IndexState* out);
bool writeIndexState(store::Archive& a, uint32_t forumId, const IndexState& state);

/// Marks the word index of the current database as in use: an index run
/// holds it exclusively, a search shared, between processes too (a lock
/// beside the word list, released by the system when a process dies). A
/// search meeting a run in progress fails clearly instead of reading a half
/// built index; two runs never work on one index at once.
class IndexUse {
 public:
  enum class Kind { Run, Search };
  IndexUse(store::Archive& a, Kind kind);
  ~IndexUse();
  IndexUse(const IndexUse&) = delete;
  IndexUse& operator=(const IndexUse&) = delete;
  /// False when the other kind of use (or another run) holds the index.
  bool granted() const { return granted_; }

 private:
  std::shared_ptr<store::LockFile> lock_;
  bool granted_ = false;
};

/// Opens the word-index and message files of the current database (the
/// database state of the archive must be loaded) and releases them again.
class DatabaseIndex {
 public:
  explicit DatabaseIndex(store::Archive& a);
  ~DatabaseIndex();
  DatabaseIndex(const DatabaseIndex&) = delete;
  DatabaseIndex& operator=(const DatabaseIndex&) = delete;

  DatabaseKind kind() const { return kind_; }
  StoreIndexFiles& files() { return *files_; }
  StoreMessageSource& source() { return *source_; }

 private:
  store::Archive& a_;
  DatabaseKind kind_;
  std::unique_ptr<StoreIndexFiles> files_;
  std::unique_ptr<StoreMessageSource> source_;
};

}  // namespace vn::wordindex
