#include "readers/binary/pegasus_reader.h"

#include "readers/decode/mail_header_scan.h"
#include "readers/decode/mime_header.h"
#include "readers/mbox/message_writer.h"

namespace vn::readers::binary {

namespace {

/// The line that starts at the front of `s`, cut at a line end or NUL.
std::string_view LineOf(std::string_view s) {
  return s.substr(0, s.find_first_of(std::string_view("\r\n\0", 3)));
}

bool IsHeaderLine(std::string_view line) {
  return line.find(':') != std::string_view::npos && ClassifyHeaderLine(line) != HeaderLineClass::Body;
}

/// True for a line of blanks, tabs and NUL bytes only (padding).
bool IsPadding(std::string_view line) {
  return line.find_first_not_of(std::string_view(" \t\0", 3)) == std::string_view::npos;
}

}  // namespace

bool PegasusReader::separatorHere() const {
  const scan::ScanWindow& w = scanner_.window();
  return w.peek() == kCtrlZ && (w.previous() == '\n' || w.previous() == '\r');
}

bool PegasusReader::findFirstMessage() {
  scan::ScanWindow& w = scanner_.window();
  for (uint64_t budget = kSearchSlice; budget > 0 && !w.atEnd(); --budget) {
    const int before = w.previous();
    if ((before == -1 || before == '\n' || before == 0) && IsHeaderLine(LineOf(w.ahead(400)))) {
      searching_ = false;
      return true;
    }
    scanner_.skip();
  }
  return false;
}

bool PegasusReader::begin(ReaderContext&, const std::string&) {
  searching_ = true;
  return true;
}

bool PegasusReader::readMessage(ReaderContext& context) {
  // The first message starts at the first header line; the search for it
  // goes a slice at a time, so a large file without one keeps the import
  // responsive.
  if (searching_ && !findFirstMessage()) return !scanner_.atEnd();
  if (scanner_.atEnd()) return false;
  const scan::StopSet stops = scan::StopSet().add(static_cast<unsigned char>(kCtrlZ));
  lines_.clear();
  scanner_.dropLine();
  while (!scanner_.atEnd() && !separatorHere()) scanner_.step(lines_, stops);
  scanner_.finishLine(lines_);
  if (separatorHere()) {
    // A lone CR before the Ctrl-Z is a line end, not text of the last line.
    if (scanner_.window().previous() == '\r' && !lines_.empty()) {
      MessageLine& last = lines_[lines_.size() - 1];
      if (last.Len > 0 && last.Text[last.Len - 1] == '\r') --last.Len;
    }
    scanner_.skip();
  }

  std::size_t first = 0;
  while (first < lines_.size() && IsPadding(lines_.text(first))) ++first;
  if (first == lines_.size()) return !scanner_.atEnd();  // only blank space: no message
  ++messagesFound_;
  if (ClassifyHeaderLine(lines_.text(first)) == HeaderLineClass::Body) {
    context.countSkipped();
    return !scanner_.atEnd();
  }
  const MailHeaderResult h = ScanMailHeader(lines_, first, FormatName(context), context.owner());
  if (!h.accepted)
    context.countSkipped();
  else
    mbox::WriteMail(context, h.fields, mbox::MessageBody{lines_, h.firstBodyLine, h.bodyKind}, false);
  return !scanner_.atEnd();
}

}  // namespace vn::readers::binary
