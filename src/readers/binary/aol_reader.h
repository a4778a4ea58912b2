#pragma once
// The reader of AOL and CompuServe 2000 personal filing cabinets (import
// formats "AOL" and "CompuServe 2000").
//
// The format. All numbers are little-endian. The file begins with the eight
// bytes "AOLVM100"; the 32-bit value at offset 16 must be smaller than the
// file size, or the file is not a filing cabinet. The stored mails are
// records found anywhere after that. A record starts with "RS", two zero
// bytes, a 32-bit value A, "AOLH" and a 32-bit value B; a record with
// A = 117, or with B greater than A, is no mail. Then come fields: a 16-bit
// tag, an 8-bit type and a value of one byte (type 1), 16 bits (types 2
// and 3) or 32 bits (any other type); a text field gives the text's length as
// its value and the text follows. The first field is tag 1, type 2, value 0.
// The fields run up to the first body block:
//
//   tag 2       number of body blocks after the fields
//   tag 5       date as text ("03/12/99 10:20:30"), up to 50 characters
//   tag 6, 7    sender, receiver (up to 100); tags 11 and 17 give the
//               receiver when tag 7 gave none
//   tag 10      subject (up to 100)
//   tag 15, 16  a number and a text without further use
//   tag 24      date and time as seconds since 1 January 1980
//   tags 1, 3, 4, 8, 9, 12 to 14 and 18 to 23 are skipped; any other tag
//   abandons the record.
//
// A body block is "AOLF", "AOLH", a 32-bit value, a field with tag 12
// (type 2) giving the block kind and a field with tag 13 (type 7) giving the
// length of the data that follows. Kind 0 is plain text; 256 is a piece of a
// zlib stream (a new stream begins with the bytes 78 9C); 257 and 260 open and
// close a section whose plain text is ignored; 258 holds the fields of an
// embedded (forwarded) message header; kinds 1, 3, 4, 5, 261, 270, 272, 273,
// 275, 276 and 281 are skipped; any other kind ends the body.
//
// What the reader makes of a record. The line list gets four header lines
// built from the fields ("Date:", "From:", "To:", "Subject:"), a blank line
// and the body. The date is the tag-24 time when it lies in 1995 to 2008 and
// not after today, else the tag-5 text (day and month told apart by a number
// above 12, else in the compact date order of the settings). The body text is
// cut into lines at CR LF, byte 127 and "<BR>", with quoted-printable escapes
// and "&nbsp;" decoded; the body assembly then treats it as an HTML fragment
// and decodes the other entities. "&lt;" and "&gt;" are left to that step:
// turned into "<" and ">" before it, a quoted "<3>" would be taken for a tag
// and lost. Each text buffer (plain text, compressed
// data, decompressed text) holds at most 64,000 bytes; a block that would
// overflow its buffer is replaced by "Too long text (more than 64 kB)", and a
// stream that does not inflate gives one of the warning texts in its place;
// the mail is imported either way.
//
// Damaged files. Every field, length and block is read against the file
// size; a record that runs out of the file or meets an unknown tag is
// abandoned (counted as skipped) and the scan goes on at the next record
// marker. The file is scanned forwards through a bounded buffer, so memory
// stays the same whatever the file size.

#include <cstdint>
#include <string>

#include "readers/binary/binary_reader.h"
#include "readers/decode/message_lines.h"

namespace vn::readers::binary {

/// Cuts AOL body text into line-list entries (the rules above). Each ended
/// line keeps a CR LF at its end, so that the joined body keeps its line
/// breaks; a line that reaches 400 characters continues in the next entry.
void CutAolLines(std::string_view text, MessageLines& out);

/// The date serial of a tag-5 date text, 0 when it cannot be read.
/// `order` is setting 66 (1 month-day-year, 5 day-month-year, 9
/// year-month-day).
int32_t AolTextDate(std::string_view text, uint8_t order);

class AolReader : public BinaryReader {
 public:
  static constexpr std::size_t kBuffer = 64'000;
  static constexpr uint64_t kScanSlice = 256 * 1024;

 protected:
  bool begin(ReaderContext& context) override;
  bool next(ReaderContext& context) override;

 private:
  /// Reads the record at `at`. False when it is no mail (and nothing is
  /// counted); a mail abandoned part way is counted as skipped.
  bool readRecord(ReaderContext& context, uint64_t at);
  void flushText();
  void flushCompressed();

  std::string text_, compressed_, inflated_;
  MessageLines lines_;
};

}  // namespace vn::readers::binary
