#pragma once
// One message as an Internet message (RFC 5322) for the mbox and .eml
// exports: From, To, Subject, Date, Message-ID, References and Newsgroups
// headers, a plain-text body in UTF-8 sent as 8bit. Header texts that are
// not plain ASCII become encoded words (RFC 2047), so any reader gets the
// names and subjects back as they were.
//
// Times in the archive carry no zone (they were kept as written), so the
// Date header says "-0000": local time of an unknown zone.

#include <string>
#include <string_view>

#include "export/export_message.h"

namespace vn::exporting {

/// The header block and body of `m`, lines ended by `eol`. The body's lines
/// are those of the message text; with `mboxrdQuote` every body line that
/// starts with any number of ">" and then "From " gets one more ">".
std::string internetMessage(const ExportMessage& m, std::string_view eol, bool mboxrdQuote);

/// The mbox separator line of `m` (without its line end):
/// "From " sender address " " asctime date.
std::string mboxFromLine(const ExportMessage& m);

/// The RFC 5322 date of a date and time serial: "Sun, 13 Dec 2026 08:05:00 -0000".
std::string rfcDate(int32_t date, int32_t time);

/// `text` (Windows-1252) as header text: unchanged when it is printable
/// ASCII, else one or more RFC 2047 encoded words in UTF-8.
std::string headerText(std::string_view text);

}  // namespace vn::exporting
