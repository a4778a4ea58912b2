#pragma once
// The acceptance rules of the mbox-family readers and the writing of one
// accepted message to the temporary import file.
//
// Each Write function decides whether the message is taken, fills the
// temporary import record, assembles the body from `lines` (from
// `firstBody` to the end of the list) and appends both; a message that is
// not taken is counted as skipped and leaves no record. They return true
// when the message was written.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "readers/decode/header_fields.h"
#include "readers/decode/message_lines.h"
#include "readers/reader_context.h"

namespace vn::readers::mbox {

/// The body of a message: the line list, where it begins and what it is.
struct MessageBody {
  const MessageLines& lines;
  std::size_t firstBody = 0;
  BodyKind kind = BodyKind::Plain;
  uint64_t offset = 0;  // byte offset of the message in its file (for the malformed-message log)
};

/// A mail: taken when the message filter is not 2 (and, with
/// `needMailOption`, the import takes mail). The target is the Mail database
/// named by the owner; the message gets one fresh number as its own and its
/// reference number. A mail whose sender and receiver sides were split
/// without the owner (the news address rule) is matched against the owner's
/// addresses here, so it lands in the in-box or out-box.
bool WriteMail(ReaderContext& context, HeaderFields fields, const MessageBody& body, bool needMailOption);

/// A newsgroup message: taken when the import takes newsgroup messages, the
/// message names a newsgroup that resolves to an included newsgroup target,
/// and the message filter is not 2. A message without a newsgroup is
/// counted as malformed ("no Newsgroups header"). A message without a Message-ID gets a
/// fresh number so that it keeps a key of its own.
bool WriteNewsgroup(ReaderContext& context, const HeaderFields& fields, const MessageBody& body);

/// What a forum message carries beside its header fields.
struct ForumMessage {
  std::string_view forum;  // forum name (upper case)
  uint32_t sectionNumber = 0;
  std::string_view sectionName;
  uint32_t msgNumber = 0;  // the forum's number of the message
  uint32_t refNumber = 0;  // number of the message answered, 0 none
};

/// A forum message: taken when the import takes forum messages, the message
/// number is not 0, the forum resolves to an included forum target, the
/// filter is not 2 and (unless re-import is allowed) the message is not in
/// the imported-message register.
bool WriteForum(ReaderContext& context, const HeaderFields& fields, const ForumMessage& forum,
                const MessageBody& body);

}  // namespace vn::readers::mbox
