#pragma once
// The reader of CompuServe capture files: the text files in which DOS and
// Windows offline readers kept the forum messages and mail they fetched.
// One reader serves the whole family, by format:
//
//   "TAPCIS 5.x", "TAPCIS 6.x", "AUTOSIG"   every message starts at a "#:" line
//   "OzCIS", "OzWin I", "OzWin II"          forum messages at "#:", mail at "Date:  "
//   "GoldenCompass"                         "#:" lines, with "@b"/"@l" line markup
//   "NavCIS Save format"                    every message starts at "Subject:  "
//
// A file holds either forum messages or mail, never both; the kind test
// decides which from the first message start (see KindTest):
//  - Oz family: a "#:" line whose second following line begins "Sb:" is a
//    forum file; a "Date:  " line followed by "From:" or "MgTo:" a mail file;
//  - TAPCIS, AUTOSIG and GoldenCompass files look alike either way: a file
//    with a "#:" line is read as mail when the import takes mail but not
//    forum messages, else as forum messages;
//  - NavCIS: "Subject:  ", "   From:  ", "     To:  " and then "  Forum:  "
//    (forum) or "   Date:  " (mail).
// A file of neither kind is reported ("Not a Forum message or mail file!")
// and skipped. A message runs from its start line to the line before the
// next one; text before the first start line belongs to no message. The
// header block of each message is read by position (cis_header.h); the body
// follows it, leading blank lines dropped. A mail whose body opens with
// Internet header lines (a message forwarded through the Internet gateway)
// has that header block read for its MIME structure, and its text part kept.
//
// Lines are kept whole however long: a line is stored as 400-character
// entries chained by their continued flag, so nothing of the text is cut
// before the archive's 64,000-byte limit on a message text. A message is
// held in memory up to 16 times that limit (kMaxMessageBytes, room for a
// text part behind a large attachment) or kMaxMessageEntries entries,
// whichever comes first; the rest of an overlong message is read past.
//
// Work per call: the capture formats and NavCIS read about 2,500 lines and
// then up to the next message start, which opens the next call's message;
// GoldenCompass handles the import's quantum of forum messages, or three
// mails, per call.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "readers/cis/capture_lines.h"
#include "readers/cis/cis_header.h"
#include "readers/decode/message_lines.h"
#include "readers/reader_step.h"

namespace vn::readers::cis {

/// The format names of the family, as the format table spells them.
inline constexpr std::string_view kCisFormats[] = {"TAPCIS 5.x",    "TAPCIS 6.x",        "AUTOSIG",
                                                   "OzCIS",         "OzWin I",           "OzWin II",
                                                   "GoldenCompass", "NavCIS Save format"};

/// A new reader for the format, or null when it is not one of kCisFormats.
std::unique_ptr<ReaderStep> MakeCisReader(std::string_view formatName);

class CisReader : public ReaderStep {
 public:
  static constexpr std::size_t kLinesPerStep = 2'500;
  static constexpr uint32_t kMailsPerStepGoldenCompass = 3;
  static constexpr std::size_t kMaxMessageBytes = 16 * 64'000;  // text and line ends held per message
  static constexpr std::size_t kMaxMessageEntries = 100'000;

  explicit CisReader(CisFormat format) : format_(format) {}
  bool step(ReaderContext& context, uint8_t& phase, const std::string& path, uint64_t& progress) override;

 private:
  bool start(ReaderContext& context, const std::string& path);
  bool isStart(std::string_view line) const;
  void beginMessage();
  void addPiece(std::string_view piece, bool lineStart, bool continued);
  void handleMessage(ReaderContext& context);
  void finish();

  CisFormat format_;
  FileKind kind_ = FileKind::None;
  CaptureLineSource source_;
  MessageLines lines_;            // the current message, 400-character entries
  std::vector<uint32_t> starts_;  // entry index of each physical line's first entry
  std::size_t heldBytes_ = 0;     // characters and line ends in lines_
  bool inMessage_ = false;        // a start line has been met: lines_ holds a message
  bool midLine_ = false;          // the last piece read was continued
};

}  // namespace vn::readers::cis
