#include "readers/binary/thebat_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "readers/binary/text_lines.h"
#include "readers/decode/mail_header_scan.h"
#include "readers/mbox/message_writer.h"

namespace vn::readers::binary {

namespace {

constexpr std::array<char, 4> kMagicBytes{'\x21', '\x09', '\x70', '\x19'};

}  // namespace

bool TheBatReader::begin(ReaderContext&) {
  std::array<char, 6> head{};
  if (file_.read(0, head.data(), head.size()) != head.size()) return false;
  const std::string_view h(head.data(), head.size());
  if (Le32(h, 0) != kFileMagic) return false;
  pos_ = std::max<uint32_t>(Le16(h, 4), static_cast<uint32_t>(head.size()));
  return true;
}

bool TheBatReader::headerAt(uint64_t at, uint32_t* headerLength, uint32_t* dataLength) const {
  std::array<char, kMessageHeader> raw{};
  if (file_.read(at, raw.data(), raw.size()) != raw.size()) return false;
  const std::string_view h(raw.data(), raw.size());
  if (Le32(h, 0) != kMessageMagic || Le16(h, 4) < kMessageHeader) return false;
  *headerLength = Le16(h, 4);
  *dataLength = Le32(h, 36);
  return true;
}

bool TheBatReader::resync() {
  uint64_t at = pos_ + 1;
  uint32_t headerLength = 0, dataLength = 0;
  while (file_.remaining(at) >= kMessageHeader) {
    const std::string_view v = file_.window(at, kMessageHeader);
    const std::string_view magic(kMagicBytes.data(), kMagicBytes.size());
    const std::size_t hit = v.find(magic);
    if (hit == std::string_view::npos) {
      at += v.size() >= magic.size() ? v.size() - (magic.size() - 1) : 1;
      continue;
    }
    if (headerAt(at + hit, &headerLength, &dataLength)) {
      pos_ = at + hit;
      return true;
    }
    at += hit + 1;
  }
  pos_ = file_.size();
  return false;
}

bool TheBatReader::next(ReaderContext& context) {
  uint32_t headerLength = 0, dataLength = 0;
  if (file_.remaining(pos_) < kMessageHeader) return false;
  if (!headerAt(pos_, &headerLength, &dataLength) && !resync()) return false;
  if (!headerAt(pos_, &headerLength, &dataLength)) return false;
  const uint64_t dataStart = pos_ + headerLength;
  const uint64_t length = std::min<uint64_t>(dataLength, file_.remaining(dataStart));
  data_.clear();
  file_.append(dataStart, static_cast<std::size_t>(std::min<uint64_t>(length, kMaxData)), data_);
  pos_ = dataStart + length;  // past the header at least: the scan always moves on
  handleMessage(context);
  return true;
}

void TheBatReader::handleMessage(ReaderContext& context) {
  lines_.clear();
  CutLines(data_, lines_);
  bool headerEnds = false;
  for (std::size_t i = 0; i < lines_.size() && !headerEnds; ++i)
    headerEnds = lines_[i].Len == 0 && (i == 0 || lines_[i - 1].Continued == 0);
  if (!headerEnds) {
    context.countSkipped();
    return;
  }
  const MailHeaderResult h = ScanMailHeader(lines_, 0, FormatName(context), context.owner());
  if (!h.accepted) {
    context.countSkipped();
    return;
  }
  mbox::WriteMail(context, h.fields, mbox::MessageBody{lines_, h.firstBodyLine, h.bodyKind}, false);
}

}  // namespace vn::readers::binary
