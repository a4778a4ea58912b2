/*
 * Keeps messages in a map ordered by positions assigned from 1 upward, with positionOf_ leading
 * from a message number to its position. A walk is an iterator into that map, placed by startAfter
 * and advanced by next.
 */
#include "wordindex/memory_message_source.h"

#include "store/engine/engine.h"

namespace vn::wordindex {

void MemoryMessageSource::add(SourceMessage msg) {
  msg.position = nextPosition_++;
  positionOf_[msg.number] = msg.position;
  byPosition_.emplace(msg.position, std::move(msg));
  // Any walk in progress ends here: next reports kNotAvailable until startAfter is called again.
  walk_ = byPosition_.end();
}

void MemoryMessageSource::remove(uint32_t message) {
  auto it = positionOf_.find(message);
  if (it == positionOf_.end()) return;
  byPosition_.erase(it->second);
  positionOf_.erase(it);
  walk_ = byPosition_.end();
}

uint64_t MemoryMessageSource::recordsAfter(uint32_t position) {
  uint64_t n = 0;
  for (auto it = byPosition_.upper_bound(position); it != byPosition_.end(); ++it) ++n;
  return n;
}

bool MemoryMessageSource::findText(uint32_t message, uint32_t* position) {
  auto it = positionOf_.find(message);
  if (it == positionOf_.end()) return false;
  *position = it->second;
  return true;
}

int MemoryMessageSource::startAfter(uint32_t position) {
  if (position != 0 && !positionExists(position)) return store::err::kRecordNotFound;
  // No message has position 0, so upper_bound(0) starts at the first message.
  walk_ = byPosition_.upper_bound(position);
  return 0;
}

int MemoryMessageSource::next(SourceMessage* msg) {
  if (walk_ == byPosition_.end()) return store::err::kNotAvailable;
  *msg = walk_->second;
  ++walk_;
  return 0;
}

int MemoryMessageSource::newestFirst(int64_t* pos, std::size_t max, std::vector<uint32_t>* out, bool* done) {
  out->clear();
  // *pos is the position of the last message handed out (0: none yet).
  auto it = *pos == 0 ? byPosition_.end() : byPosition_.lower_bound(static_cast<uint32_t>(*pos));
  while (it != byPosition_.begin() && out->size() < max) {
    --it;
    out->push_back(it->second.number);
    *pos = it->first;
  }
  *done = it == byPosition_.begin();
  return 0;
}

int MemoryMessageSource::read(uint32_t message, SourceMessage* msg) {
  auto it = positionOf_.find(message);
  if (it == positionOf_.end()) return store::err::kRecordNotFound;
  *msg = byPosition_.at(it->second);
  return 0;
}

}  // namespace vn::wordindex
