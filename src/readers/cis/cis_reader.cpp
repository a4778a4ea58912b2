#include "readers/cis/cis_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "readers/decode/header_address.h"
#include "readers/decode/mail_header_scan.h"
#include "base/text_util.h"
#include "readers/mbox/message_writer.h"
#include "readers/scan/line_scanner.h"
#include "base/user_channel.h"

namespace vn::readers::cis {

namespace {

constexpr uint8_t kPhaseReading = 2;
constexpr std::size_t kHeaderLines = 8;  // no header block reaches further

}  // namespace

std::unique_ptr<ReaderStep> MakeCisReader(std::string_view formatName) {
  const std::optional<CisFormat> f = CisFormatByName(formatName);
  if (!f) return nullptr;
  return std::make_unique<CisReader>(*f);
}

bool CisReader::step(ReaderContext& context, uint8_t& phase, const std::string& path, uint64_t& progress) {
  if (phase == 0) {
    progress = 0;
    if (!start(context, path)) {
      finish();
      return true;
    }
    phase = kPhaseReading;
    return false;
  }
  const bool goldenCompass = format_ == CisFormat::GoldenCompass;
  const uint32_t messageBudget = kind_ == FileKind::Mail
                                     ? kMailsPerStepGoldenCompass
                                     : std::max<uint32_t>(1, context.options().recordsPerStep);
  std::size_t linesRead = 0;
  uint32_t handled = 0;
  std::string_view piece;
  bool continued = false;
  while (source_.next(piece, continued)) {
    const bool lineStart = !midLine_;
    midLine_ = continued;
    if (!lineStart) {
      if (inMessage_) addPiece(piece, false, continued);
      continue;
    }
    ++linesRead;
    if (goldenCompass && !inMessage_) {
      // The first message may begin anywhere in a line.
      const std::size_t at = piece.find("#:");
      if (at != std::string_view::npos) piece.remove_prefix(at);
    }
    if (!isStart(piece)) {
      if (inMessage_) addPiece(piece, true, continued);
      continue;
    }
    if (inMessage_) {
      handleMessage(context);
      ++handled;
    }
    beginMessage();
    addPiece(piece, true, continued);
    const bool budgetUsed = goldenCompass ? handled >= messageBudget : linesRead >= kLinesPerStep;
    if (budgetUsed) {
      progress = source_.consumed();
      return false;
    }
  }
  if (inMessage_) handleMessage(context);
  progress = source_.fileSize();
  finish();
  return true;
}

bool CisReader::start(ReaderContext& context, const std::string& path) {
  kind_ = FileKind::None;
  inMessage_ = midLine_ = false;
  if (!source_.open(path, format_ == CisFormat::GoldenCompass)) {
    const int error = errno;
    context.user().message(
        "Warning!", path + " cannot be opened\r\n" + std::strerror(error) + "\r\nThis file will be skipped!");
    return false;
  }
  const ImportOptions& options = context.options();
  KindTest test(format_, options.importMail && !options.importForum);
  std::string_view line;
  bool continued = false, lineStart = true;
  while (!test.decided() && source_.next(line, continued)) {
    if (lineStart) test.feed(line);
    lineStart = !continued;
  }
  kind_ = test.result();
  if (kind_ == FileKind::None) {
    context.user().message("Warning!",
                           path + "\r\nNot a Forum message or mail file!\r\nMessages will not be imported!");
    return false;
  }
  return source_.rewind();
}

bool CisReader::isStart(std::string_view line) const {
  return IsStartLine(format_, kind_, line);
}

void CisReader::beginMessage() {
  lines_.clear();
  starts_.clear();
  heldBytes_ = 0;
  inMessage_ = true;
}

void CisReader::addPiece(std::string_view piece, bool lineStart, bool continued) {
  if (lines_.size() >= kMaxMessageEntries || heldBytes_ >= kMaxMessageBytes) return;
  if (lineStart) starts_.push_back(static_cast<uint32_t>(lines_.size()));
  heldBytes_ += piece.size() + (continued ? 0 : 2);
  do {
    const std::string_view entry = piece.substr(0, MessageLine::kWidth);
    piece.remove_prefix(entry.size());
    scan::AppendEntry(lines_, entry, !piece.empty() || continued);
  } while (!piece.empty() && lines_.size() < kMaxMessageEntries);
}

void CisReader::handleMessage(ReaderContext& context) {
  std::array<std::string_view, kHeaderLines> head{};
  const std::size_t n = std::min(head.size(), starts_.size());
  for (std::size_t i = 0; i < n; ++i) head[i] = lines_.text(starts_[i]);
  const HeaderLines header(head.data(), n);
  const CisHeader h = format_ == CisFormat::NavCisSave ? ParseNavCisHeader(kind_, header, context.owner())
                      : kind_ == FileKind::Forum       ? ParseForumHeader(format_, header)
                                                       : ParseMailHeader(format_, header, context.owner());
  if (!h.ok) {
    context.countSkipped();
    return;
  }
  std::size_t first = h.bodyLine < starts_.size() ? starts_[h.bodyLine] : lines_.size();
  if (kind_ == FileKind::Forum) {
    const std::string_view forum = h.forum.empty() ? context.options().targetForumName.view() : h.forum;
    const mbox::ForumMessage message{forum, h.sectionNumber, h.sectionName, h.msgNumber, h.refNumber};
    mbox::WriteForum(context, h.fields, message, mbox::MessageBody{lines_, first, BodyKind::Plain});
    return;
  }
  while (first < lines_.size() && IsBlank(lines_.text(first))) ++first;
  BodyKind body = BodyKind::Plain;
  if (first < lines_.size() && IsHeaderKeywordLine(lines_.text(first)) &&
      ScanMimeHeader(lines_, lines_.size(), first))
    body = BodyKind::Html;
  mbox::WriteMail(context, h.fields, mbox::MessageBody{lines_, first, body}, true);
}

void CisReader::finish() {
  source_.close();
  lines_.clear();
  starts_.clear();
  inMessage_ = midLine_ = false;
}

}  // namespace vn::readers::cis
