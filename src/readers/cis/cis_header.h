#pragma once
// The header blocks of CompuServe capture files.
//
// Forum messages of every capture format (TAPCIS 5.x and 6.x, AUTOSIG, the
// OzCIS and OzWin family, GoldenCompass) open with the same labelled block,
// read by position (positions are 1-based, as in the files):
//
//   #: 123 S3/Hardware (CIS:IBMPRO)      number, section, forum (Oz family)
//    12-Mar-95  14:22:05                 date and time (TAPCIS 5.x: no blank)
//   Sb: #120-Re: drivers                 subject, "#parent-" for replies
//   Fm: John Smith 12345,678             sender
//   To: Jane Doe 76543,210               receiver (forum: the addressee)
//   [OzWin II: "Par: 00000120" on line 6]
//   body from line 7
//
// - The message number runs from position 4 to the first blank (looked for
//   up to position 15); it must be numeric, not 0 and below 9,000,000.
// - The section runs from the blank after the number to the "(" of the
//   forum name (Oz family) or the end of the line; a leading three-character
//   mark such as "(X) " is skipped. Of its first 30 characters, the digits
//   from the second character up to the first "/" are the section number
//   (0 when the "/" stands at position 1 or 2), the text after the "/" the
//   section name; without a "/" the 30 characters are the name.
// - The Oz family names the forum in the last parentheses of line 1, with a
//   leading "CIS:" dropped; every other format files into the forum database
//   the import names.
// - Dates are "dd-Mmm-yy" (a one-digit day gets a "0" in front); TAPCIS 5.x
//   writes the month in capitals at the start of line 2, the others after one
//   blank. The time follows within five places, "h:mm", "hh:mm" or with
//   seconds.
// - "Sb: #120-Re: drivers": a "#" (or a digit directly) opens the number of
//   the message answered, ended by "-" or a blank within the digit count of
//   the message number plus six places. It is kept only when it is not
//   greater than the message number and not more than 30,000 below it; then
//   the subject is the rest, else the whole text (without a leading "#").
// - TAPCIS 5.x marks line ends with "@b" in some lines; they are dropped.
//
// Mail has three header forms:
// - OzCIS/OzWin: "Date:  12-Mar-95 14:22", then "From:  sender" (received)
//   or "MgTo:  receiver" (sent), then "Subj:  subject"; body from line 5
//   (received mail in OzWin II: line 6).
// - TAPCIS 5.x and GoldenCompass: the forum block; "/Outbox" in line 1 marks
//   sent mail, whose receiver is on line 5 ("To:"); received mail has its
//   sender on line 4 ("Fm:"). Body from line 7 (sent) or 6 (received).
// - TAPCIS 6.x and AUTOSIG: line 2 holds the date from position 5 and the
//   time from position 16; "Fm:" and "To:" are both given and the owner's
//   addresses decide the side. Body from line 7.
// Mail persons are split by the mail splitter ("INTERNET:" forms and
// CompuServe numbers); forum persons by the forum rule.
//
// The NavCIS Save format has a header of its own (see ParseNavCisHeader).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "readers/decode/header_date.h"
#include "readers/decode/header_fields.h"
#include "readers/reader_context.h"

namespace vn::readers::cis {

/// The formats of the family.
enum class CisFormat : uint8_t {
  Tapcis5,
  Tapcis6,
  Autosig,
  OzCis,
  OzWin1,
  OzWin2,
  GoldenCompass,
  NavCisSave
};

/// The format of a format name (trailing blanks ignored); none for other names.
std::optional<CisFormat> CisFormatByName(std::string_view name);

/// What a file holds, decided once per file by the kind test.
enum class FileKind : uint8_t { None = 0, Forum = 1, Mail = 2 };

/// One message's header as read from its first lines.
struct CisHeader {
  bool ok = false;             // false: the block does not fit, the message is skipped
  HeaderFields fields;         // subject, persons, date, time, mail type (Undecided: owner matching)
  uint32_t msgNumber = 0;      // forum: the forum's number
  uint32_t refNumber = 0;      // forum: number of the message answered
  std::string forum;           // forum name from the file; empty: the import's forum database
  uint32_t sectionNumber = 0;  // forum section
  std::string sectionName;
  std::size_t bodyLine = 0;  // 0-based line where the body begins
};

/// The first lines of a message, line 1 first (longer lines may be given
/// cut; no header field reaches past position 400).
using HeaderLines = std::span<const std::string_view>;

/// The forum block of the capture formats and GoldenCompass.
CisHeader ParseForumHeader(CisFormat format, HeaderLines lines);
/// The mail block of the capture formats and GoldenCompass. The owner takes
/// the side the header names for it (OzCIS family, TAPCIS 5.x,
/// GoldenCompass); TAPCIS 6.x and AUTOSIG leave the side to owner matching.
CisHeader ParseMailHeader(CisFormat format, HeaderLines lines, const OwnerIdentity& owner);
/// A NavCIS Save message of a forum or mail file.
CisHeader ParseNavCisHeader(FileKind kind, HeaderLines lines, const OwnerIdentity& owner);

/// The date and time of a forum header's line 2.
DateTime ParseForumDateLine(CisFormat format, std::string_view line);

/// Parent number and subject of an "Sb:" text (from position 5).
struct SubjectParent {
  uint32_t parent = 0;
  std::string_view subject;
};
SubjectParent SplitSubjectParent(std::string_view text, uint32_t msgNumber);

/// Section number and name of a section text.
void ParseSection(std::string_view text, uint32_t& number, std::string& name);

/// True when `line` starts a message of a file of this kind.
bool IsStartLine(CisFormat format, FileKind kind, std::string_view line);

/// The kind test, fed the lines of a file from its first line on until
/// decided() (or the end of the file).
class KindTest {
 public:
  /// `mailImport`: the import takes mail but not forum messages (for the
  /// formats whose files look alike either way).
  KindTest(CisFormat format, bool mailImport) : format_(format), mailImport_(mailImport) {}
  void feed(std::string_view line);
  bool decided() const { return done_; }
  FileKind result() const { return result_; }

 private:
  void decide(FileKind kind) {
    result_ = kind;
    done_ = true;
  }
  CisFormat format_;
  bool mailImport_;
  bool done_ = false;
  FileKind result_ = FileKind::None;
  int pending_ = 0;    // lines still to see before the candidate decides
  int candidate_ = 0;  // Oz: 1 "#:" line, 2 "Date:  " line; NavCIS: lines after "Subject:  "
};

}  // namespace vn::readers::cis
