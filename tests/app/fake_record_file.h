#pragma once
// An in-memory record file for the window tests: records of one small
// layout (an identifier and a name) in physical order or in identifier
// order (key 0), with counters of the cursor calls so tests can check how
// much of the file a window reads.

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "store/engine/engine.h"

namespace vn::test {

struct FakeRec {
  uint32_t id;
  char name[20];
};

inline const store::FileDesc& fakeDesc() {
  static const store::FileDesc desc{
      99, "Fake", "FAK", store::DirClass::CallerPath, false, {}, nullptr, {}, {}, sizeof(FakeRec)};
  return desc;
}

class FakeRecordFile : public store::RecordFile {
 public:
  int nextCalls = 0;
  int skipCalls = 0;
  long skipped = 0;

  void addRec(uint32_t id, const std::string& name) {
    FakeRec r{};
    r.id = id;
    std::memset(r.name, ' ', sizeof r.name);
    std::memcpy(r.name, name.data(), std::min(name.size(), sizeof r.name));
    recs_.push_back(r);
    sorted_.clear();
  }

  const store::FileDesc& desc() const override { return fakeDesc(); }
  const std::string& name() const override { return name_; }
  int error() const override { return 0; }
  const std::string& errorText() const override { return name_; }

  int setStart(int key) override {
    order(key);
    cur_ = 0;
    return 0;
  }
  int setByKey(int key, const void* rec) override {
    const auto& o = order(key);
    const uint32_t id = static_cast<const FakeRec*>(rec)->id;
    cur_ = static_cast<std::size_t>(
        std::lower_bound(o.begin(), o.end(), id, [&](std::size_t i, uint32_t v) { return recs_[i].id < v; }) -
        o.begin());
    return 0;
  }
  int setByPosition(int key, store::Position pos) override {
    order(key);
    if (pos < 0 || static_cast<std::size_t>(pos) >= recs_.size()) return store::err::kRecordNotFound;
    cur_ =
        key == store::kPhysicalOrder ? static_cast<std::size_t>(pos) : rank_[static_cast<std::size_t>(pos)];
    return 0;
  }
  int next(void* rec, std::string* = nullptr) override {
    ++nextCalls;
    if (cur_ >= current().size()) return store::err::kNotAvailable;
    last_ = current()[cur_++];
    std::memcpy(rec, &recs_[last_], sizeof(FakeRec));
    return 0;
  }
  int previous(void* rec, std::string* = nullptr) override {
    if (cur_ == 0) return store::err::kNotAvailable;
    last_ = current()[--cur_];
    std::memcpy(rec, &recs_[last_], sizeof(FakeRec));
    return 0;
  }
  int skip(int n) override {
    ++skipCalls;
    skipped += n;
    cur_ = static_cast<std::size_t>(
        std::clamp<long>(static_cast<long>(cur_) + n, 0, static_cast<long>(current().size())));
    return 0;
  }
  int get(int, const void*, void*, std::string*) override { return store::err::kDriverError; }
  int getByPosition(store::Position pos, void* rec, std::string* = nullptr) override {
    if (pos < 0 || static_cast<std::size_t>(pos) >= recs_.size()) return store::err::kRecordNotFound;
    last_ = static_cast<std::size_t>(pos);
    std::memcpy(rec, &recs_[last_], sizeof(FakeRec));
    return 0;
  }
  int add(const void*, const std::string*) override { return store::err::kDriverError; }
  int append(const void*, const std::string*) override { return store::err::kDriverError; }
  int appendBatch(const void*, std::size_t, const std::string*, std::size_t*) override {
    return store::err::kDriverError;
  }
  int buildKeys() override { return 0; }
  int put(const void*, const std::string*) override { return store::err::kDriverError; }
  int remove() override { return store::err::kDriverError; }
  bool duplicateCheck(const void*, int) override { return false; }
  int empty() override { return store::err::kDriverError; }
  int pack() override { return store::err::kDriverError; }
  int hold(int) override { return 0; }
  int release() override { return 0; }
  int lock(int) override { return 0; }
  int unlock() override { return 0; }
  uint64_t records() override { return recs_.size(); }
  uint64_t countBefore(int key, const void*, store::Position pos) override {
    order(key);
    if (pos < 0 || static_cast<std::size_t>(pos) >= recs_.size()) return 0;
    return key == store::kPhysicalOrder ? static_cast<uint64_t>(pos) : rank_[static_cast<std::size_t>(pos)];
  }
  store::Position position() const override { return static_cast<store::Position>(last_); }
  int setBuffered(bool) override { return 0; }
  int flush() override { return 0; }

 private:
  const std::vector<std::size_t>& order(int key) {
    key_ = key;
    if (physical_.size() != recs_.size()) {
      physical_.resize(recs_.size());
      std::iota(physical_.begin(), physical_.end(), 0);
    }
    if (key != store::kPhysicalOrder && sorted_.size() != recs_.size()) {
      sorted_ = physical_;
      std::stable_sort(sorted_.begin(), sorted_.end(),
                       [&](std::size_t a, std::size_t b) { return recs_[a].id < recs_[b].id; });
      rank_.resize(sorted_.size());
      for (std::size_t r = 0; r < sorted_.size(); ++r) rank_[sorted_[r]] = r;
    }

    return current();
  }
  const std::vector<std::size_t>& current() const {
    return key_ == store::kPhysicalOrder ? physical_ : sorted_;
  }

  std::vector<FakeRec> recs_;
  std::vector<std::size_t> physical_, sorted_, rank_;  // rank_: place of a record in key order
  std::size_t cur_ = 0, last_ = 0;
  int key_ = 0;
  std::string name_ = "FAKE";
};

}  // namespace vn::test
