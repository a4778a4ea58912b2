#pragma once
// The full header walk of Internet-style messages (news spools, newsreader
// stores, generic mail files): sender, receiver, subject, date, newsgroup and
// the two identifiers that build the thread tree.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "readers/decode/header_fields.h"
#include "readers/decode/message_lines.h"
#include "readers/reader_context.h"

namespace vn::readers {

/// What the header walk needs from the running import.
struct HeaderServices {
  std::string_view formatName;  // name of the import format ("Agent News", …)
  const OwnerIdentity& owner;   // owner of the Mail database
  const TargetLookup& targets;  // for the newsgroup choice
  IdentifierCounter& counter;   // numbers for TempID rows
  TempIdWriter& tempIds;        // where the identifier strings go
};

/// Result of the header walk.
struct HeaderResult {
  MessageKind kind = MessageKind::Mail;
  std::size_t firstBodyLine = 0;  // index of the first body line (size() when none)
  long lineCount = 0;             // from a Lines: header, 0 when absent
  BodyKind bodyKind = BodyKind::Plain;
  HeaderFields fields;
};

/// Walks the header lines of one message from `first` on. In news mode every
/// message is a newsgroup message. Each Message-ID and the identifier a
/// message answers (the last one of its References or In-Reply-To line)
/// become TempID rows with fresh numbers. A multipart body gets its text part
/// selected (the other lines are marked removed).
HeaderResult ParseInternetHeader(MessageLines& lines, std::size_t first, bool newsMode,
                                 HeaderServices& services);

/// True for the formats whose addresses are split the news way.
bool UsesNewsAddresses(std::string_view formatName);

}  // namespace vn::readers
