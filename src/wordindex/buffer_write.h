#pragma once
// Writing the buffers of an indexing run, in steps: the pair list is
// appended to the master index without key maintenance (batch size x 1,000
// pairs a step, flushed every 2,000), the master-index keys are rebuilt
// once, then the cached words whose count changed are written (batch size x
// 250 a step, flushed every 1,000): existing words get their new count, new
// words are added.
//
// Any write error rolls back: the records appended to the master index are
// removed from its physical end, the counts of existing words already
// written are set back to what they were, and the new words already added
// are removed, newest first. A failed rollback leaves the data set corrupt;
// the caller then clears its saved position so that the next run is full.

#include <cstdint>
#include <vector>

#include "base/user_channel.h"
#include "wordindex/index_buffers.h"
#include "wordindex/index_files.h"

namespace vn::wordindex {

class BufferWrite {
 public:
  enum class Status { Working, Done, RolledBack, Corrupt };

  /// `lastMessage` is the message number named in error messages.
  BufferWrite(WordIndexFiles& files, IndexBuffers& buffers, int batchSize, UserChannel& user,
              uint32_t lastMessage);

  /// One step of the write.
  Status step();

 private:
  enum class Phase { Pairs, PairKeys, Words };
  Status fail(const char* fileName, bool wordsToo);

  WordIndexFiles& files_;
  IndexBuffers& buf_;
  UserChannel& user_;
  std::size_t pairsPerStep_;
  std::size_t wordsPerStep_;
  uint32_t lastMessage_;
  Phase phase_ = Phase::Pairs;
  std::size_t next_ = 0;   // next pair or dirty word to write
  uint64_t appended_ = 0;  // pairs appended by this write
  std::vector<IndexPair> chunk_;  // the pairs of one bulk append, reused
};

}  // namespace vn::wordindex
