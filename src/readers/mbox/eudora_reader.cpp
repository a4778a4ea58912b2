#include "readers/mbox/eudora_reader.h"

#include <algorithm>

#include "readers/decode/mail_header_scan.h"
#include "base/text_util.h"
#include "readers/mbox/eudora_toc.h"
#include "readers/mbox/message_writer.h"

namespace vn::readers::mbox {

namespace {
constexpr std::string_view kSeparator = "From ???@???";
}  // namespace

bool EudoraReader::begin(ReaderContext&, const std::string& path) {
  offsets_ = ReadEudoraToc(EudoraTocPath(path));
  return true;
}

bool EudoraReader::separatorHere() const {
  return scanner_.atLineStart() && scanner_.window().ahead(kSeparator.size()) == kSeparator;
}

bool EudoraReader::listed() const {
  return offsets_.empty() ||
         std::binary_search(offsets_.begin(), offsets_.end(), scanner_.window().consumed() + 1);
}

bool EudoraReader::readMessage(ReaderContext& context) {
  // To the next listed separator; an unlisted one is a deleted message,
  // skipped whole.
  for (;;) {
    while (!scanner_.atEnd() && !separatorHere()) scanner_.skip();
    if (scanner_.atEnd()) return false;
    if (listed()) break;
    context.countSkipped();
    ++messagesFound_;
    scanner_.skip();
  }

  static const scan::StopSet kNoStops;
  messageOffset_ = offsetHere();
  ++messagesFound_;
  lines_.clear();
  scanner_.step(lines_, kNoStops);
  while (!scanner_.atEnd() && !separatorHere()) scanner_.step(lines_, kNoStops);
  scanner_.finishLine(lines_);
  handleMessage(context);
  return !scanner_.atEnd();
}

void EudoraReader::handleMessage(ReaderContext& context) {
  // The Eudora header scan is the mail header scan, except that a receiver
  // ending in "(X)" loses that mark first.
  for (std::size_t i = 1; i < lines_.size(); ++i) {
    const std::string_view line = lines_.text(i);
    if (IsBlank(line)) break;
    if (!StartsWithNoCase(line, "TO:")) continue;
    const std::string_view value = TrimRight(line);
    if (value.ends_with("(X)")) lines_[i].assign(TrimRight(value.substr(0, value.size() - 3)));
  }
  MailHeaderResult h = ScanMailHeader(lines_, 1, FormatName(context), context.owner());
  if (!h.accepted) {
    context.countSkipped();
    return;
  }
  WriteMail(context, h.fields, MessageBody{lines_, h.firstBodyLine, h.bodyKind}, false);
}

}  // namespace vn::readers::mbox
