#pragma once
// Where the word-search and administration features meet the record store:
// the ignore-word list (file 30), the named sets of rules for forming words
// (file 39), the options and tables of the setup wizard, the databases that
// have a word index, emptying their indexes, and the search-result file
// (file 32) that the browse's search-result view reads. All store access of
// these features is kept in this one place.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/access/archive.h"
#include "store/access/database.h"
#include "store/catalogue/catalogue.h"
#include "wordindex/index_admin.h"
#include "wordindex/options.h"

namespace vn::wordindex {

/// The ignore-word list of the installation (opened for the object's life).
class StoreIgnoreList : public IgnoreListFile {
 public:
  explicit StoreIgnoreList(store::Archive& a);
  ~StoreIgnoreList() override;
  StoreIgnoreList(const StoreIgnoreList&) = delete;
  StoreIgnoreList& operator=(const StoreIgnoreList&) = delete;
  int list(std::vector<std::string>* out) override;
  int add(std::string_view word) override;
  int remove(std::string_view word) override;

 private:
  store::Table<store::StopWordsRecord> table_;
};

/// The named sets of rules. They belong to the installation, not to one
/// database, so they are kept directly in the word-index root (the wizard
/// runs with no current database).
class StoreCharSets : public CharSetFile {
 public:
  explicit StoreCharSets(store::Archive& a);
  ~StoreCharSets() override;
  /// False when the file could not be opened or created.
  bool ok() const { return file_ != nullptr; }
  int names(std::vector<std::string>* out) override;
  int load(std::string_view name, CharRules* rules, std::array<bool, 256>* present) override;
  int save(std::string_view name, const CharRules& rules) override;

 private:
  std::unique_ptr<store::RecordFile> file_;
};

/// The catalogue entries whose word-index directory holds a master index.
std::vector<store::DatabaseInfo> indexedDatabases(store::Archive& a);

/// Empties WordList, MasIdx and the purge list of each database and clears
/// its saved indexing state, so that it needs a full run. The current
/// database of the archive is left as it was. False when one could not be
/// emptied (the user has been told which).
bool emptyIndexes(store::Archive& a, const std::vector<store::DatabaseInfo>& databases);

/// Stores options 49 to 55 through WSVars and saves them. False on failure.
bool saveIndexOptions(store::Archive& a, const WordIndexOptions& options);
/// Stores the tables as the current word definition. False on failure.
bool saveIndexTables(store::Archive& a, const CharTables& tables);

/// Replaces the search-result set (file 32) with `messages` in their order.
/// Returns an engine error code.
int writeSearchResults(store::Archive& a, const std::vector<uint32_t>& messages);

/// Makes `db` current for the life of the object and restores the
/// database that was current before.
class CurrentDatabase {
 public:
  CurrentDatabase(store::Archive& a, const store::DatabaseInfo& db);
  ~CurrentDatabase();
  CurrentDatabase(const CurrentDatabase&) = delete;
  CurrentDatabase& operator=(const CurrentDatabase&) = delete;

 private:
  store::Archive& a_;
  uint32_t forumNumber_;
  std::string description_, dirName_;
  uint8_t forumType_;
  uint32_t personId_;
};

}  // namespace vn::wordindex
