#include "readers/mbox/mail_reader.h"

#include <array>
#include <utility>

#include "readers/decode/mail_header_scan.h"
#include "readers/mbox/header_block.h"
#include "readers/mbox/message_writer.h"
#include "readers/scan/line_scanner.h"

namespace vn::readers::mbox {

namespace {

constexpr std::string_view kNetscapeMarker = "From - ";
constexpr std::string_view kStoreMarker{"\x7F\x00\x7F", 3};
constexpr std::array<std::string_view, 4> kHeaderKeywords{"From:", "Date:", "To:", "Subject:"};

}  // namespace

bool MailReader::begin(ReaderContext& context, const std::string&) {
  netscape_ = FormatName(context) == "Netscape Mail";
  marker_ = netscape_ ? kNetscapeMarker : kStoreMarker;
  return true;
}

bool MailReader::markerHere() const {
  const scan::ScanWindow& w = scanner_.window();
  if (!netscape_) return w.ahead(marker_.size()) == marker_;
  return w.peek() == 'F' && scanner_.atLineStart() && IsNetscapeFromLine(scan::RawLineAhead(w, 200));
}

void MailReader::dropBeforeHeader() {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::string_view line = lines_.text(i);
    std::size_t at = std::string_view::npos;
    for (const std::string_view k : kHeaderKeywords) at = std::min(at, line.find(k));
    if (at == std::string_view::npos) continue;
    // Entry i, from the keyword on, becomes the first line.
    scratch_.clear();
    scan::AppendEntry(scratch_, line.substr(at), lines_[i].Continued != 0);
    for (std::size_t j = i + 1; j < lines_.size(); ++j)
      scan::AppendEntry(scratch_, lines_.text(j), lines_[j].Continued != 0);
    std::swap(lines_, scratch_);
    return;
  }
}

bool MailReader::readMessage(ReaderContext& context) {
  while (!scanner_.atEnd() && !markerHere()) scanner_.skip();
  if (scanner_.atEnd()) return false;
  messageOffset_ = offsetHere();
  ++messagesFound_;
  scanner_.window().advance(marker_.size());

  const scan::StopSet stops = scan::StopSet().add(static_cast<unsigned char>(marker_[0]));
  lines_.clear();
  scanner_.dropLine();
  while (!scanner_.atEnd() && !markerHere()) scanner_.step(lines_, stops);
  scanner_.finishLine(lines_);
  dropBeforeHeader();

  const std::string_view format = FormatName(context);
  MailHeaderResult h = ScanMailHeader(lines_, 0, format, context.owner());
  if (!h.accepted) {
    context.countSkipped();
  } else {
    WriteMail(context, h.fields, MessageBody{lines_, h.firstBodyLine, h.bodyKind}, false);
  }
  return !scanner_.atEnd();
}

}  // namespace vn::readers::mbox
