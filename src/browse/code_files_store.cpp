/*
 * Implements CodeFiles over the Codes and SIndex tables of one database handle. Codes are found
 * through COD:ClassKey, and links through SIN:MsgKey or SIN:IdKey. put and erase act on the row
 * that the get just before them made current, so that get must succeed first. Scans set a key and
 * call next until the file ends or the key part changes. One transaction object over both tables
 * is held from begin until commit or rollback.
 */
#include "browse/code_files_store.h"

#include <limits>

#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"

namespace vn::browse {

namespace {

using store::CodesRecord;
using store::SIndexRecord;

Code codeOf(const CodesRecord& r) {
  Code c;
  c.type = r.type;
  c.name = r.index.str();
  c.id = r.id;
  c.count = r.count;
  c.date = r.date;
  c.time = r.time;
  c.charCase = r.charCase;
  c.wordOnly = r.wordOnly;
  return c;
}

// Assigning the name to the fixed-width index cuts a longer name to kCodeNameWidth (40) bytes, as
// code_files.h states.
CodesRecord recordOf(const Code& c) {
  CodesRecord r;
  r.type = c.type;
  r.index = c.name;
  r.id = c.id;
  r.count = c.count;
  r.date = c.date;
  r.time = c.time;
  r.charCase = c.charCase;
  r.wordOnly = c.wordOnly;
  return r;
}

class StoreCodeFiles : public CodeFiles {
 public:
  explicit StoreCodeFiles(store::Database db)
      : db_(db), codes_(db_.table<CodesRecord>()), links_(db_.table<SIndexRecord>()) {}
  // Drops any transaction still held before the tables it covers go away.
  ~StoreCodeFiles() override { tx_.reset(); }

  int codesOf(uint8_t type, std::vector<Code>* out) override {
    out->clear();
    CodesRecord k, r;
    k.type = type;
    k.index.clear();
    // The type with an empty name positions the scan before the first code of that type in name
    // order.
    if (auto rc = codes_.setByKey(CodesRecord::kClassKey, &k); !rc) return rc.code();
    for (;;) {
      const store::Result rc = codes_.next(r);
      // A row of another type means the scan has passed the type. That row and the file's end both
      // finish the list with success.
      if (rc.notFound() || (rc && r.type != type)) return 0;
      if (!rc) return rc.code();
      out->push_back(codeOf(r));
    }
  }
  int findCode(uint8_t type, std::string_view name, Code* out) override {
    CodesRecord k, r;
    k.type = type;
    k.index = name;
    if (auto rc = codes_.get(CodesRecord::kClassKey, k, r); !rc) return rc.code();
    *out = codeOf(r);
    return 0;
  }
  int addCode(const Code& code) override { return codes_.add(recordOf(code)).code(); }
  int putCode(const Code& old, const Code& code) override {
    CodesRecord k, r;
    k.type = old.type;
    k.index = old.name;
    if (auto rc = codes_.get(CodesRecord::kClassKey, k, r); !rc) return rc.code();
    // Writes over the row the get found. The new type and name may differ from the old ones, and a
    // taken name gives err::kDuplicateKey.
    return codes_.put(recordOf(code)).code();
  }
  int removeCode(uint8_t type, std::string_view name) override {
    CodesRecord k, r;
    k.type = type;
    k.index = name;
    if (auto rc = codes_.get(CodesRecord::kClassKey, k, r); !rc) return rc.code();
    return codes_.erase().code();
  }

  int codesOfMessage(uint32_t message, std::vector<uint32_t>* ids) override {
    ids->clear();
    SIndexRecord k, r;
    k.msgNumber = message;
    if (auto rc = links_.setByKey(SIndexRecord::kMsgKey, &k); !rc) return rc.code();
    for (;;) {
      const store::Result rc = links_.next(r);
      // The scan stops at the first link of another message.
      if (rc.notFound() || (rc && r.msgNumber != message)) return 0;
      if (!rc) return rc.code();
      ids->push_back(r.id);
    }
  }
  int messagesOf(uint32_t codeId, std::vector<uint32_t>* out) override {
    out->clear();
    return walkCode(codeId, [out](const SIndexRecord& r) {
      out->push_back(r.msgNumber);
      return 0;
    });
  }
  int countLinks(uint32_t codeId, uint64_t* count) override {
    *count = 0;
    return walkCode(codeId, [count](const SIndexRecord&) {
      ++*count;
      return 0;
    });
  }
  int hasLink(uint32_t codeId, uint32_t message, bool* found) override {
    SIndexRecord k, r;
    k.id = codeId;
    k.msgNumber = message;
    const store::Result rc = links_.get(SIndexRecord::kIdKey, k, r);
    *found = rc.ok();
    // A missing link is not an error: found is false and 0 is returned. Any other failure also
    // leaves found false and returns its code.
    return rc.ok() || rc.notFound() ? 0 : rc.code();
  }
  int addLink(uint32_t codeId, uint32_t message) override {
    SIndexRecord r;
    r.id = codeId;
    r.msgNumber = message;
    return links_.add(r).code();
  }
  int removeLink(uint32_t codeId, uint32_t message) override {
    SIndexRecord k, r;
    k.id = codeId;
    k.msgNumber = message;
    if (auto rc = links_.get(SIndexRecord::kIdKey, k, r); !rc) return rc.code();
    return links_.erase().code();
  }
  int removeLinksOf(uint32_t codeId, uint64_t* removed) override {
    *removed = 0;
    // Each visited link is erased where the walk stands before next moves on. The first failed
    // erase stops the walk with its code, and the links erased before it stay removed.
    return walkCode(codeId, [this, removed](const SIndexRecord&) {
      if (auto rc = links_.erase(); !rc) return rc.code();
      ++*removed;
      return 0;
    });
  }

  int newId(uint32_t* id) override {
    *id = store::nextNr(db_.archive());
    // A zero identifier from the generator is treated as failure.
    return *id ? 0 : store::err::kDriverError;
  }
  int begin(int lockSeconds) override {
    // Any earlier transaction object is dropped first, so at most one is ever held.
    tx_.reset();
    tx_ = std::make_unique<store::Transaction>(db_.archive(), std::initializer_list<store::TableBase*>{&codes_, &links_},
                                               lockSeconds);
    if (*tx_) return 0;
    const int rc = tx_->result().code();
    tx_.reset();
    // A failed begin whose result carries no code still returns a non-zero error, so a caller
    // never reads it as success.
    return rc ? rc : store::err::kDriverError;
  }
  int commit() override {
    // A commit without begin fails. After a commit, the transaction is released whether or not the
    // commit succeeded.
    if (!tx_) return store::err::kDriverError;
    const store::Result rc = tx_->commit();
    tx_.reset();
    return rc.code();
  }
  int rollback() override {
    // Returns 0 even when no transaction was open.
    if (tx_) tx_->rollBack();
    tx_.reset();
    return 0;
  }

  std::string errorText() const override {
    const std::string& a = codes_.errorText();
    // The Codes text is preferred, and SIndex's text is used only when Codes has none.
    return a.empty() ? links_.errorText() : a;
  }
  std::string fileName(int number) const override {
    // Any number other than the Codes file number names SIndex.
    return number == store::file::kCodes ? codes_.name() : links_.name();
  }

 private:
  // Calls `f` for every link of `codeId` in SIN:IdKey order (the key orders
  // messages downwards, so the walk starts at the highest number).
  template <class F>
  int walkCode(uint32_t codeId, F f) {
    SIndexRecord k, r;
    k.id = codeId;
    // With the code's id and the highest message number, the key lands on the code's first link.
    // For example, links 5, 9 and 12 of code 7 are walked as 12, 9, 5.
    k.msgNumber = std::numeric_limits<uint32_t>::max();
    if (auto rc = links_.setByKey(SIndexRecord::kIdKey, &k); !rc) return rc.code();
    for (;;) {
      const store::Result rc = links_.next(r);
      if (rc.notFound() || (rc && r.id != codeId)) return 0;
      if (!rc) return rc.code();
      // A non-zero return from f stops the walk with that code.
      if (int frc = f(r)) return frc;
    }
  }

  store::Database db_;
  // Mutable so that the const errorText and fileName can reach the tables.
  mutable store::Table<CodesRecord> codes_;
  mutable store::Table<SIndexRecord> links_;
  std::unique_ptr<store::Transaction> tx_;
};

}  // namespace

std::unique_ptr<CodeFiles> openCodeFiles(store::Database db) {
  // An invalid handle yields null, so callers must check the result.
  if (!db.valid()) return nullptr;
  return std::make_unique<StoreCodeFiles>(db);
}

}  // namespace vn::browse
