#pragma once
// The word-index options (WSVars numbers 44 and 49 to 56, Control record 10).
// The indexer and the search take them from their caller.

#include <cstdint>
#include <string>

#include "wordindex/message_source.h"

namespace vn::wordindex {

struct WordIndexOptions {
  std::string directory;        // 44: directory of the word-index files
  bool indexNumbers = true;     // 49
  int32_t matchLimit = 10000;   // 50: match limit of a search block
  bool forumFooters = false;    // 51: Forum databases index message footers
  bool newsFooters = false;     // 52: Newsgroup databases index message footers
  bool forumAutoIgnore = true;  // 53: move frequent words to the ignore list
  bool newsAutoIgnore = true;   // 54
  bool mailAutoIgnore = true;   // 55

  /// Whether texts of `kind` keep their footer when indexed.
  bool keepsFooter(DatabaseKind kind) const {
    return kind == DatabaseKind::Forum ? forumFooters : kind == DatabaseKind::Newsgroup ? newsFooters : true;
  }
  bool autoIgnore(DatabaseKind kind) const {
    return kind == DatabaseKind::Forum       ? forumAutoIgnore
           : kind == DatabaseKind::Newsgroup ? newsAutoIgnore
                                             : mailAutoIgnore;
  }
};

}  // namespace vn::wordindex
