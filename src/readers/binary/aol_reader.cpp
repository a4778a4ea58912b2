/*
 * Reads messages out of an AOL mail container, which is recognised by the AOLVM100 signature. next
 * scans the file in bounded slices for record marks followed by "AOLH". readRecord parses each
 * record's tagged header fields, writes Date/From/To/Subject lines, and then walks the record's
 * body blocks. Plain text gathers in text_ and zlib streams in compressed_; embedded headers
 * become inline header lines, and quiet blocks suppress plain text. CutAolLines turns the gathered
 * text into fixed-width lines, undoing line breaks, HTML breaks and quoted-printable escapes. The
 * resulting lines pass the mail header scan and are written as one mail, or else counted as
 * skipped.
 */
#include "readers/binary/aol_reader.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "readers/decode/mail_header_scan.h"
#include "readers/decode/qp_char.h"
#include "base/text_util.h"
#include "readers/mbox/message_writer.h"
#include "base/date_serial.h"

namespace vn::readers::binary {

namespace {

constexpr std::string_view kSignature = "AOLVM100";
// The mark holds two NUL bytes, so it is built with an explicit length; a plain literal would stop
// at the first NUL.
constexpr std::string_view kRecordMark{"RS\0\0", 4};
constexpr std::string_view kTooLong = "Too long text (more than 64 kB)";
constexpr int32_t kSerial1980 = 65'382;  // date serial of 1 January 1980
constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

/// Block kinds.
constexpr uint32_t kPlain = 0, kCompressed = 256, kQuietBegin = 257, kEmbedded = 258, kQuietEnd = 260;
// Block kinds listed here are passed over. A kind that is neither handled in readRecord nor listed
// here ends the body.
bool SkippedKind(uint32_t kind) {
  switch (kind) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 261:
    case 270:
    case 272:
    case 273:
    case 275:
    case 276:
    case 281:
      return true;
    default:
      return false;
  }
}

/// Reads fields and numbers of a record from the file, never past `end`.
class Cursor {
 public:
  // The end is clamped to the file size, so every bound check below compares against bytes that
  // are really in the file.
  Cursor(ByteFile& file, uint64_t at, uint64_t end)
      : file_(file), at_(at), end_(std::min(end, file.size())) {}

  bool ok() const { return ok_; }
  uint64_t at() const { return at_; }
  bool atEnd() const { return at_ >= end_; }
  bool ahead(std::string_view mark) {
    // end_ - min(end_, at_) is the number of bytes left. It is zero rather than wrapping round
    // when at_ is already at or past end_.
    return end_ - std::min(end_, at_) >= mark.size() && file_.view(at_, mark.size()) == mark;
  }
  // Reads a 1-, 2- or 4-byte little-endian number. Once a read fails, ok_ stays false, and every
  // later num returns 0 without moving the cursor.
  uint32_t num(int bytes) {
    const std::string_view b = ok_ && end_ - std::min(end_, at_) >= static_cast<uint64_t>(bytes)
                                   ? file_.view(at_, static_cast<std::size_t>(bytes))
                                   : std::string_view();
    if (b.size() != static_cast<std::size_t>(bytes)) {
      ok_ = false;
      return 0;
    }
    at_ += bytes;
    return bytes == 1 ? static_cast<unsigned char>(b[0]) : bytes == 2 ? Le16(b, 0) : Le32(b, 0);
  }
  void skip(uint64_t n) {
    // Skipping past the end marks the cursor failed but still clamps at_ to end_, so atEnd holds
    // afterwards.
    if (end_ - std::min(end_, at_) < n) ok_ = false;
    at_ = std::min(at_ + n, end_);
  }
  /// A text of `n` bytes at the cursor, of which the first `keep` are kept.
  std::string text(uint32_t n, std::size_t keep) {
    std::string s;
    if (end_ - std::min(end_, at_) < n) {
      ok_ = false;
      return s;
    }
    // Bytes past keep are passed over rather than copied: n = 150 with keep = 100 keeps 100 bytes
    // and advances 150.
    file_.append(at_, std::min<std::size_t>(n, keep), s);
    at_ += n;
    return s;
  }

 private:
  ByteFile& file_;
  uint64_t at_, end_;
  bool ok_ = true;
};

struct Field {
  uint32_t tag = 0, type = 0, value = 0;
};

Field ReadField(Cursor& c) {
  Field f;
  f.tag = c.num(2);
  f.type = c.num(1);
  // The type sets the width of the value: type 1 is one byte, types 2 and 3 are two bytes, and
  // anything else is four.
  f.value = c.num(f.type == 1 ? 1 : (f.type == 2 || f.type == 3) ? 2 : 4);
  return f;
}

/// The fields of a record or of an embedded header.
struct Header {
  // otherReceiver comes from tag 11 or 17, and the first one seen wins.
  std::string date, sender, receiver, otherReceiver, subject;
  uint32_t seconds = 0;
  bool hasSeconds = false;
  // Taken from tag 2, this is the number of body blocks readRecord walks.
  uint32_t blocks = 0;
};

/// Reads fields up to a body block, a record mark or the end of the cursor.
/// False at an unknown tag or when the fields run out of the file.
bool ReadFields(Cursor& c, Header& h) {
  // The fields end at "AOLF" (the start of a body block), at the next record mark, or at the end
  // of the cursor.
  while (!c.atEnd() && !c.ahead("AOLF") && !c.ahead(kRecordMark)) {
    const Field f = ReadField(c);
    if (!c.ok()) return false;
    switch (f.tag) {
      case 2:
        h.blocks = f.value;
        break;
      case 5:
        // For text tags the field's value is the byte length of the text that follows. Only the
        // first 50 or 100 bytes are kept.
        h.date = c.text(f.value, 50);
        break;
      case 6:
        h.sender = c.text(f.value, 100);
        break;
      case 7:
        h.receiver = c.text(f.value, 100);
        break;
      case 10:
        h.subject = c.text(f.value, 100);
        break;
      case 11:
      case 17: {
        std::string r = c.text(f.value, 100);
        if (h.otherReceiver.empty()) h.otherReceiver = std::move(r);
        break;
      }
      case 16:
        // Tag 16's text is passed over entirely.
        c.text(f.value, 0);
        break;
      case 24:
        h.seconds = f.value;
        h.hasSeconds = true;
        break;
      // These tags carry only their value and are ignored. Listing them keeps them away from the
      // default case, which rejects the whole record.
      case 1:
      case 3:
      case 4:
      case 8:
      case 9:
      case 12:
      case 13:
      case 14:
      case 15:
      case 18:
      case 19:
      case 20:
      case 21:
      case 22:
      case 23:
        break;
      default:
        return false;
    }
    // A text may have run past the end of the cursor.
    if (!c.ok()) return false;
  }
  return true;
}

/// The tag-24 time when it is a plausible mail date: 1995 to 2008, not after today.
bool UsableSeconds(const Header& h) {
  // The seconds count from 1 January 1980: seconds / 86400 is the number of whole days after that
  // date, and the resulting day must not be later than today.
  return h.hasSeconds && h.seconds > 473'385'600u && h.seconds < 915'235'200u &&
         kSerial1980 + static_cast<int32_t>(h.seconds / 86'400) <= todaySerial();
}

std::string TwoDigits(uint32_t n) {
  // Only the last two decimal digits are used: 7 gives "07".
  return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

/// The time of day: the tag-5 text between its first and second blank, else
/// the tag-24 time of day, else midnight.
std::string TimeText(const Header& h) {
  const std::size_t b1 = h.date.find(' ');
  if (b1 != std::string::npos) {
    const std::size_t b2 = h.date.find(' ', b1 + 1);
    // For the date "02/03/2004 10:15:30 x", b1 is 10 and b2 is 19, so the substring is "10:15:30".
    // Without a second blank, the rest of the text is taken.
    const std::string_view t =
        Trim(std::string_view(h.date).substr(b1 + 1, b2 == std::string::npos ? b2 : b2 - b1 - 1));
    if (!t.empty()) return std::string(t);
  }
  if (UsableSeconds(h)) {
    const uint32_t s = h.seconds % 86'400;
    // A time of day of 37230 seconds gives 10:20:30.
    return TwoDigits(s / 3600) + ":" + TwoDigits(s / 60 % 60) + ":" + TwoDigits(s % 60);
  }
  return "00:00:00";
}

/// "3 Feb 2004", or empty for no date.
std::string DateText(int32_t serial) {
  // A serial of 0 from AolTextDate stands for no date here.
  if (serial <= 0) return {};
  const CivilDate d = civilDate(serial);
  // Keeps the month index inside kMonths.
  if (d.month < 1 || d.month > 12) return {};
  return std::to_string(d.day) + " " + std::string(kMonths[d.month - 1]) + " " + std::to_string(d.year);
}

int ToInt(std::string_view s) {
  s = Trim(s);
  int v = -1;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole trimmed text must be an integer. "12a" or an empty text gives -1, and callers reject
  // any value below 0.
  return r.ec == std::errc() && r.ptr == s.data() + s.size() ? v : -1;
}

/// Appends one entry per 400 characters of `line` and a CR LF at its end.
void AddBodyLine(MessageLines& out, std::string_view line) {
  std::string s(line);
  s += "\r\n";
  out.addLine(s);
}

/// Ends the last body line (entries from `firstBody` on) when it has no line
/// end yet, so that what follows starts a line of its own.
void EndOpenLine(MessageLines& lines, std::size_t firstBody) {
  // Nothing after the header lines means there is no open line to end.
  if (lines.size() <= firstBody) return;
  const std::string_view last = lines.text(lines.size() - 1);
  // Adds an entry holding only CR LF.
  if (!last.ends_with("\n")) AddBodyLine(lines, "");
}

}  // namespace

// Parses "a/b/y", where the separators may be '/', '-' or '.'. The third part, up to the first
// blank, must be 2 or 4 digits. A field above 12 must be the day. Otherwise order 5 reads day
// first, order 9 reads year-month-day, and any other order reads month first. For example,
// "13/02/2004" gives day 13 and month 2, and "02/03/2004" with order 0 gives month 2 and day 3. 0
// means the text held no usable date.
int32_t AolTextDate(std::string_view text, uint8_t order) {
  const std::size_t s1 = text.find_first_of("/-.");
  if (s1 == std::string_view::npos) return 0;
  const std::size_t s2 = text.find_first_of("/-.", s1 + 1);
  if (s2 == std::string_view::npos) return 0;
  std::string_view yearPart = text.substr(s2 + 1);
  yearPart = yearPart.substr(0, yearPart.find(' '));
  if ((yearPart.size() != 2 && yearPart.size() != 4) ||
      !std::all_of(yearPart.begin(), yearPart.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  const int a = ToInt(text.substr(0, s1)), b = ToInt(text.substr(s1 + 1, s2 - s1 - 1)), y = ToInt(yearPart);
  if (a < 0 || b < 0 || y < 0) return 0;
  int day = 0, month = 0, year = y;
  if (a > 12) {
    day = a, month = b;
  } else if (b > 12) {
    month = a, day = b;
  } else if (order == 5) {
    day = a, month = b;
  } else if (order == 9) {
    year = a, month = b, day = y;
  } else {
    month = a, day = b;
  }
  if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
  return dateSerial(day, month, year);
}

/// The characters that may start a rule of CutAolLines.
constexpr std::array<bool, 256> kRuleStart = [] {
  // Marks the bytes that can begin a special sequence, so the run of plain characters below stops
  // only where a rule might apply.
  std::array<bool, 256> t{};
  for (const unsigned char c : std::string_view("\r\x7F<?=&")) t[c] = true;
  return t;
}();

// Splits at CR LF, at DEL, and at "<BR>" (plus a following LF), and decodes =XX escapes and
// "&nbsp;". Lines wider than MessageLine::kWidth become several entries, and every one but the
// last is flagged Continued.
void CutAolLines(std::string_view s, MessageLines& out) {
  std::string line;
  line.reserve(MessageLine::kWidth);
  auto put = [&](char c) {
    // A full line is emitted only when another character follows, so a line of exactly kWidth
    // still ends through end() and is not flagged Continued.
    if (line.size() == MessageLine::kWidth) {
      out.addLine(line);
      out[out.size() - 1].Continued = 1;
      line.clear();
    }
    line.push_back(c);
  };
  auto end = [&] {
    AddBodyLine(out, line);
    line.clear();
  };
  std::size_t i = 0;
  while (i < s.size()) {
    const std::string_view rest = s.substr(i);
    if (rest.starts_with("\r\n") || rest[0] == '\x7F') {
      end();
      i += rest[0] == '\x7F' ? 1 : 2;
    } else if (rest.starts_with("<BR>")) {
      end();
      // An LF right after <BR> is consumed too, so a break followed by a newline ends just one
      // line.
      i += rest.substr(4).starts_with("\n") ? 5 : 4;
    } else if (rest.starts_with("?=\r\n")) {
      put('?');
      put('=');
      i += 4;  // the encoded word goes on in the next line
    } else if (rest[0] == '=' && rest.size() >= 3 && DecodeQpChar(rest.substr(0, 3)) != 0) {
      const char d = DecodeQpChar(rest.substr(0, 3));
      // "=3D20" is read as an encoded space and consumes five bytes.
      if (d == '=' && rest.substr(3).starts_with("20")) {
        put(' ');
        i += 5;
      } else {
        put(d);
        i += 3;
      }
    } else if (rest.starts_with("&nbsp;")) {
      put(' ');
      i += 6;
    } else {
      // A run of plain characters up to the next one that may start a rule.
      do {
        // The do/while always consumes at least one character, so a rule-start byte that matches
        // no rule (a lone CR, '<', '?' or '&') is kept as text and the loop still advances.
        put(s[i]);
      } while (++i < s.size() && !kRuleStart[static_cast<unsigned char>(s[i])]);
    }
  }
  // A last line without a line end is added without CR LF, so EndOpenLine can tell it is still
  // open.
  if (!line.empty()) out.addLine(line);
}

bool AolReader::begin(ReaderContext&) {
  std::array<char, 20> head{};
  // Needs at least 20 header bytes. The little-endian value at offset 16 must be below the file
  // size.
  if (file_.read(0, head.data(), head.size()) != head.size()) return false;
  const std::string_view h(head.data(), head.size());
  return h.starts_with(kSignature) && Le32(h, 16) < file_.size();
}

bool AolReader::next(ReaderContext& context) {
  // budget limits the bytes scanned in one call. Returning true once it runs out makes the caller
  // call again, resuming at pos_.
  uint64_t budget = kScanSlice;
  while (file_.remaining(pos_) >= 16) {
    const std::string_view v = file_.window(pos_, 16);
    const std::size_t hit = v.find(kRecordMark);
    // A mark needs 12 bytes from its start within the view: the 4-byte mark, a 4-byte number, and
    // "AOLH" at offset 8, which matches how readRecord reads it.
    if (hit == std::string_view::npos || v.size() - hit < 12) {
      // Keep the last bytes of the buffer: a mark may straddle its end.
      const std::size_t step = v.size() > 12 ? v.size() - 12 : 1;
      pos_ += step;
      if (budget <= step) return true;
      budget -= step;
      continue;
    }
    const uint64_t at = pos_ + hit;
    // pos_ moves just past the mark's first byte, so after a rejected record the scan resumes
    // inside it. readRecord may move pos_ further.
    pos_ = at + 1;
    // One record is handled per call.
    if (v.substr(hit + 8, 4) == "AOLH" && readRecord(context, at)) return true;
    if (budget <= hit + 1) return true;
    budget -= hit + 1;
  }
  // Fewer than 16 bytes remain, which ends the input.
  return false;
}

void AolReader::flushText() {
  if (text_.empty()) return;
  CutAolLines(text_, lines_);
  text_.clear();
}

void AolReader::flushCompressed() {
  if (compressed_.empty()) return;
  // uncompress gets kBuffer as its capacity and sets size to the bytes produced. Output that does
  // not fit gives Z_BUF_ERROR and the matching warning.
  if (inflated_.size() < kBuffer) inflated_.resize(kBuffer);
  uLongf size = kBuffer;
  const int rc = uncompress(reinterpret_cast<Bytef*>(inflated_.data()), &size,
                            reinterpret_cast<const Bytef*>(compressed_.data()), compressed_.size());
  // Cleared before the result is examined, so each gathered stream is inflated only once, whether
  // or not it succeeds.
  compressed_.clear();
  switch (rc) {
    case Z_OK:
      CutAolLines(std::string_view(inflated_).substr(0, size), lines_);
      return;
    case Z_DATA_ERROR:
      AddBodyLine(lines_, "WARNING! Compressed message text corrupted for this message!");
      return;
    case Z_MEM_ERROR:
      AddBodyLine(lines_, "WARNING! Not enough memory to decode this message text!");
      return;
    case Z_BUF_ERROR:
      AddBodyLine(lines_, "WARNING! Message text larger than 64 kB!");
      return;
    default:
      AddBodyLine(lines_, "WARNING! Unexpected error during message decompression!");
      return;
  }
}

bool AolReader::readRecord(ReaderContext& context, uint64_t at) {
  // Starts just after the 4-byte record mark.
  Cursor c(file_, at + 4, file_.size());
  const uint32_t a = c.num(4);
  c.skip(4);  // "AOLH"
  const uint32_t b = c.num(4);
  // A record whose first number is 117, or whose second number exceeds the first, is not read as a
  // message.
  if (!c.ok() || a == 117 || b > a) return false;
  const Field first = ReadField(c);
  // A message record must open with tag 1, type 2 and value 0.
  if (!c.ok() || first.tag != 1 || first.type != 2 || first.value != 0) return false;

  Header h;
  if (!ReadFields(c, h)) {
    context.countSkipped();  // an unknown tag or a record cut off by the end of the file
    // Moves past what was read, so the scan does not search the rejected fields again.
    pos_ = std::max(pos_, c.at());
    return true;
  }

  // The buffers are reset for each record, so nothing carries over from the previous message.
  lines_.clear();
  text_.clear();
  compressed_.clear();
  // The tag-24 seconds are preferred whenever they are usable, and the text date is the fallback.
  const int32_t date = UsableSeconds(h) ? kSerial1980 + static_cast<int32_t>(h.seconds / 86'400)
                                        : AolTextDate(h.date, context.options().compactDateOrder);
  const std::string dateText = DateText(date);
  // Even an unknown date gives a "Date: " line, so the header always has the same four lines and a
  // blank line.
  lines_.addLine(dateText.empty() ? std::string("Date: ") : "Date: " + dateText + " " + TimeText(h));
  lines_.addLine("From: " + h.sender);
  lines_.addLine("To: " + (h.receiver.empty() ? h.otherReceiver : h.receiver));
  lines_.addLine("Subject: " + h.subject);
  lines_.addLine("");
  // Marks where the body starts; EndOpenLine looks only past it.
  const std::size_t headerLines = lines_.size();

  bool quiet = false, dropStream = false;
  for (uint32_t n = 0; n < h.blocks; ++n) {
    if (!c.ahead("AOLFAOLH")) break;
    // Each block starts with "AOLFAOLH" and 4 more bytes, skipped as 12, followed by a kind field
    // (tag 12) and a length field (tag 13).
    c.skip(12);
    const Field kind = ReadField(c);
    const Field length = ReadField(c);
    if (!c.ok() || kind.tag != 12 || length.tag != 13) break;
    const uint64_t dataAt = c.at();
    // len is clamped to the bytes present, while skip uses the full length. A truncated block
    // therefore marks the cursor failed and ends the loop after this block is used.
    const uint64_t len = std::min<uint64_t>(length.value, file_.remaining(dataAt));
    c.skip(length.value);
    if (kind.value == kPlain) {
      // Plain text between a quiet begin and a quiet end is dropped.
      if (quiet) continue;
      // Text that would pass kBuffer causes what has been gathered to be flushed and the warning
      // added, and this block is dropped. Otherwise any pending compressed text is flushed first,
      // so the text keeps its order.
      if (text_.size() + len > kBuffer) {
        flushText();
        AddBodyLine(lines_, kTooLong);
      } else {
        flushCompressed();
        file_.append(dataAt, static_cast<std::size_t>(len), text_);
      }
    } else if (kind.value == kCompressed) {
      flushText();
      std::array<char, 2> magic{};
      // The zlib header bytes 78 9C start a new stream. Other compressed blocks continue the
      // current stream and are appended to it.
      const bool newStream =
          file_.read(dataAt, magic.data(), 2) == 2 && magic[0] == '\x78' && magic[1] == '\x9C';
      if (newStream) {
        flushCompressed();
        dropStream = false;
      }
      // After an overflow, the remaining pieces of that stream are skipped until the next stream
      // header.
      if (dropStream) continue;
      if (compressed_.size() + len > kBuffer) {
        compressed_.clear();
        AddBodyLine(lines_, kTooLong);
        dropStream = true;  // the rest of this stream cannot be inflated alone
      } else {
        file_.append(dataAt, static_cast<std::size_t>(len), compressed_);
      }
    } else if (kind.value == kQuietBegin) {
      quiet = true;
    } else if (kind.value == kQuietEnd) {
      quiet = false;
    } else if (kind.value == kEmbedded) {
      // Both buffers are flushed and the open line is ended, so the embedded header starts on a
      // line of its own.
      flushText();
      flushCompressed();
      EndOpenLine(lines_, headerLines);
      Cursor e(file_, dataAt, dataAt + len);
      Header f;
      ReadFields(e, f);  // what it gives up to an unknown tag is shown
      std::string embeddedDate = f.date;
      // The tag-5 text wins. Otherwise usable seconds are formatted like the record's own date.
      if (embeddedDate.empty() && UsableSeconds(f))
        embeddedDate = DateText(kSerial1980 + static_cast<int32_t>(f.seconds / 86'400)) + " " + TimeText(f);
      AddBodyLine(lines_, "Date: " + embeddedDate);
      AddBodyLine(lines_, "From: " + f.sender);
      AddBodyLine(lines_, "To: " + (f.receiver.empty() ? f.otherReceiver : f.receiver));
      AddBodyLine(lines_, "Subject: " + f.subject);
      AddBodyLine(lines_, "-------------------------");
      AddBodyLine(lines_, "");
    } else if (!SkippedKind(kind.value)) {
      break;  // an unknown kind ends the body
    }
    if (!c.ok()) break;
  }
  flushText();
  flushCompressed();
  // max keeps pos_ from moving backwards.
  pos_ = std::max(pos_, c.at());

  // The lines are scanned from the top as a mail header. A rejected record is counted as skipped,
  // but the call still returns true because the record was consumed.
  MailHeaderResult r = ScanMailHeader(lines_, 0, FormatName(context), context.owner());
  if (!r.accepted) {
    context.countSkipped();
    return true;
  }
  mbox::WriteMail(context, r.fields, mbox::MessageBody{lines_, r.firstBodyLine, r.bodyKind}, true);
  return true;
}

}  // namespace vn::readers::binary
