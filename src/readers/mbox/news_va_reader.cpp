#include "readers/mbox/news_va_reader.h"

#include <algorithm>

#include "readers/mbox/message_writer.h"
#include "readers/mbox/va_info.h"

namespace vn::readers::mbox {

namespace {

constexpr std::size_t kSniffLength = 300;
constexpr std::size_t kFromLineReach = 100;
constexpr std::string_view kVaSeparator = "==========";
constexpr std::string_view kVaHyphens = "----------";

// True when `s` begins with `run` directly followed by a line end.
bool LineOf(std::string_view s, std::string_view run) {
  if (!s.starts_with(run)) return false;
  s.remove_prefix(run.size());
  return s.starts_with("\n") || s.starts_with("\r\n");
}

}  // namespace

bool NewsVaReader::IsFromSeparator(std::string_view s) {
  if (!s.starts_with("From ")) return false;
  const std::size_t reach = std::min(s.size(), kFromLineReach);
  for (std::size_t i = 5; i < reach; ++i) {
    if (s[i] == '@') return true;
    if (s[i] == '\n') return false;
  }
  return false;
}

NewsVaReader::Separator NewsVaReader::Sniff(std::string_view head) {
  const std::size_t reach = std::min(head.size(), kSniffLength);
  for (std::size_t p = 0; p < reach; ++p) {
    const std::string_view at = head.substr(p);
    if (IsFromSeparator(at)) return Separator::FromLine;
    if (at.starts_with("========")) return Separator::Equals8;
  }
  return Separator::None;
}

bool NewsVaReader::begin(ReaderContext& context, const std::string&) {
  virtualAccess_ = FormatName(context) == "VirtualAccess";
  separator_ = virtualAccess_ ? Separator::Equals10 : Sniff(scanner_.window().ahead());
  started_ = false;
  if (separator_ == Separator::None) context.countMalformed(0, "not a mail file");
  return separator_ != Separator::None;
}

bool NewsVaReader::separatorHere() const {
  const scan::ScanWindow& w = scanner_.window();
  switch (separator_) {
    case Separator::FromLine:
      return w.peek() == 'F' && IsFromSeparator(w.ahead(kFromLineReach));
    case Separator::Equals8:
      return w.peek() == '=' && LineOf(w.ahead(10), "========");
    case Separator::Equals10:
      return w.peek() == '=' && LineOf(w.ahead(12), kVaSeparator);
    case Separator::None:
      break;
  }
  return false;
}

bool NewsVaReader::readMessage(ReaderContext& context) {
  if (!started_) {
    // Text before the first separator belongs to no message.
    while (!scanner_.atEnd() && !(scanner_.atLineStart() && separatorHere())) scanner_.skip();
    started_ = true;
  }
  if (scanner_.atEnd()) return false;
  messageOffset_ = offsetHere();
  ++messagesFound_;

  static const scan::StopSet kNoStops;
  lines_.clear();
  scanner_.step(lines_, kNoStops);  // the separator line starts the message
  // VirtualAccess may write the separator twice; the second one belongs to
  // the same message.
  auto endsMessage = [&] {
    return scanner_.atLineStart() && separatorHere() &&
           !(virtualAccess_ && lines_.size() == 1 && scanner_.pendingLength() == 0);
  };
  while (!scanner_.atEnd() && !endsMessage()) scanner_.step(lines_, kNoStops);
  scanner_.finishLine(lines_);
  handleMessage(context);
  return !scanner_.atEnd();
}

void NewsVaReader::handleMessage(ReaderContext& context) {
  std::size_t first = 1;
  std::string_view info, reference;
  if (virtualAccess_) {
    // Preamble: [another separator], the info line, [a reference line], ten hyphens.
    std::size_t i = 1;
    if (i < lines_.size() && lines_.text(i) == kVaSeparator) ++i;
    if (i + 1 < lines_.size() && lines_.text(i + 1) == kVaHyphens) {
      info = lines_.text(i);
      first = i + 2;
    } else if (i + 2 < lines_.size() && lines_.text(i + 2) == kVaHyphens) {
      info = lines_.text(i);
      reference = lines_.text(i + 1);
      first = i + 3;
    } else {
      context.countMalformed(messageOffset_, "no info line");
      return;
    }
  }
  // The preamble lines are copied: the header walk may mark lines removed.
  const std::string infoLine(info), referenceLine(reference);

  HeaderServices services = Services(context);
  HeaderResult h = ParseInternetHeader(lines_, first, false, services);
  const MessageBody body{lines_, h.firstBodyLine, h.bodyKind, messageOffset_};
  if (h.kind == MessageKind::News) {
    WriteNewsgroup(context, h.fields, body);
  } else if (virtualAccess_ && h.kind == MessageKind::SubjectFirst) {
    const VaInfo va = ParseVaInfo(infoLine, referenceLine);
    if (va.date != 0) h.fields.date = va.date;
    const ForumMessage forum{va.forum, va.sectionNumber, va.sectionName, va.msgNumber, va.refNumber};
    WriteForum(context, h.fields, forum, body);
  } else {
    WriteMail(context, h.fields, body, true);
  }
}

}  // namespace vn::readers::mbox
