#include "readers/mbox/news_spool_reader.h"

#include "base/text_util.h"
#include "readers/mbox/message_writer.h"

namespace vn::readers::mbox {

namespace {

constexpr long kNoLinesHeader = 1'000'000;  // body length of an article without a Lines: header
constexpr std::string_view kNulRun{"\0\0\0\0\0\0", 6};

// The body line count a header line sets, or -1 when it is no Lines:
// header with a number.
long LinesHeader(std::string_view line) {
  if (!StartsWithNoCase(line, "LINES:")) return -1;
  const std::string_view value = TrimLeft(Sub(line, 6));
  if (value.empty() || value[0] < '0' || value[0] > '9') return -1;
  return LeadingNumber(value);
}

}  // namespace

bool NewsSpoolReader::IsArticleStart(std::string_view s) {
  if (s.empty() || s[0] < 'A' || s[0] > 'Z') return false;
  const std::string_view five = s.substr(0, 5);
  if (five == "From:" || five == "Date:") return true;
  if (five != "Newsg" && five != "Subje" && five != "Messa") return false;
  return Sub(s, 5, 50).find(':') != std::string_view::npos;
}

bool NewsSpoolReader::begin(ReaderContext&, const std::string&) {
  return true;
}

bool NewsSpoolReader::nulRunHere() const {
  return scanner_.window().peek() == 0 && scanner_.window().ahead(6) == kNulRun;
}

bool NewsSpoolReader::readMessage(ReaderContext& context) {
  // Articles begin at a line start (or after the NUL bytes that pad them).
  while (!scanner_.atEnd() &&
         !((scanner_.atLineStart() || scanner_.window().previous() == 0) && articleStartHere()))
    scanner_.skip();
  if (scanner_.atEnd()) return false;
  messageOffset_ = offsetHere();
  ++messagesFound_;

  static const scan::StopSet kNul = scan::StopSet().add(static_cast<unsigned char>(0));
  lines_.clear();
  long bodyLimit = kNoLinesHeader;
  bool inBody = false;
  long bodyLines = 0;
  std::size_t lineStart = 0;  // first entry of the current physical line
  while (!scanner_.atEnd() && !nulRunHere()) {
    if (inBody && scanner_.atLineStart() && bodyLines >= bodyLimit &&
        (bodyLines > bodyLimit || articleStartHere()))
      break;
    if (scanner_.step(lines_, kNul) != scan::Step::LineEnd) continue;
    if (inBody) {
      ++bodyLines;
    } else if (lineStart >= lines_.size()) {
      // a header beyond the entries kept: its lines are not looked at
    } else if (lines_.text(lineStart).empty() && lines_.size() == lineStart + 1) {
      inBody = true;
    } else if (const long n = LinesHeader(lines_.text(lineStart)); n >= 0) {
      bodyLimit = n;
    }
    lineStart = lines_.size();
  }
  scanner_.finishLine(lines_);

  HeaderServices services = Services(context);
  const HeaderResult h = ParseInternetHeader(lines_, 0, true, services);
  WriteNewsgroup(context, h.fields, MessageBody{lines_, h.firstBodyLine, h.bodyKind, messageOffset_});
  return !scanner_.atEnd();
}

}  // namespace vn::readers::mbox
