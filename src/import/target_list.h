#pragma once
// The target list of one import: every database met in this import or known
// to the catalogue, looked up by upper-cased name. Readers resolve the forum,
// newsgroup or folder name each message carries through it; new names become
// new entries (and new databases when they receive messages). A newsgroup
// that the catalogue redirects into another database resolves to that
// database while keeping its own entry as the section.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/database_kind.h"

namespace vn::import {

constexpr std::size_t kTargetNameWidth = 100;

/// One database of the target list.
struct TargetEntry {
  uint32_t id = 0;          // FOR:ID
  std::string name;         // FOR:DESCRIPTION, at most 100 characters
  std::string upperName;    // the lookup key
  uint32_t redirectId = 0;  // FOR:ID of the redirect target, 0 none
  std::string redirectName;
  uint32_t dirNumber = 0;  // FOR:DIRNUMBER
  bool isNew = false;      // not yet in the catalogue
  bool include = true;     // import into it (FOR:NOIMPORT off)
  DatabaseKind kind = DatabaseKind::Forum;
};

/// One catalogue entry as the target list is loaded from it.
struct CatalogueRow {
  uint32_t id = 0;
  std::string name;
  uint32_t dirNumber = 0;
  bool noImport = false;
  DatabaseKind kind = DatabaseKind::Forum;
  uint32_t redirNow = 0;  // FOR:REDIRNOW
};

/// What look-up-or-create answers.
struct Resolved {
  uint32_t id = 0;  // FOR:ID of the database the message goes to, 0 when none could be had
  bool include = false;
  DatabaseKind kind = DatabaseKind::None;
  uint32_t sectionNumber = 0;  // newsgroups: the newsgroup's entry identifier
  std::string sectionName;     // newsgroups: the newsgroup's name
};

/// The in-memory list of import targets (see the file comment).
class TargetList {
 public:
  /// Fills the list from the catalogue; the directory counter becomes the
  /// highest directory number plus 1.
  void load(const std::vector<CatalogueRow>& rows);

  /// Looks `name` up (upper-cased, cut to 100) and, when missing, makes a new
  /// entry with an identifier from `newId` (Newsgroup when `newsgroup`, else
  /// Forum). A redirected entry resolves to its redirect target. A new entry
  /// whose identifier cannot be had (newId gives 0) resolves to nothing.
  Resolved lookupOrCreate(std::string_view name, bool newsgroup, const std::function<uint32_t()>& newId);

  /// The entry with this identifier, or null.
  const TargetEntry* find(uint32_t id) const;
  TargetEntry* find(uint32_t id);
  /// The entry with this name (upper-cased compare), or null.
  const TargetEntry* findByName(std::string_view name) const;

  /// Notes that a message for database `id` was written to the temporary file.
  void markReceived(uint32_t id) { received_.insert(id); }
  /// Removes every entry that received no message; false when none remains.
  bool prune();
  /// The identifiers of the remaining entries that received messages, in
  /// ascending order (the order the temporary file is read in).
  std::vector<uint32_t> receivedTargets() const;
  /// The entry has been put into the catalogue.
  void markCreated(uint32_t id);

  void clear();
  std::size_t size() const { return entries_.size(); }
  uint32_t nextDirNumber() const { return nextDir_; }

 private:
  std::vector<TargetEntry> entries_;
  std::set<uint32_t> received_;
  uint32_t nextDir_ = 1;
};

}  // namespace vn::import
