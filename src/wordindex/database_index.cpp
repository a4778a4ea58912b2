/*
 * Bridges the word indexer and the record store. It reads options and character tables through the
 * archive settings and keeps each database's indexing state in its catalogue record. An
 * inter-process lock guards use of the index. DatabaseIndex opens the database's files shared,
 * wraps them for the indexer, and must drop those wrappers before releasing the files.
 */
#include "wordindex/database_index.h"

#include <cstring>

#include "store/access/access.h"
#include "store/access/lock_file.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"

namespace vn::wordindex {

using namespace vn::store;

std::optional<WordIndexOptions> loadIndexOptions(Archive& a) {
  if (!a.settings.wordIndexLoaded && !wsVars(a, wsvars_op::kLoad, 0)) return std::nullopt;
  WordIndexOptions o;
  uint8_t b = 0;
  int32_t limit = 0;
  auto flag = [&](int option, bool* into) {
    if (!wsVars(a, wsvars_op::kGet, option, nullptr, &b)) return false;
    *into = b != 0;
    return true;
  };
  // The reads short-circuit, so the first failing read stops the rest and no partly filled options
  // are returned; `b` and `limit` are reused by every read.
  if (!wsVars(a, wsvars_op::kGet, 44, &o.directory) || !flag(49, &o.indexNumbers) ||
      !wsVars(a, wsvars_op::kGet, 50, nullptr, nullptr, &limit) || !flag(51, &o.forumFooters) ||
      !flag(52, &o.newsFooters) || !flag(53, &o.forumAutoIgnore) || !flag(54, &o.newsAutoIgnore) ||
      !flag(55, &o.mailAutoIgnore))
    return std::nullopt;
  // A stored limit of zero or below falls back to 10000; e.g. -1 gives 10000, while 250 stays 250.
  o.matchLimit = limit > 0 ? limit : 10000;
  return o;
}

CharTables loadIndexTables(Archive& a) {
  const CharTables defaults = CharTables::defaults();
  // The serialized defaults seed the raw buffer and are also passed as the fallback to
  // loadCharTables; when that load fails the defaults are returned unchanged.
  const std::string stored = defaults.serialize();
  store::CharTables raw;
  std::memcpy(raw.data(), stored.data(), raw.size());
  store::CharTables rawDefaults = raw;
  CharTables tables = defaults;
  if (loadCharTables(a, &raw, rawDefaults))
    tables.deserialize(std::span<const char>(reinterpret_cast<const char*>(raw.data()), raw.size()));
  return tables;
}

namespace {

// A blank field is position 0; otherwise the 4 bytes are read as a uint32_t in host byte order,
// the same way positionTo writes them.
uint32_t positionFrom(const FixedString<4>& f) {
  if (f.blank()) return 0;
  uint32_t p = 0;
  std::memcpy(&p, f.bytes.data(), 4);
  return p;
}

void positionTo(uint32_t p, FixedString<4>* f) {
  if (p == 0) {
    f->clear();
    return;
  }
  std::memcpy(f->bytes.data(), &p, 4);
}

}  // namespace

bool readIndexState(Archive& a, uint32_t forumId, IndexState* out) {
  Table<ForumsRecord> forums = configFiles(a).table<ForumsRecord>();
  ForumsRecord rec;
  rec.id = forumId;
  if (!forums.get(ForumsRecord::kForumKey, rec)) return false;
  out->savedPosition = positionFrom(rec.lastMsgId);
  out->indexedCount = rec.recsLastTime;
  out->wordListNeedsKeyRebuild = rec.wordListIndexNeedsUpdate != 0;
  return true;
}

bool writeIndexState(Archive& a, uint32_t forumId, const IndexState& state) {
  Table<ForumsRecord> forums = configFiles(a).table<ForumsRecord>();
  ForumsRecord rec;
  rec.id = forumId;
  // Read first so the put keeps every other field of the record as stored and changes only the
  // three state fields.
  if (!forums.get(ForumsRecord::kForumKey, rec)) return false;
  positionTo(state.savedPosition, &rec.lastMsgId);
  rec.recsLastTime = state.indexedCount;
  rec.wordListIndexNeedsUpdate = state.wordListNeedsKeyRebuild ? 1 : 0;
  return forums.put(rec, nullptr, Report::Show).ok();
}

// `granted_` is computed from `lock_`, which works only because `lock_` is declared first in the
// class. Only a run passes true to tryLock.
IndexUse::IndexUse(Archive& a, Kind kind)
    : lock_(LockFile::forRecordFile(a.fullName(file::kWordList) + "-use")),
      granted_(lock_->tryLock(LockFile::kFileLockByte, kind == Kind::Run, this)) {}

IndexUse::~IndexUse() {
  if (granted_) lock_->unlock(LockFile::kFileLockByte, this);
}

namespace {
int headerFile(DatabaseKind kind) {
  return kind == DatabaseKind::Mail ? file::kMail : file::kMsgNmbr;
}
}  // namespace

// The thread file is opened only for non-mail databases; mail hands the message source a null
// thread file instead.
DatabaseIndex::DatabaseIndex(Archive& a) : a_(a), kind_(KindOf(a.forumType)) {
  opClose(a_, open_mode::kShared,
          {file::kWordList, file::kMasIdx, file::kPurgeList, file::kStopWords, file::kMsgText,
           headerFile(kind_), file::kPerson});
  if (kind_ != DatabaseKind::Mail) opClose(a_, open_mode::kShared, {file::kThreads});
  files_ = std::make_unique<StoreIndexFiles>(*a_.file(file::kWordList), *a_.file(file::kMasIdx),
                                             *a_.file(file::kPurgeList), *a_.file(file::kStopWords));
  source_ = std::make_unique<StoreMessageSource>(
      kind_, *a_.file(file::kMsgText), *a_.file(headerFile(kind_)),
      kind_ == DatabaseKind::Mail ? nullptr : a_.file(file::kThreads), *a_.file(file::kPerson));
}

DatabaseIndex::~DatabaseIndex() {
  // The wrappers were built on references to the opened files, so they are destroyed before those
  // files are released.
  source_.reset();
  files_.reset();
  opClose(a_, open_mode::kRelease,
          {file::kWordList, file::kMasIdx, file::kPurgeList, file::kStopWords, file::kMsgText,
           headerFile(kind_), file::kPerson});
  if (kind_ != DatabaseKind::Mail) opClose(a_, open_mode::kRelease, {file::kThreads});
}

}  // namespace vn::wordindex
