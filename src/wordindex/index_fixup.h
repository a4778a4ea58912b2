#pragma once
// WSIndexFixup: decides whether a database needs full, partial or no
// indexing, and corrects the saved position and count on the way. When the
// saved position cannot be trusted (gone, or counting less than half of the
// texts, or a recount is asked for) the master index is read backwards from
// its physical end; the first message that still has a text gives the new
// position. The caller writes position and count back to the catalogue.

#include <cstdint>

#include "wordindex/index_files.h"
#include "wordindex/message_source.h"

namespace vn::wordindex {

/// Recommendation codes.
enum IndexAdvice : int {
  kPartialIndexing = 0,
  kFullIndexing = 1,
  kPartialForRemoval = 2,  // words are waiting for removal
  kNoIndexing = 99,
};

/// `position` and `count` are FOR:LASTMSGID and FOR:RECSLASTTIME, updated in
/// place.
int indexFixup(WordIndexFiles& files, MessageSource& source, uint32_t* position, uint32_t* count,
               bool recount);

/// "Partial indexing recommended!", "Full indexing needed!" or "No indexing
/// needed!" (shown under "Recommended Action").
const char* adviceText(int advice);

}  // namespace vn::wordindex
