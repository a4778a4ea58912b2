#pragma once
// Subject, address and newsgroup rules of Internet message headers.

#include <string>
#include <string_view>

#include "readers/decode/cis_address.h"
#include "readers/decode/header_fields.h"
#include "readers/reader_context.h"

namespace vn::readers {

/// Removes one leading "Re:" (any case) and surrounding blanks; a subject
/// with two reply prefixes keeps the second.
std::string StripReplyPrefix(std::string_view subject);

/// The address splitter of news articles: "Name <addr>", "addr (Name)",
/// "Name addr" or a bare value. The address comes back in lower case.
AddressName SplitNewsAddress(std::string_view value);

/// The address splitter of mail: the Internet forms, "INTERNET:" forms and,
/// without an at sign, the CompuServe forms. Address as written.
AddressName SplitMailAddressPair(std::string_view value);

/// Splits `value` and stores it on `side` of `fields`. For kind Mail the owner
/// decides the mail type (the sender side must be handled first): a received
/// mail gets the owner as receiver, a sent mail the owner as sender.
void SplitMailAddress(std::string_view value, Side side, MessageKind kind, const OwnerIdentity& owner,
                      HeaderFields& fields);

/// Stores a news-split value on `side` of `fields` (address in lower case).
void StoreNewsAddress(std::string_view value, Side side, HeaderFields& fields);

/// True for a newsgroup name: letters, digits and ".+-_&", no blank, not
/// beginning or ending with a dot, at most 100 characters.
bool IsNewsgroupName(std::string_view name);

/// One newsgroup of a Newsgroups: value: the first group the import already
/// knows as a target, else the first group. Entries that are no newsgroup
/// name (text fragments of a file that is no article) are passed over; empty
/// when there is none.
std::string PickNewsgroup(std::string_view value, const TargetLookup& targets);

/// True when the line begins with "Sender:", "Received:", "Message-ID:",
/// "From:", "Date:", "Subject:" or "To:" (any case).
bool IsHeaderKeywordLine(std::string_view line);

}  // namespace vn::readers
