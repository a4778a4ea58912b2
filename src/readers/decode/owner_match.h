#pragma once
// Owner matching: whether the owner of a Mail database sent or received a
// mail. Addresses are compared in lower case, exactly, against the owner's
// main address and the ten alternative addresses. An empty address matches
// nothing (alternatives not filled in are blank, and a mail without a sender
// is received mail, never the owner's own).

#include <cstdint>
#include <string_view>

#include "readers/decode/header_fields.h"
#include "readers/reader_context.h"

namespace vn::readers {

struct MatchOwner {
  /// The owner identity of a Mail database, addresses in lower case; blank
  /// when its catalogue entry cannot be read.
  static OwnerIdentity load(OwnerSource& source, uint32_t databaseId);
  /// Decides the mail type from the sender address S: Received when S is none
  /// of the owner's addresses (R becomes the owner's main address, S lower
  /// case), Sent when it is one (S becomes the main address, R lower case).
  static MailType decide(const OwnerIdentity& owner, FixedString<60>& sender, FixedString<60>& receiver);
  /// True when the address (any case) is none of the owner's addresses.
  static bool test(const OwnerIdentity& owner, std::string_view address);
};

}  // namespace vn::readers
