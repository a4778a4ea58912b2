#include "readers/mbox/header_start_reader.h"

#include "readers/decode/mail_header_scan.h"
#include "readers/decode/mime_header.h"
#include "base/text_util.h"
#include "readers/mbox/header_block.h"
#include "readers/mbox/message_writer.h"

namespace vn::readers::mbox {

namespace {

constexpr std::size_t kClassifyReach = 50;
constexpr std::size_t kHeaderTestReach = 60;
// First letters of the lines ClassifyHeaderLine knows.
constexpr std::string_view kClassLetters = "ACDFILMNOPRSTUXacdfilmnoprstux";

bool CanStartClass(int c) {
  return c > 0 && kClassLetters.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

bool HeaderStartReader::begin(ReaderContext& context, const std::string&) {
  becky_ = FormatName(context) == "Becky Mail";
  started_ = false;
  return true;
}

bool HeaderStartReader::startHere() const {
  const scan::ScanWindow& w = scanner_.window();
  if (!CanStartClass(w.peek()) || !scanner_.atLineStart()) return false;
  const std::string_view s = w.ahead(kClassifyReach);
  // Every class but the mailbox separator lines needs a colon.
  if (s.find(':') == std::string_view::npos && !StartsWithNoCase(s, "FROM ")) return false;
  return ClassifyHeaderLine(s) != HeaderLineClass::Body;
}

bool HeaderStartReader::readMessage(ReaderContext& context) {
  static const scan::StopSet kNoStops;
  if (!started_) {
    while (!scanner_.atEnd() && !startHere()) scanner_.skip();
    started_ = true;
  }
  if (scanner_.atEnd()) return false;
  messageOffset_ = offsetHere();
  ++messagesFound_;

  // The header: from the start to the first empty line (or, but in Becky
  // files, to the first line that is not a header line).
  lines_.clear();
  scanner_.dropLine();
  std::size_t headerLines = 0;
  bool freshLine = scanner_.step(lines_, kNoStops) == scan::Step::LineEnd;
  while (!scanner_.atEnd()) {
    if (freshLine) {
      if (scan::EmptyLineAhead(scanner_.window())) break;
      ++headerLines;
      if (!becky_ &&
          !IsHeaderBlockLine(scan::RawLineAhead(scanner_.window(), kHeaderTestReach), headerLines > 0)) {
        scan::AppendEntry(lines_, {}, false);  // marks the end of the header for the header scan
        break;
      }
    }
    freshLine = scanner_.step(lines_, kNoStops) == scan::Step::LineEnd;
  }
  // The body, up to the next start; none inside the parts of a multipart
  // body, up to its closing delimiter.
  const std::string boundary = MultipartBoundary(lines_, 0);
  bool inParts = !boundary.empty();
  while (!scanner_.atEnd() && (inParts || !startHere())) {
    if (scanner_.step(lines_, kNoStops) == scan::Step::LineEnd && inParts && EndsParts(lines_, boundary))
      inParts = false;
  }
  scanner_.finishLine(lines_);
  handleMessage(context);
  return !scanner_.atEnd();
}

void HeaderStartReader::handleMessage(ReaderContext& context) {
  MailHeaderResult h = ScanMailHeader(lines_, 0, FormatName(context), context.owner());
  if (!h.accepted) {
    context.countSkipped();
    return;
  }
  WriteMail(context, h.fields, MessageBody{lines_, h.firstBodyLine, h.bodyKind}, false);
}

}  // namespace vn::readers::mbox
