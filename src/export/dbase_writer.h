#pragma once
// The dBase III export: a table (.DBF) with one record per message and a
// memo file (.DBT) beside it that holds the texts.
//
// Table layout (dBase III with memo, version byte 0x83): a 32-byte header
// (version, date of the last update as year-1900/month/day, record count
// and header and record lengths, little endian; the code-page byte at 29
// says Windows ANSI, or DOS 437 when the texts are converted), one 32-byte
// descriptor per field (name, type, length), the byte 0x0D, the records
// (a blank deletion flag, then the fields: C left-aligned and blank padded,
// N right-aligned, M the memo's first block as 10 right-aligned digits or
// blanks) and the end-of-file byte 0x1A. Fields of a message:
//
//   NUMBER N10  message or mail number    SECTION  N10  section number
//   REFNUMBER N10 message answered, 0     SUBJECT  C100
//   FROMNAME C40, FROMADDR C60            TONAME C40, TOADDR C60
//   MSGDATE C10 "1999-01-05"              MSGTIME C5 "08:05"
//   OUTBOX L1 T for mail sent by the owner   MSGTEXT M10
//
// Memo file: 512-byte blocks; block 0 holds the next free block number
// (little endian 32 bits); a text starts at a block boundary and ends with
// two 0x1A bytes (a 0x1A inside a text would end it early and is written as
// a blank). Texts are converted when "Convert ANSI to ASCII" is on.
//
// Appending to a table checks that it has this layout and reads the numbers
// of the messages it holds: a message already in the file is not written
// again. New records go after the records the table holds (a count in its
// header beyond the file's end is not believed), new texts after the end of
// the memo file. The record count in the header is updated only after the records
// and memo blocks are written, so a run that dies leaves a table that
// shows the messages it had.

#include <cstdint>
#include <memory>
#include <string>

#include "export/message_writer.h"

namespace vn::exporting {

/// The memo file of a table: its name with the extension replaced by
/// ".DBT" (".dbt" when the table's extension is lower case).
std::string memoPathOf(const std::string& table);

std::unique_ptr<MessageWriter> makeDBaseWriter(const ExportTarget& target, const TextOptions& options,
                                               OutputFiles& files);

}  // namespace vn::exporting
