#include "readers/mbox/from_line_reader.h"

#include <utility>

#include "readers/decode/mail_header_scan.h"
#include "readers/mbox/header_block.h"
#include "readers/mbox/message_writer.h"

namespace vn::readers::mbox {

namespace {
constexpr std::size_t kHeaderTestReach = 80;
constexpr std::size_t kFromLineReach = 200;
// A header block that ends without an empty line (the body follows at once)
// counts when it has at least this many header lines.
constexpr std::size_t kHeaderLinesWithoutEmptyLine = 2;
}  // namespace

bool FromLineReader::begin(ReaderContext&, const std::string&) {
  block_.clear();
  open_ = pending_ = freshLine_ = hasPrefix_ = false;
  headerLines_ = 0;
  return true;
}

bool FromLineReader::candidateHere() const {
  const scan::ScanWindow& w = scanner_.window();
  return w.peek() == 'F' && scanner_.atLineStart() && IsMboxFromLine(scan::RawLineAhead(w, kFromLineReach));
}

void FromLineReader::reject() {
  if (open_) {
    if (hasPrefix_) lines_[prefixEntry_].Continued = 1;  // the line goes on in the block
    scan::AppendEntries(lines_, block_);
  }
  block_.clear();
  pending_ = false;
}

bool FromLineReader::readMessage(ReaderContext& context) {
  static const scan::StopSet kStops = scan::StopSet().add('F');
  for (;;) {
    if (scanner_.atEnd()) {
      if (pending_) {
        scanner_.finishLine(block_);
        // A last message may end with its header.
        if (headerLines_ == 0 || !confirm(context)) reject();
      }
      if (!open_) return false;
      scanner_.finishLine(lines_);
      handleMessage(context);
      open_ = false;
      return false;
    }
    if (pending_ && freshLine_) {
      const bool empty = scan::EmptyLineAhead(scanner_.window());
      if (!empty && IsHeaderBlockLine(scan::RawLineAhead(scanner_.window(), kHeaderTestReach), headerLines_ > 0)) {
        ++headerLines_;
      } else if (empty ? headerLines_ == 0 : headerLines_ < kHeaderLinesWithoutEmptyLine) {
        reject();
      } else if (confirm(context)) {
        return true;  // the current message ends before the candidate
      }
    }
    if (!pending_ && candidateHere()) {
      // Text before the candidate on its line stays in the current message.
      hasPrefix_ = false;
      if (open_) {
        prefixEntry_ = lines_.size();
        scanner_.finishLine(lines_);
        hasPrefix_ = lines_.size() > prefixEntry_;
      } else {
        scanner_.dropLine();
      }
      block_.clear();
      pending_ = true;
      headerLines_ = 0;
      candidateOffset_ = offsetHere();
    }
    MessageLines& into = pending_ ? block_ : lines_;
    freshLine_ = scanner_.step(into, kStops) == scan::Step::LineEnd;
    if (!open_ && !pending_) lines_.clear();  // text before the first message is dropped
  }
}

bool FromLineReader::confirm(ReaderContext& context) {
  const bool hadMessage = open_;
  if (open_) handleMessage(context);
  messageOffset_ = candidateOffset_;
  ++messagesFound_;
  std::swap(lines_, block_);
  block_.clear();
  pending_ = false;
  open_ = true;
  return hadMessage;
}

void FromLineReader::handleMessage(ReaderContext& context) {
  const std::string_view format = FormatName(context);
  if (format == "Winvn") {
    HeaderServices services = Services(context);
    const HeaderResult h = ParseInternetHeader(lines_, 1, false, services);
    WriteNewsgroup(context, h.fields, MessageBody{lines_, h.firstBodyLine, h.bodyKind, messageOffset_});
    return;
  }
  MailHeaderResult h = ScanMailHeader(lines_, 1, format, context.owner());
  if (!h.accepted) {
    context.countSkipped();
    return;
  }
  WriteMail(context, h.fields, MessageBody{lines_, h.firstBodyLine, h.bodyKind}, false);
}

}  // namespace vn::readers::mbox
