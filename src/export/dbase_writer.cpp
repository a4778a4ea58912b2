/*
 * Writes messages as a dBase III table with a memo file, either to a new pair of files or appended
 * to an existing pair. DBaseWriter is driven as start, then any number of write calls, then
 * finish. start creates or checks the files; write puts each text into the memo at once but
 * buffers the table record; flush appends the buffered records, then updates the memo's free-block
 * number and the table header. numbers_ holds every message number in the table, so a repeated
 * message is skipped.
 */
#include "export/dbase_writer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "base/date_serial.h"

namespace vn::exporting {
namespace {

struct Field {
  const char* name;
  char type;
  uint8_t length;
};

// The order and lengths here set both the descriptors and the byte layout that write builds field
// by field, so the two must change together.
constexpr std::array<Field, 12> kFields = {{
    {"NUMBER", 'N', 10},
    {"SECTION", 'N', 10},
    {"REFNUMBER", 'N', 10},
    {"SUBJECT", 'C', 100},
    {"FROMNAME", 'C', 40},
    {"FROMADDR", 'C', 60},
    {"TONAME", 'C', 40},
    {"TOADDR", 'C', 60},
    {"MSGDATE", 'C', 10},
    {"MSGTIME", 'C', 5},
    {"OUTBOX", 'L', 1},
    {"MSGTEXT", 'M', 10},
}};
constexpr std::size_t kFieldCount = kFields.size();

// The header is 32 bytes, plus 32 per field, plus the 0x0D terminator: 417 bytes for twelve
// fields.
constexpr std::size_t kHeaderLength = 32 + 32 * kFieldCount + 1;
constexpr std::size_t recordLength() {
  std::size_t n = 1;
  // The leading 1 is the deletion flag. With these fields a record is 357 bytes.
  for (std::size_t k = 0; k < kFieldCount; ++k) n += kFields[k].length;
  return n;
}
constexpr std::size_t kRecordLength = recordLength();
constexpr std::size_t kBlock = 512;

void putLe(std::string* s, std::size_t at, uint32_t v, int bytes) {
  // The low byte is written first. `s` must already hold at least at + bytes bytes.
  for (int k = 0; k < bytes; ++k) (*s)[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

uint32_t getLe(std::string_view s, std::size_t at, int bytes) {
  uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(s[at + k]);
  return v;
}

std::string header(uint32_t records, bool dosText) {
  std::string h(kHeaderLength, '\0');
  h[0] = static_cast<char>(0x83);
  const CivilDate today = civilDate(todaySerial());
  // The year is stored in one byte as years since 1900.
  h[1] = static_cast<char>(today.year - 1900);
  h[2] = static_cast<char>(today.month);
  h[3] = static_cast<char>(today.day);
  putLe(&h, 4, records, 4);
  putLe(&h, 8, kHeaderLength, 2);
  putLe(&h, 10, kRecordLength, 2);
  h[29] = dosText ? 0x01 : 0x03;
  for (std::size_t k = 0; k < kFieldCount; ++k) {
    const std::size_t at = 32 + 32 * k;
    std::memcpy(&h[at], kFields[k].name, std::strlen(kFields[k].name));
    h[at + 11] = kFields[k].type;
    h[at + 16] = static_cast<char>(kFields[k].length);
  }
  // Descriptor bytes that are not set stay zero. openExisting compares exactly these descriptor
  // bytes.
  h[kHeaderLength - 1] = 0x0D;
  return h;
}

class DBaseWriter : public MessageWriter {
 public:
  DBaseWriter(ExportTarget target, TextOptions o, OutputFiles& files)
      : table_(std::move(target.first)), memo_(memoPathOf(table_)), append_(target.append), options_(o),
        files_(files) {}

  bool start() override {
    if (append_ && files_.exists(table_)) return openExisting();
    // A new table starts with a record count of zero and the end-of-file byte right after the
    // header, so flush's first write lands on that byte.
    if (!files_.create(table_) || !files_.append(table_, header(0, options_.ansiToAscii) + "\x1A")) return fail();
    std::string block0(kBlock, '\0');
    // The new memo's block 0 names block 1 as the next free block, matching nextBlock_.
    putLe(&block0, 0, 1, 4);
    if (!files_.create(memo_) || !files_.append(memo_, block0)) return fail();
    records_ = 0;
    nextBlock_ = 1;
    return true;
  }

  bool write(const ExportMessage& m, bool* written) override {
    *written = numbers_.insert(m.number).second;
    if (!*written) return true;
    // The memo first: a record never points at a block that is not there.
    std::string text = m.text;
    if (options_.ansiToAscii) ansiToAscii(&text);
    for (char& c : text)
      if (c == 0x1A) c = ' ';
    uint32_t block = 0;
    if (!text.empty()) {
      block = nextBlock_;
      text += "\x1A\x1A";
      // A 1000-byte text plus its two end bytes is 1002 bytes, padded to 1024. It takes two
      // blocks, and nextBlock_ moves by 2.
      text.resize((text.size() + kBlock - 1) / kBlock * kBlock, '\0');
      if (!files_.writeAt(memo_, uint64_t{block} * kBlock, text)) return fail();
      nextBlock_ += static_cast<uint32_t>(text.size() / kBlock);
    }
    std::string rec(1, ' ');
    const CivilDate d = civilDate(m.date);
    char date[16] = "", time[8] = "";
    // A zero or negative date or time leaves its field blank.
    if (m.date > 0) std::snprintf(date, sizeof date, "%04d-%02d-%02d", d.year, d.month, d.day);
    if (m.time > 0) {
      const ClockTime t = clockTime(m.time);
      std::snprintf(time, sizeof time, "%02d:%02d", t.hours, t.minutes);
    }
    number(&rec, m.number, 10);
    number(&rec, m.sectionNumber, 10);
    number(&rec, m.refNumber, 10);
    text_(&rec, m.subject, 100);
    text_(&rec, m.from.name, 40);
    text_(&rec, m.from.address, 60);
    text_(&rec, m.to.name, 40);
    text_(&rec, m.to.address, 60);
    text_(&rec, date, 10);
    text_(&rec, time, 5);
    // OUTBOX is T or F only for mail; other kinds get a blank.
    rec += m.kind == DatabaseKind::Mail ? (m.outbox ? 'T' : 'F') : ' ';
    if (block) {
      number(&rec, block, 10);
    } else {
      rec.append(10, ' ');
    }
    pending_ += rec;
    ++pendingCount_;
    // Records collect in memory until they reach 1 MiB and are then flushed at once; finish writes
    // whatever is left.
    return pending_.size() < (1u << 20) || flush();
  }

  bool finish() override { return flush(); }

 private:
  static void number(std::string* rec, uint32_t v, std::size_t width) {
    std::string s = std::to_string(v);
    // When a value is wider than the field, only the rightmost digits are kept. The value is then
    // padded on the left so it is right-aligned.
    if (s.size() > width) s = s.substr(s.size() - width);
    rec->append(width - s.size(), ' ');
    rec->append(s);
  }
  static void text_(std::string* rec, std::string_view v, std::size_t width) {
    // Text longer than the field is cut, and shorter text is padded with blanks on the right.
    v = v.substr(0, width);
    rec->append(v);
    rec->append(width - v.size(), ' ');
  }

  bool fail() {
    error_ = files_.error();
    return false;
  }

  bool badLayout() {
    error_ = table_ + " is not a message table written by this export; choose another file name.";
    return false;
  }

  /// Checks the layout of an existing table and memo file and reads the
  /// message numbers the table holds.
  bool openExisting() {
    std::string h;
    if (!files_.readAt(table_, 0, kHeaderLength, &h)) return fail();
    const std::string want = header(0, false);
    // Only the version, the lengths and the field descriptors must match. The date, the count and
    // the code-page byte may differ.
    if (h.size() < kHeaderLength || static_cast<unsigned char>(h[0]) != 0x83 ||
        getLe(h, 8, 2) != kHeaderLength || getLe(h, 10, 2) != kRecordLength ||
        h.compare(32, 32 * kFieldCount, want, 32, 32 * kFieldCount) != 0)
      return badLayout();
    // A damaged count or free-block number must not send the writes far
    // past the ends of the files: both are held to what the files hold.
    uint64_t tableSize = 0, memoSize = 0;
    if (!files_.size(table_, &tableSize)) return fail();
    // A 417-byte header followed by three full 357-byte records makes a 1488-byte file, so the
    // count is held to 3 even if the header says 10.
    records_ = static_cast<uint32_t>(std::min<uint64_t>(getLe(h, 4, 4), (tableSize - kHeaderLength) / kRecordLength));
    std::string block0;
    if (!files_.exists(memo_) || !files_.readAt(memo_, 0, 4, &block0) || block0.size() < 4 ||
        !files_.size(memo_, &memoSize))
      return badLayout();
    // New texts go after everything the memo file holds, whatever its
    // header says.
    nextBlock_ = static_cast<uint32_t>(std::max<uint64_t>(1, (memoSize + kBlock - 1) / kBlock));
    std::string rows;
    constexpr uint32_t kChunk = 4096;
    // Rows are read 4096 at a time, which keeps memory bounded for large tables.
    for (uint32_t done = 0; done < records_; done += kChunk) {
      const uint32_t n = std::min(kChunk, records_ - done);
      if (!files_.readAt(table_, kHeaderLength + uint64_t{done} * kRecordLength, n * kRecordLength, &rows))
        return fail();
      for (std::size_t at = 0; at + kRecordLength <= rows.size(); at += kRecordLength)
        numbers_.insert(static_cast<uint32_t>(std::strtoul(rows.substr(at + 1, 10).c_str(), nullptr, 10)));
    }
    return true;
  }

  bool flush() {
    // With nothing buffered there is nothing to write, so calling finish right after a flush does
    // nothing.
    if (pendingCount_ == 0) return true;
    // Records over the old end-of-file mark, a new mark, then the memo's
    // next free block, and last the record count.
    const uint64_t at = kHeaderLength + uint64_t{records_} * kRecordLength;
    std::string block0(4, '\0');
    putLe(&block0, 0, nextBlock_, 4);
    // Truncating right after the new end byte drops anything that followed the old end of the
    // file.
    if (!files_.writeAt(table_, at, pending_ + "\x1A") || !files_.truncate(table_, at + pending_.size() + 1) ||
        !files_.writeAt(memo_, 0, block0))
      return fail();
    records_ += pendingCount_;
    std::string h = header(records_, options_.ansiToAscii);
    // Only the first 12 header bytes are rewritten: version, date, count and lengths. On an
    // append, the existing file's code-page byte stays as it was.
    if (!files_.writeAt(table_, 0, std::string_view(h).substr(0, 12))) return fail();
    pending_.clear();
    pendingCount_ = 0;
    return true;
  }

  std::string table_, memo_;
  bool append_;
  TextOptions options_;
  OutputFiles& files_;
  uint32_t records_ = 0;
  uint32_t nextBlock_ = 1;
  std::unordered_set<uint32_t> numbers_;
  std::string pending_;
  uint32_t pendingCount_ = 0;
};

}  // namespace

std::string memoPathOf(const std::string& table) {
  const std::size_t slash = table.rfind('/');
  const std::size_t dot = table.rfind('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExt ? table.substr(0, dot) : table;
  // Only the first letter of the extension decides the case: "msgs.dbf" gives "msgs.dbt" and
  // "Mail.DBF" gives "Mail.DBT". A dot before the last slash is not an extension, so "a.b/file"
  // gives "a.b/file.DBT".
  const bool lower = hasExt && dot + 1 < table.size() && std::islower(static_cast<unsigned char>(table[dot + 1]));
  return stem + (lower ? ".dbt" : ".DBT");
}

std::unique_ptr<MessageWriter> makeDBaseWriter(const ExportTarget& target, const TextOptions& options,
                                               OutputFiles& files) {
  return std::make_unique<DBaseWriter>(target, options, files);
}

}  // namespace vn::exporting
