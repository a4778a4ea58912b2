#include "readers/outlook/outlook_reader.h"

#include <algorithm>

#include "readers/decode/body_assembly.h"
#include "readers/decode/charset.h"
#include "readers/decode/header_date.h"
#include "readers/decode/html_text.h"
#include "readers/decode/owner_match.h"
#include "base/text_util.h"
#include "base/date_serial.h"
#include "store/schema/records.h"
#include "base/user_channel.h"

namespace vn::readers::outlook {

namespace {

constexpr std::string_view kSourceSeparator = "##";
constexpr std::size_t kNameWidth = 100;  // parent and folder names of the list
constexpr std::string_view kUnknown = "Unknown";

/// Ticks of 100 ns between 1 January 1601 and 1 January 1970.
constexpr uint64_t kUnixEpochTicks = 116'444'736'000'000'000ULL;
constexpr uint64_t kTicksPerHundredth = 100'000;
constexpr uint64_t kHundredthsPerDay64 = uint64_t(kHundredthsPerDay);
constexpr int32_t kUnixEpochSerial = 61'730;

/// Cuts UTF-8 text to at most `width` bytes without splitting a character.
std::string CutUtf8(std::string_view s, std::size_t width) {
  if (s.size() <= width) return std::string(s);
  std::size_t end = width;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return std::string(s.substr(0, end));
}

void ListFolder(OutlookClient& client, FolderRef folder, std::vector<FolderEntry>& out, int depth) {
  constexpr int kMaxDepth = 64;  // a damaged file may loop its tree
  if (depth > kMaxDepth) return;
  for (const FolderRef child : client.subFolders(folder)) {
    const std::optional<FolderProperties> p = client.folder(child);
    const std::optional<FolderRef> up = client.parent(child);
    const std::optional<FolderProperties> pp = up ? client.folder(*up) : std::nullopt;
    if (p && pp && p->defaultItemType == kMailItem && p->itemCount > 0)
      out.push_back({CutUtf8(pp->name, kNameWidth), CutUtf8(p->name, kNameWidth), p->itemCount, child});
    ListFolder(client, child, out, depth + 1);
  }
}

/// The value of the first "Date:" line of a header block, with its
/// continuation lines; empty when there is none.
std::string HeaderDateValue(std::string_view headers) {
  std::size_t pos = 0;
  auto nextLine = [&] {
    std::size_t end = headers.find('\n', pos);
    if (end == std::string_view::npos) end = headers.size();
    std::string_view line = headers.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  };
  while (pos < headers.size()) {
    const std::string_view line = nextLine();
    if (line.empty()) break;  // the end of the header block
    if (!StartsWithNoCase(line, "Date:")) continue;
    std::string value(Trim(line.substr(5)));
    while (pos < headers.size() && (headers[pos] == ' ' || headers[pos] == '\t')) {
      value += ' ';
      value += Trim(nextLine());
    }
    return value;
  }
  return {};
}

DateTime TicksToDateTime(uint64_t ticks) {
  if (ticks < kUnixEpochTicks) return {};  // before 1970: no mail to speak of, a damaged value
  const uint64_t hundredths = (ticks - kUnixEpochTicks) / kTicksPerHundredth;
  const uint64_t days = hundredths / kHundredthsPerDay64;
  if (days > 2'000'000) return {};
  return {kUnixEpochSerial + int32_t(days), int32_t(hundredths % kHundredthsPerDay64) + 1};
}

/// Date and time of an item: the Date header as written, else the first of
/// the sent, delivery and creation times the file has.
DateTime ItemDate(const MailItem& item) {
  if (!item.internetHeaders.empty()) {
    const std::string value = HeaderDateValue(item.internetHeaders);
    if (!value.empty()) {
      const DateTime d = ParseHeaderDate(value);
      if (d.date > 0) return d;
    }
  }
  for (const uint64_t t : {item.sentTime, item.receivedTime, item.creationTime})
    if (const DateTime d = TicksToDateTime(t); d.date > 0) return d;
  return {};
}

}  // namespace

std::vector<FolderEntry> ListMailFolders(OutlookClient& client) {
  std::vector<FolderEntry> out;
  ListFolder(client, kNamespace, out, 0);
  return out;
}

std::string SourcePath(std::string_view file, std::string_view folderPath) {
  std::string s(file);
  s += kSourceSeparator;
  s += folderPath;
  return s;
}

SourceParts SplitSourcePath(std::string_view source) {
  const std::size_t at = source.rfind(kSourceSeparator);
  if (at == std::string_view::npos) return {std::string(source), {}};
  return {std::string(source.substr(0, at)), std::string(source.substr(at + kSourceSeparator.size()))};
}

// --- the reader -------------------------------------------------------------------------

OutlookReader::OutlookReader(std::unique_ptr<OutlookClient> client) : client_(std::move(client)) {}

OutlookReader::~OutlookReader() {
  if (!openFile_.empty()) client_->close();
}

bool OutlookReader::step(ReaderContext& context, uint8_t& phase, const std::string& path, uint64_t& progress) {
  if (phase != kPhaseItems) return prepare(context, phase, path);
  return importItems(context, progress);
}

bool OutlookReader::prepare(ReaderContext& context, uint8_t& phase, const std::string& source) {
  const SourceParts parts = SplitSourcePath(source);
  if (parts.file != openFile_) {
    if (!openFile_.empty()) client_->close();
    openFile_.clear();
    if (parts.file == failedFile_) return true;  // reported already
    switch (client_->open(parts.file)) {
      case OpenStatus::Ok:
        openFile_ = parts.file;
        folders_ = ListMailFolders(*client_);  // once per file: the file does not change under the import
        break;
      case OpenStatus::NotInstalled:
        failedFile_ = parts.file;
        context.user().message("Outlook Is Not Installed", "Fatal error. Outlook cannot be initialized.");
        return true;
      case OpenStatus::CannotRun:
        failedFile_ = parts.file;
        context.user().message("Warning!", parts.file + " cannot be read as a personal folder file: " +
                                               client_->lastError() + "\r\nOutlook cannot be run");
        return true;
    }
  }
  // Folder paths reach us as typed (UTF-8) or as record text (Windows-1252),
  // and the import's folder list drops blanks around its entries.
  std::optional<FolderEntry> found;
  const std::string_view wanted = Trim(parts.folderPath);
  for (const FolderEntry& f : folders_) {
    const std::string path = f.path();
    if (Trim(path) == wanted || Trim(Utf8ToWindows1252(path)) == wanted) {
      found = f;
      break;
    }
  }
  if (!found) {
    context.user().message("Warning!", "Selected Outlook folders no longer exist.\r\n" + parts.folderPath);
    return true;
  }
  const OwnerIdentity& owner = context.owner();
  if (owner.name.blank()) return true;
  const TargetInfo target = context.lookupOrCreate(owner.name.view(), DatabaseKind::Mail);
  if (!target.include || target.kind != DatabaseKind::Mail) return true;
  target_ = target.id;
  folder_ = found->ref;
  itemCount_ = found->itemCount;
  nextItem_ = 1;
  phase = kPhaseItems;
  return false;
}

bool OutlookReader::importItems(ReaderContext& context, uint64_t& progress) {
  const uint32_t last = std::min<uint64_t>(itemCount_, uint64_t(nextItem_) + kItemsPerCall - 1);
  for (; nextItem_ <= last; ++nextItem_) {
    const std::optional<MailItem> item = client_->item(folder_, nextItem_);
    if (!item) {
      context.countSkipped();
      continue;
    }
    writeItem(context, *item);
  }
  progress = nextItem_ - 1;
  return nextItem_ > itemCount_;
}

void OutlookReader::writeItem(ReaderContext& context, const MailItem& item) {
  const OwnerIdentity& owner = context.owner();
  auto text = [](std::string_view utf8) { return Utf8ToWindows1252(utf8); };

  // The sender: the reply's recipient; an internal directory name is the owner.
  std::string sAddress = text(item.replyAddress), sName = text(item.replyName);
  if (!sAddress.empty() && sAddress.front() == '/') {
    sAddress = std::string(owner.mainAddress.view());
    sName = std::string(owner.name.view());
  }
  if (IsBlank(sAddress) && IsBlank(sName)) {
    sAddress = kUnknown;
    sName = IsBlank(item.senderName) ? std::string(kUnknown) : text(item.senderName);
  } else if (IsBlank(sAddress)) {
    sAddress = sName;
    sName = kUnknown;
  }

  if (!item.body.empty()) {
    // 64,000 Windows-1252 characters come from at most four times as many
    // UTF-8 bytes: the rest of a long body need not be converted.
    body_ = text(std::string_view(item.body).substr(0, 4 * kMaxBodyText));
  } else if (!item.htmlBody.empty()) {
    body_ = text(item.htmlBody);
    HtmlToText(body_);
  } else {
    body_.clear();
  }
  if (body_.size() > kMaxBodyText) body_.resize(kMaxBodyText);

  const DateTime when = ItemDate(item);
  const std::string subject = text(item.subject);
  const int32_t impDate = todaySerial(), impTime = nowTimeSerial();
  bool written = false;
  for (const Recipient& to : item.recipients) {
    if (to.type != kTo) continue;
    written = true;
    NewHRRecord r;
    r.internal = target_;
    r.msgNumber = r.refNumber = context.takeNext();
    r.forDescription = owner.name.view();
    r.sectionNumber = 0;
    r.heading = subject;
    r.sCisAdress = sAddress;
    r.sName = sName;
    r.rCisAdress = text(to.address);
    r.rName = text(to.name);
    r.date = when.date;
    r.time = when.time;
    const MailType type = MatchOwner::decide(owner, r.sCisAdress, r.rCisAdress);
    if (type == MailType::Sent)
      r.sName = owner.name.view();
    else
      r.rName = owner.name.view();
    r.mailType = static_cast<uint8_t>(type);
    r.recipType = "TO";
    r.impDate = impDate;
    r.impTime = impTime;
    if (context.appendNewHR(r, body_)) context.countRead();
  }
  if (!written) context.countSkipped();  // no "To" recipient: no mail to file
}

}  // namespace vn::readers::outlook
