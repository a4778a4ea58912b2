/*
 * Stands in for the code files with an ordered map of codes and an ordered set of (code, message)
 * links, both public so a test can fill and inspect them. Code names are compared without trailing
 * blanks, matching blank-padded stored names. begin() snapshots both containers, rollback() copies
 * the snapshot back, and commit() only ends the transaction, counting commits and rollbacks as it
 * goes. Each fail field is a one-shot switch: when it is nonzero, the next call of that kind fails
 * and the switch is cleared, so the retry succeeds.
 */
#pragma once
// The in-memory twin of browse::CodeFiles for tests: codes in (type, name)
// order, links in (code, message) order, transactions as a snapshot taken at
// begin() and put back by rollback(). A test can make one kind of write fail
// (failAdd, failPut, ...) to see that a refused write leaves nothing behind.

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "browse/code_files.h"
#include "store/engine/engine.h"

namespace vn::test {

class MemoryCodeFiles : public browse::CodeFiles {
 public:
  using Key = std::pair<uint8_t, std::string>;

  std::map<Key, browse::Code> codes;
  std::set<std::pair<uint32_t, uint32_t>> links;  // (code, message)
  // Source of new identifiers for both newId() and add(), counting up from this value.
  uint32_t nextId = 250000;

  // Faults: the next call of that kind returns the code (once).
  int failAddLink = 0, failRemoveLink = 0, failPutCode = 0, failCommit = 0, failBegin = 0;
  int commits = 0, rollbacks = 0;

  int codesOf(uint8_t type, std::vector<browse::Code>* out) override {
    out->clear();
    for (const auto& [k, c] : codes)
      if (k.first == type) out->push_back(c);
    return 0;
  }
  int findCode(uint8_t type, std::string_view name, browse::Code* out) override {
    // Trailing blanks are stripped, so "News   " finds the code stored as "News".
    auto it = codes.find({type, clip(name)});
    if (it == codes.end()) return store::err::kRecordNotFound;
    *out = it->second;
    return 0;
  }
  int addCode(const browse::Code& c) override {
    // An existing (type, name) key is kept and the add is refused as a duplicate.
    if (!codes.emplace(Key{c.type, clip(c.name)}, c).second) return store::err::kDuplicateKey;
    return 0;
  }
  int putCode(const browse::Code& old, const browse::Code& c) override {
    // The injected fault returns before any lookup, so nothing is changed.
    if (take(failPutCode)) return store::err::kDiskFull;
    auto it = codes.find({old.type, clip(old.name)});
    if (it == codes.end()) return store::err::kRecordNotFound;
    const Key k{c.type, clip(c.name)};
    // Renaming onto a key that another code holds is refused, while keeping the same key is
    // allowed.
    if (k != it->first && codes.count(k)) return store::err::kDuplicateKey;
    // The old entry is erased and the code stored under its new key, since a map key cannot change
    // in place.
    codes.erase(it);
    codes[k] = c;
    return 0;
  }
  int removeCode(uint8_t type, std::string_view name) override {
    return codes.erase({type, clip(name)}) ? 0 : store::err::kRecordNotFound;
  }

  int codesOfMessage(uint32_t message, std::vector<uint32_t>* ids) override {
    ids->clear();
    for (const auto& [c, m] : links)
      if (m == message) ids->push_back(c);
    return 0;
  }
  int messagesOf(uint32_t codeId, std::vector<uint32_t>* out) override {
    out->clear();
    // The set is ordered by code and then message, so the scan starts at the code's first link and
    // stops at the next code.
    for (auto it = links.lower_bound({codeId, 0}); it != links.end() && it->first == codeId; ++it)
      out->push_back(it->second);
    return 0;
  }
  int countLinks(uint32_t codeId, uint64_t* n) override {
    std::vector<uint32_t> m;
    messagesOf(codeId, &m);
    *n = m.size();
    return 0;
  }
  int hasLink(uint32_t codeId, uint32_t message, bool* found) override {
    *found = links.count({codeId, message}) > 0;
    return 0;
  }
  int addLink(uint32_t codeId, uint32_t message) override {
    if (take(failAddLink)) return store::err::kDiskFull;
    return links.insert({codeId, message}).second ? 0 : store::err::kDuplicateKey;
  }
  int removeLink(uint32_t codeId, uint32_t message) override {
    if (take(failRemoveLink)) return store::err::kDiskFull;
    return links.erase({codeId, message}) ? 0 : store::err::kRecordNotFound;
  }
  int removeLinksOf(uint32_t codeId, uint64_t* removed) override {
    *removed = 0;
    // A fault part way leaves the links already erased gone and *removed counting them, unless the
    // caller rolls back.
    for (auto it = links.lower_bound({codeId, 0}); it != links.end() && it->first == codeId;) {
      if (take(failRemoveLink)) return store::err::kDiskFull;
      it = links.erase(it);
      ++*removed;
    }
    return 0;
  }

  int newId(uint32_t* id) override {
    *id = nextId++;
    return 0;
  }
  int begin(int) override {
    if (take(failBegin)) return store::err::kRecordHeld;
    // Nested transactions are refused, so the first snapshot is never overwritten.
    if (inTransaction) return store::err::kDriverError;
    inTransaction = true;
    savedCodes = codes;
    savedLinks = links;
    return 0;
  }
  int commit() override {
    if (!inTransaction) return store::err::kDriverError;
    // A failed commit leaves the transaction open, so the caller can still roll it back to the
    // snapshot.
    if (take(failCommit)) return store::err::kDiskFull;
    inTransaction = false;
    ++commits;
    return 0;
  }
  int rollback() override {
    // Rolling back with no transaction open succeeds and changes neither the data nor the counter.
    if (!inTransaction) return 0;
    codes = savedCodes;
    links = savedLinks;
    inTransaction = false;
    ++rollbacks;
    return 0;
  }
  std::string errorText() const override { return "test fault"; }
  std::string fileName(int number) const override { return number == 1 ? "IDX001.TPS" : "IDX009.TPS"; }

  /// Adds a topic (or key word) row directly, with the given count.
  browse::Code add(uint8_t type, const std::string& name, uint32_t count = 0) {
    browse::Code c;
    c.type = type;
    c.name = name;
    c.id = nextId++;
    c.count = count;
    // Stores the name as given, without stripping blanks, replaces any code under that key and
    // bypasses the fault switches.
    codes[{type, name}] = c;
    return c;
  }
  /// The stored row of a code.
  browse::Code get(uint8_t type, const std::string& name) const { return codes.at({type, name}); }

  bool inTransaction = false;

 private:
  // Only trailing blanks are removed; leading blanks stay part of the name.
  static std::string clip(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
  }
  // Reports whether the fault was armed and disarms it, so each fault fires at most once.
  static bool take(int& fault) {
    if (!fault) return false;
    fault = 0;
    return true;
  }
  std::map<Key, browse::Code> savedCodes;
  std::set<std::pair<uint32_t, uint32_t>> savedLinks;
};

}  // namespace vn::test
