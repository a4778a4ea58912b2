#pragma once
// The table of contents Eudora keeps beside each mailbox ("In.mbx" and
// "In.toc"): a 104-byte header, then one 218-byte entry per message whose
// first four bytes are the message's byte offset in the mailbox (little
// endian).

#include <cstdint>
#include <string>
#include <vector>

namespace vn::readers::mbox {

/// The table-of-contents file of a mailbox: its name with the extension
/// replaced by "toc" (the case of an existing file is found; without an
/// extension ".toc" is appended). Empty when there is none.
std::string EudoraTocPath(const std::string& mailboxPath);

/// The 1-based message start positions the table lists, sorted; empty when
/// the file is missing or holds no entries. Reading stops 10 bytes before
/// the end of the file.
std::vector<uint64_t> ReadEudoraToc(const std::string& tocPath);

}  // namespace vn::readers::mbox
