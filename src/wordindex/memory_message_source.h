#pragma once
// Messages held in memory, in the order they were added: a MessageSource for
// the tests and the benchmark.

#include <map>
#include <unordered_map>

#include "wordindex/message_source.h"

namespace vn::wordindex {

class MemoryMessageSource : public MessageSource {
 public:
  explicit MemoryMessageSource(DatabaseKind kind) : kind_(kind) {}

  /// Adds a message after the others; its position is assigned here.
  void add(SourceMessage msg);
  /// Removes the message (as a purge would).
  void remove(uint32_t message);

  DatabaseKind kind() const override { return kind_; }
  uint64_t textRecords() override { return byPosition_.size(); }
  bool positionExists(uint32_t position) override { return byPosition_.count(position) != 0; }
  uint64_t recordsAfter(uint32_t position) override;
  bool findText(uint32_t message, uint32_t* position) override;
  int startAfter(uint32_t position) override;
  int next(SourceMessage* msg) override;
  int newestFirst(int64_t* pos, std::size_t max, std::vector<uint32_t>* out, bool* done) override;
  int read(uint32_t message, SourceMessage* msg) override;

 private:
  DatabaseKind kind_;
  uint32_t nextPosition_ = 1;
  std::map<uint32_t, SourceMessage> byPosition_;
  std::unordered_map<uint32_t, uint32_t> positionOf_;
  std::map<uint32_t, SourceMessage>::iterator walk_;
};

}  // namespace vn::wordindex
