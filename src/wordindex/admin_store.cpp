/*
 * Connects word-index administration to the record store and turns store results into error codes
 * or booleans. The ignore list and the search-result set are typed tables of the configuration
 * files; the rule sets are a record file opened on the engine and created when missing.
 * emptyIndexes makes each database current in turn through CurrentDatabase, whose destructor
 * restores the saved fields.
 */
#include "wordindex/admin_store.h"

#include "store/access/database.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"
#include "wordindex/database_index.h"

namespace vn::wordindex {

using namespace vn::store;

// --- ignore-word list ---------------------------------------------------------------

StoreIgnoreList::StoreIgnoreList(Archive& a) : table_(configFiles(a).table<StopWordsRecord>()) {}

StoreIgnoreList::~StoreIgnoreList() = default;

// Words come in kByTheWord order. The not-found result that ends the scan counts as success; any
// other failure returns its code and keeps the words read so far.
int StoreIgnoreList::list(std::vector<std::string>* out) {
  out->clear();
  if (Result rc = table_.setStart(StopWordsRecord::kByTheWord); !rc) return rc.code();
  StopWordsRecord r;
  for (;;) {
    const Result rc = table_.next(r);
    if (rc.notFound()) return 0;
    if (!rc) return rc.code();
    out->push_back(r.theWord.str());
  }
}

int StoreIgnoreList::add(std::string_view word) {
  StopWordsRecord r;
  r.theWord = word;
  return table_.add(r).code();
}

// get() positions on the word so that erase() removes it; an absent word returns get's failure
// code.
int StoreIgnoreList::remove(std::string_view word) {
  StopWordsRecord r;
  r.theWord = word;
  if (Result rc = table_.get(StopWordsRecord::kByTheWord, r); !rc) return rc.code();
  return table_.erase().code();
}

// --- named sets of rules -------------------------------------------------------------

StoreCharSets::StoreCharSets(Archive& a) {
  const std::string root = a.masIdxPath.empty() ? a.fileDir : a.masIdxPath;
  const std::string path = root + "/IDX039.TPS";
  const FileDesc& desc = fileDesc<WordDelimRecord>();
  int error = 0;
  std::string text;
  if (!a.hasEngine()) return;
  file_ = a.engine().open(desc, path, Access::ReadWrite, Sharing::Shared, &error, &text);
  // A missing file is created once and reopened. Any other failure leaves file_ null, and every
  // method then answers with kFileNotFound.
  if (!file_ && error == err::kFileNotFound && a.engine().create(desc, path, &text) == 0)
    file_ = a.engine().open(desc, path, Access::ReadWrite, Sharing::Shared, &error, &text);
  // Keys reported out of date are rebuilt before the first keyed read.
  if (file_ && error == err::kKeysNeedRebuild) file_->buildKeys();
}

StoreCharSets::~StoreCharSets() = default;

int StoreCharSets::names(std::vector<std::string>* out) {
  out->clear();
  if (!file_) return err::kFileNotFound;
  if (int rc = file_->setStart(WordDelimRecord::kBySetName)) return rc;
  WordDelimRecord r;
  for (;;) {
    const int rc = file_->next(&r);
    if (rc == err::kNotAvailable) return 0;
    if (rc) return rc;
    // Set-name order puts equal names together, so checking the last name kept is enough: A, A, B
    // gives A, B.
    if (out->empty() || out->back() != r.setName.str()) out->push_back(r.setName.str());
  }
}

int StoreCharSets::load(std::string_view name, CharRules* rules, std::array<bool, 256>* present) {
  present->fill(false);
  if (!file_) return err::kFileNotFound;
  WordDelimRecord key, r;
  key.setName = name;
  key.id = 0;
  // Id 0 positions the read at the start of the set; the loop stops at another name or at the end
  // of the file.
  if (int rc = file_->setByKey(WordDelimRecord::kBySetName, &key)) return rc;
  for (;;) {
    const int rc = file_->next(&r);
    if (rc == err::kNotAvailable) return 0;
    if (rc) return rc;
    // A stored 0 means yes, so each flag is a comparison with 0. Ids without a record keep their
    // rules and stay false in present.
    if (!(r.setName == name)) return 0;
    (*rules)[r.id] = {r.startWord == 0, r.inWord == 0, r.endWord == 0};
    (*present)[r.id] = true;
  }
}

int StoreCharSets::save(std::string_view name, const CharRules& rules) {
  if (!file_) return err::kFileNotFound;
  for (int c = 0; c < 256; ++c) {
    WordDelimRecord key, r;
    key.setName = name;
    key.id = static_cast<uint8_t>(c);
    // found picks put() or add(). r is rebuilt from key, so only the name, the id and the three
    // flags are written. A failure stops the loop with the earlier ids already saved.
    const bool found = file_->get(WordDelimRecord::kBySetName, &key, &r) == 0;
    r = key;
    r.startWord = rules[c].start ? 0 : 1;
    r.inWord = rules[c].inside ? 0 : 1;
    r.endWord = rules[c].end ? 0 : 1;
    if (int rc = found ? file_->put(&r) : file_->add(&r)) return rc;
  }
  return 0;
}

// --- indexed databases ------------------------------------------------------------------

std::vector<DatabaseInfo> indexedDatabases(Archive& a) {
  std::vector<DatabaseInfo> all, out;
  // Empty when there is no engine or the listing fails; otherwise only databases whose
  // master-index path exists are kept.
  if (!a.hasEngine() || !listDatabases(a, &all)) return out;
  for (const auto& db : all) {
    const std::string path = Database(a, propsOf(db)).fullName(file::kMasIdx);
    if (!path.empty() && a.engine().exists(path)) out.push_back(db);
  }
  return out;
}

CurrentDatabase::CurrentDatabase(Archive& a, const DatabaseInfo& db)
    : a_(a),
      forumNumber_(a.forumNumber),
      description_(a.description),
      dirName_(a.dirName),
      forumType_(a.forumType),
      personId_(a.personId) {
  // The initialisers save the five fields naming the current database before this switch.
  loadDatabaseState(a, db);
}

CurrentDatabase::~CurrentDatabase() {
  a_.forumNumber = forumNumber_;
  a_.description = description_;
  a_.dirName = dirName_;
  a_.forumType = forumType_;
  a_.personId = personId_;
}

bool emptyIndexes(Archive& a, const std::vector<DatabaseInfo>& databases) {
  bool ok = true;
  for (const auto& db : databases) {
    // The index is held as for a run: no search or run of another window or
    // process meets it half emptied.
    const CurrentDatabase current(a, db);
    // A refused hold skips only this database; the others are still emptied, and the result
    // becomes false.
    const IndexUse use(a, IndexUse::Kind::Run);
    if (!use.granted()) {
      a.channel().message("Warning!", "The word index of \"" + db.description +
                                          "\" is in use by an indexing run or a search.|It has not been "
                                          "emptied; run a full indexing of it later.");
      ok = false;
      continue;
    }
    Database handle(a, propsOf(db));
    Table<WordListRecord> words = handle.table<WordListRecord>();
    Table<MasIdxRecord> pairs = handle.table<MasIdxRecord>();
    Table<PurgeListRecord> purge = handle.table<PurgeListRecord>();
    // The saved state goes first: an interruption then leaves an index that
    // asks for a full run, never one taken for complete.
    Result rc = writeIndexState(a, db.id, IndexState{0, 0, true}) ? Result() : Result(err::kDriverError);
    // Each step runs only while the previous one succeeded, so rc carries the first failure into
    // the warning.
    if (rc) rc = words.empty();
    if (rc) rc = pairs.empty();
    if (rc) rc = purge.empty();
    if (!rc) {
      a.channel().message("Warning!", "The word index of \"" + db.description + "\" could not be emptied:|error " +
                                          std::to_string(rc.code()) + ".|Run a full indexing of it.");
      ok = false;
    }
  }
  return ok;
}

bool saveIndexOptions(Archive& a, const WordIndexOptions& o) {
  // Options are loaded first if they are not yet in memory. && stops at the first failed set, and
  // then nothing is saved.
  if (!a.settings.wordIndexLoaded && !wsVars(a, wsvars_op::kLoad, 0)) return false;
  auto flag = [&](int option, bool on) {
    uint8_t b = on ? 1 : 0;
    return wsVars(a, wsvars_op::kSet, option, nullptr, &b);
  };
  int32_t limit = o.matchLimit;
  return flag(49, o.indexNumbers) && flag(53, o.forumAutoIgnore) && flag(54, o.newsAutoIgnore) &&
         flag(55, o.mailAutoIgnore) && flag(51, o.forumFooters) && flag(52, o.newsFooters) &&
         wsVars(a, wsvars_op::kSet, 50, nullptr, nullptr, &limit) && wsVars(a, wsvars_op::kSave, 0);
}

bool saveIndexTables(Archive& a, const CharTables& tables) {
  const std::string bytes = tables.serialize();
  store::CharTables raw;
  // The 1,024 serialized bytes fill raw from its start.
  std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(raw.data()));
  return saveCharTables(a, raw);
}

// --- search results -------------------------------------------------------------------

int writeSearchResults(Archive& a, const std::vector<uint32_t>& messages) {
  // The browse and its find dialog may read the set while it is replaced.
  // Emptying needs the file to itself; when a reader has it open the old
  // set is removed record by record instead.
  Table<SearchRecord> set = configFiles(a).table<SearchRecord>();
  // When empty() fails, the old records are erased one by one. The not-found that ends the scan is
  // success; other failures return their code.
  if (!set.empty()) {
    SearchRecord r;
    Result rc = set.setStart(SearchRecord::kSortKey);
    while (rc && (rc = set.next(r))) rc = set.erase();
    if (!rc && !rc.notFound()) return rc.code();
  }
  // Sort numbers start at 1 and follow the order of messages.
  uint32_t sort = 0;
  for (uint32_t m : messages) {
    SearchRecord r;
    r.sort = ++sort;
    r.id = m;
    if (Result rc = set.add(r); !rc) return rc.code();
  }
  return 0;
}

}  // namespace vn::wordindex
