/*
 * Picks the indexing recommendation for a database and corrects its saved position and count in
 * place. The saved position is kept when it still exists, its count covers at least half of the
 * texts and no recount is asked for. Otherwise the pairs are read backwards in chunks of 2000, and
 * the first message that still has a text becomes the new position. atSavedPosition then chooses
 * between partial, partial-for-removal and none.
 */
#include "wordindex/index_fixup.h"

#include <vector>

namespace vn::wordindex {

namespace {

// Unindexed records after the position come before purges that are waiting, so both together give
// kPartialIndexing.
int atSavedPosition(WordIndexFiles& files, MessageSource& source, uint32_t position) {
  if (source.recordsAfter(position) > 0) return kPartialIndexing;
  return files.purgeRecords() > 0 ? kPartialForRemoval : kNoIndexing;
}

}  // namespace

int indexFixup(WordIndexFiles& files, MessageSource& source, uint32_t* position, uint32_t* count,
               bool recount) {
  const uint64_t texts = source.textRecords();
  if (texts == 0) {
    *position = *count = 0;
    return kNoIndexing;
  }
  if (files.pairRecords() == 0) {
    *position = *count = 0;
    return kFullIndexing;
  }
  // Example: with 1000 texts and a count of 499, 998 < 1000, so the position is rebuilt by the
  // backward walk.
  if (*position != 0 && source.positionExists(*position) && uint64_t{*count} * 2 >= texts && !recount)
    return atSavedPosition(files, source, *position);

  WalkPosition walk = 0;
  bool done = false;
  std::vector<IndexPair> chunk;
  uint32_t lastTried = 0;
  while (!done) {
    if (files.readPairsBackward(&walk, 2000, &chunk, &done) != 0) break;
    for (const auto& p : chunk) {
      if (p.message == lastTried) continue;
      lastTried = p.message;
      uint32_t found = 0;
      if (source.findText(p.message, &found)) {
        *position = found;
        *count = static_cast<uint32_t>(texts - source.recordsAfter(found));
        return atSavedPosition(files, source, found);
      }
    }
  }
  *position = *count = 0;
  return kFullIndexing;
}

const char* adviceText(int advice) {
  switch (advice) {
    case kPartialIndexing:
    case kPartialForRemoval:
      return "Partial indexing recommended!";
    case kFullIndexing:
      return "Full indexing needed!";
    default:
      return "No indexing needed!";
  }
}

}  // namespace vn::wordindex
