#pragma once
// Which part of a message text the indexer reads.
//
// Forum and newsgroup texts lose their footer: a last line that begins with a
// word starting "REPL" (a reply prompt), then the last paragraph when the text
// has more than one. Mail texts lose their Internet header: when one of the
// first 31 lines begins with "Content-Type:", "Message-ID:" or "X-Mailer:",
// indexing starts after the first empty line from there; a multipart body
// keeps only its first text/plain part, and a uuencoded body stops at its
// "begin" line.

#include <string_view>

#include "wordindex/char_tables.h"

namespace vn::wordindex {

/// The text of a forum or newsgroup message without its footer.
std::string_view withoutFooter(const CharTables& tables, std::string_view text);

/// The part of a mail text to index (empty when nothing of it qualifies).
std::string_view mailBodyForIndexing(std::string_view text);

}  // namespace vn::wordindex
