#include "readers/binary/dbx_reader.h"

#include <algorithm>
#include <array>

#include "readers/binary/text_lines.h"
#include "readers/decode/internet_header.h"
#include "readers/decode/mail_header_scan.h"
#include "readers/decode/mime_header.h"
#include "readers/decode/mime_part.h"
#include "base/text_util.h"
#include "readers/mbox/message_writer.h"

namespace vn::readers::binary {

namespace {

constexpr uint64_t kMinRemaining = 65;  // a first block must leave this much of the file from its start

DbxReader::BlockHeader Parse(std::string_view h) {
  return {Le32(h, 0), Le32(h, 4), Le32(h, 8), Le32(h, 12)};
}

/// True when at least three of sender, date, receiver and subject head the
/// header lines (those before the first empty line not beginning with a
/// blank).
bool LooksLikeMail(const MessageLines& lines) {
  std::array<bool, 5> seen{};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines.text(i);
    if (line.empty()) {
      if (i == 0 || lines[i - 1].Continued == 0) break;
      continue;
    }
    if (line.front() == ' ' || line.front() == '\t') continue;
    const auto kind = static_cast<std::size_t>(ClassifyHeaderLine(line));
    if (kind >= 1 && kind <= 4) seen[kind] = true;
  }
  return std::count(seen.begin(), seen.end(), true) >= 3;
}

}  // namespace

bool DbxReader::LinkOk(const BlockHeader& h, uint64_t at) {
  return h.self == at && h.used <= kBlockBody && (h.next == 0 || h.next >= at + kBlock);
}

void DbxReader::reset() {
  text_.clear();
  chain_.clear();
  taken_ = {};
  lines_.clear();
}

bool DbxReader::begin(ReaderContext& context) {
  news_ = TrimRight(FormatName(context)) == "Outlook Express 5 News";
  return true;
}

bool DbxReader::startsMessage(const BlockHeader& h) {
  if (!LinkOk(h, pos_) || h.bodySize != kBlockBody || file_.remaining(pos_) < kMinRemaining) return false;
  std::string_view data = file_.view(pos_ + kBlockHeader, std::min<uint32_t>(h.used, 50));
  if (data.starts_with("From -")) return true;
  data = data.substr(0, data.find_first_of("\r\n"));
  return !data.empty() && ClassifyHeaderLine(data) != HeaderLineClass::Body;
}

bool DbxReader::followChain(uint64_t first) {
  text_.clear();
  chain_.clear();
  uint64_t at = first;
  for (;;) {
    std::array<char, kBlockHeader> raw{};
    if (file_.read(at, raw.data(), raw.size()) != raw.size()) return false;
    const BlockHeader h = Parse(std::string_view(raw.data(), raw.size()));
    if (!LinkOk(h, at) || file_.remaining(at + kBlockHeader) < h.used) return false;
    if (at != first) chain_.push_back(at);
    const std::size_t room = kMaxText - std::min(kMaxText, text_.size());
    if (room > 0 && file_.append(at + kBlockHeader, std::min<std::size_t>(h.used, room), text_) !=
                        std::min<std::size_t>(h.used, room))
      return false;
    if (h.next == 0) return true;
    at = h.next;
  }
}

bool DbxReader::skipTakenBlock() {
  while (!taken_.empty() && taken_.top() < pos_) taken_.pop();
  if (taken_.empty() || taken_.top() != pos_) return false;
  taken_.pop();
  const std::string_view h = file_.view(pos_, kBlockHeader);
  const uint32_t used = h.size() == kBlockHeader ? std::min(Le32(h, 8), kBlockBody) : 0;
  pos_ += kBlockHeader + used;
  return true;
}

bool DbxReader::next(ReaderContext& context) {
  for (uint64_t budget = kScanSlice; budget > 0; --budget) {
    if (file_.remaining(pos_) < kBlockHeader) return false;
    if (skipTakenBlock()) continue;
    const std::string_view raw = file_.view(pos_, kBlockHeader);
    // Cheap test first: a header names its own position.
    if (raw.size() < kBlockHeader || Le32(raw, 0) != pos_) {
      ++pos_;
      continue;
    }
    const BlockHeader h = Parse(raw);
    if (!startsMessage(h)) {
      ++pos_;
      continue;
    }
    const uint64_t start = pos_;
    pos_ = start + kBlockHeader + h.used;  // the scan goes on after the first block
    if (!followChain(start)) {
      context.countSkipped();  // a broken chain loses its own message only
      return true;
    }
    for (const uint64_t b : chain_) taken_.push(b);
    handleMessage(context);
    return true;
  }
  return true;  // slice used up: the next step scans on
}

void DbxReader::handleMessage(ReaderContext& context) {
  lines_.clear();
  CutLines(text_, lines_);
  const std::string_view format = FormatName(context);
  if (news_) {
    HeaderServices services{format, context.owner(), context, context, context};
    const HeaderResult h = ParseInternetHeader(lines_, 0, false, services);
    if (h.kind != MessageKind::News) {
      context.countSkipped();
      return;
    }
    mbox::WriteNewsgroup(context, h.fields, mbox::MessageBody{lines_, h.firstBodyLine, h.bodyKind});
    return;
  }
  if (!LooksLikeMail(lines_)) {
    context.countSkipped();
    return;
  }
  MailHeaderResult h = ScanMailHeader(lines_, 0, format, context.owner());
  if (!h.accepted) {
    context.countSkipped();
    return;
  }
  if (!h.boundary.empty())
    h.bodyKind =
        SelectMimePart(lines_, h.boundary, h.firstBodyLine, lines_.size()) ? BodyKind::Html : BodyKind::Plain;
  mbox::WriteMail(context, h.fields, mbox::MessageBody{lines_, h.firstBodyLine, h.bodyKind}, false);
}

}  // namespace vn::readers::binary
