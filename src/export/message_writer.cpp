/*
 * Writes exported messages in each output format behind the MessageWriter interface, and
 * makeWriter picks the writer by format. TextWriter keeps up to two mailboxes and buffers
 * formatted messages per mailbox, appending them in blocks of kFlushAt bytes. For Eudora it also
 * builds each mailbox's table of contents in memory and writes it whole, with descmap.pce, in
 * finish(). MboxWriter and CsvWriter each use a BufferedWriter buffer, and EmlWriter writes one
 * file per message at once. All file access goes through the given OutputFiles, whose error text a
 * writer copies into error_ on failure; the calls run start(), write() per message, then finish().
 */
#include "export/message_writer.h"

#include <array>
#include <cstring>

#include "base/date_serial.h"
#include "base/text_util.h"
#include "export/dbase_writer.h"
#include "export/internet_message.h"
#include "export/layouts.h"

namespace vn::exporting {
namespace {

// Also the block size in which scanSeparators reads a mailbox; 1 << 20 is 1,048,576 bytes.
constexpr std::size_t kFlushAt = 1 << 20;  // bytes buffered before an append

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // A path without "/" lies in the current directory ".".
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---------------------------------------------------------------------------
// Eudora table of contents: a 104-byte header (the mailbox name at byte 8,
// 0 for an in-box or 1 for an out-box at byte 40), then one 218-byte entry
// per message: its byte offset in the mailbox and its length (little-endian
// 32 bits at 0 and 4), the seconds since 1970 of its date (at 8), the state
// 1 "read" (at 12), and, blank padded, the date text (32 bytes at 26), the
// sender (64 at 58) and the subject (64 at 122).

constexpr std::size_t kTocHeader = 104;
constexpr std::size_t kTocEntry = 218;

void putLe32(std::string* s, std::size_t at, uint32_t v) {
  // Least significant byte first: 0x01020304 is stored as bytes 04 03 02 01.
  for (int k = 0; k < 4; ++k) (*s)[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

void putText(std::string* s, std::size_t at, std::size_t width, std::string_view text) {
  // Text longer than `width` is cut; shorter text is padded with blanks.
  for (std::size_t k = 0; k < width; ++k) (*s)[at + k] = k < text.size() ? text[k] : ' ';
}

std::string tocEntry(uint64_t offset, uint64_t length, const ExportMessage& m) {
  std::string e(kTocEntry, '\0');
  // The casts keep only the low 32 bits of offset and length, all the entry can hold.
  putLe32(&e, 0, static_cast<uint32_t>(offset));
  putLe32(&e, 4, static_cast<uint32_t>(length));
  // The day serial minus 61730 times 86400, plus (time - 1) / 100 when the time serial is
  // positive; a date of 0 or less gives 0. Date 61731 with time 360001 gives 86400 + 3600 = 90000.
  // A negative result is stored as 0.
  const int64_t seconds = m.date > 0 ? (int64_t{m.date} - 61730) * 86400 + (m.time > 0 ? (m.time - 1) / 100 : 0) : 0;
  putLe32(&e, 8, seconds > 0 ? static_cast<uint32_t>(seconds) : 0);
  // Every entry built here is marked read (state 1).
  e[12] = 1;
  putText(&e, 26, 32, dayText(m.date) + " " + monthName(m.date) + " " + yearText(m.date) + " " +
                          timeText(m.time, true));
  // For out-box mail the entry names the receiver, else the sender.
  putText(&e, 58, 64, m.outbox ? m.to.shown() : m.from.shown());
  putText(&e, 122, 64, m.subject);
  return e;
}

std::string tocHeader(const std::string& mailbox, bool outbox) {
  std::string h(kTocHeader, '\0');
  std::string name = fileNameOf(mailbox);
  // The name is stored without its extension ("/m/Out.mbx" gives "Out"), cut to 32 bytes by
  // putText.
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  putText(&h, 8, 32, name);
  h[40] = outbox ? 1 : 0;
  return h;
}

/// Offsets of the "From ???@???" lines of a mailbox (the entries of a table
/// of contents for a mailbox that has none), read in blocks.
bool scanSeparators(OutputFiles& files, const std::string& path, uint64_t size, std::vector<uint64_t>* starts) {
  static constexpr std::string_view kSep = "From ???@???";
  std::string block;
  std::string carry;  // the end of the previous block, for separators across the border
  bool lineStart = true;
  for (uint64_t pos = 0; pos < size; pos += kFlushAt) {
    if (!files.readAt(path, pos, kFlushAt, &block)) return false;
    // `carry` is the last 12 bytes already scanned, so a separator that crosses a block border is
    // still found; `base` is the file offset of both[0].
    const std::string both = carry + block;
    const uint64_t base = pos - carry.size();
    for (std::size_t i = 0; i < both.size(); ++i) {
      // both[0] is a line start when the byte before it ended a line, which lineStart carries
      // across blocks; the first byte of the file counts as a line start.
      const bool atStart = i == 0 ? lineStart : both[i - 1] == '\n';
      // A separator lying wholly inside `carry` was already recorded in the previous round at the
      // same offset, so the check against the last entry keeps it from being added twice. The
      // offsets come out in ascending order.
      if (atStart && both.compare(i, kSep.size(), kSep) == 0 && i + kSep.size() <= both.size() &&
          (starts->empty() || starts->back() != base + i))
        starts->push_back(base + i);
    }
    const std::size_t keep = std::min<std::size_t>(both.size(), kSep.size());
    // lineStart now tells whether the byte just before the kept tail is "\n"; when `both` is no
    // longer than the tail, the earlier value still applies.
    lineStart = both.size() > keep ? both[both.size() - keep - 1] == '\n' : lineStart;
    carry = both.substr(both.size() - keep);
    // A block shorter than kFlushAt means the end of the file was reached.
    if (block.size() < kFlushAt) break;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Text formats (TAPCIS, OzWin II, Eudora, Generic Mail 1 and 2, Unix News)

class TextWriter : public MessageWriter {
 public:
  TextWriter(ExportFormat f, DatabaseKind kind, ExportTarget target, TextOptions o, OutputFiles& files)
      : format_(f), target_(std::move(target)), options_(o), files_(files) {
    // The second mailbox gets a path only for a kind and format with two mailboxes; otherwise it
    // stays empty and every message goes to the first.
    boxes_[0].path = target_.first;
    if (hasTwoMailboxes(f, kind)) boxes_[1].path = target_.second;
  }

  bool start() override {
    for (Box& b : boxes_) {
      if (b.path.empty()) continue;
      b.base = 0;
      // Appending to an existing file starts base at its size; otherwise the file is created or
      // emptied and base stays 0.
      if (target_.append && files_.exists(b.path)) {
        if (!files_.size(b.path, &b.base)) return fail();
      } else if (!files_.create(b.path)) {
        return fail();
      }
      // startToc reads b.base, so it must come after the size is known.
      if (format_ == ExportFormat::Eudora && !startToc(b)) return false;
    }
    return true;
  }

  bool write(const ExportMessage& m, bool* written) override {
    // Out-box mail goes to the second mailbox only when that mailbox has a path.
    Box& b = boxes_[!boxes_[1].path.empty() && m.outbox ? 1 : 0];
    const std::string text = formatMessage(format_, m, options_);
    // The entry offset is the file size when the buffer started plus the bytes buffered before
    // this message, which is where the message will land once flushed.
    if (format_ == ExportFormat::Eudora) b.toc += tocEntry(b.base + b.buffer.size(), text.size(), m);
    if (m.outbox) b.outbox = true;
    b.buffer += text;
    *written = true;
    // Flushing only once the buffer reaches kFlushAt keeps the file writes to blocks of about 1
    // MiB.
    return b.buffer.size() < kFlushAt || flush(b);
  }

  bool finish() override {
    for (Box& b : boxes_)
      if (!b.path.empty() && !flush(b)) return false;
    if (format_ != ExportFormat::Eudora) return true;
    for (Box& b : boxes_) {
      if (b.path.empty()) continue;
      const std::string toc = tocPathOf(b.path);
      // The table is rewritten whole, since b.toc already holds the entries that startToc kept or
      // rebuilt.
      if (!files_.create(toc) || !files_.append(toc, b.toc)) return fail();
    }
    // descmap.pce is handled only for Eudora, after every mailbox and table is written.
    return writeDescmap();
  }

 private:
  // One mailbox file with its pending bytes; index 0 is the first (in-box) file and index 1 the
  // out-box file.
  struct Box {
    std::string path;
    std::string buffer;
    uint64_t base = 0;  // size of the file when the buffer starts
    std::string toc;    // Eudora: the whole table of contents
    bool outbox = false;
  };

  bool fail() {
    // The error text is taken from the OutputFiles right after the failing call, so error() names
    // that call's cause.
    error_ = files_.error();
    return false;
  }

  bool flush(Box& b) {
    if (b.buffer.empty()) return true;
    if (!files_.append(b.path, b.buffer)) return fail();
    // base moves past the appended bytes, so later table entries still get the right file offsets.
    b.base += b.buffer.size();
    b.buffer.clear();
    return true;
  }

  /// The table of contents an appended mailbox starts from: the one it has
  /// (whole entries only), or one listing the messages it holds.
  bool startToc(Box& b) {
    // The header of the second box gets the out-box flag.
    b.toc = tocHeader(b.path, &b == &boxes_[1]);
    // A new or empty mailbox starts from a fresh header with no entries.
    if (b.base == 0) return true;
    const std::string path = tocPathOf(b.path);
    if (files_.exists(path)) {
      std::string old;
      if (!files_.readAll(path, &old)) return fail();
      if (old.size() >= kTocHeader) {
        // A partial entry at the end is dropped: 104 + 3 × 218 + 50 bytes keep 104 + 654 = 758.
        // The old header is kept as it is.
        b.toc = old.substr(0, kTocHeader + (old.size() - kTocHeader) / kTocEntry * kTocEntry);
        return true;
      }
    }
    // With no usable table, entries are rebuilt from the separators found up to the old size. Each
    // entry runs to the next separator, and the last one runs to the end of the file. Each
    // describes a default ExportMessage, so only its offset and length come from the mailbox.
    std::vector<uint64_t> starts;
    if (!scanSeparators(files_, b.path, b.base, &starts)) return fail();
    ExportMessage none;
    for (std::size_t k = 0; k < starts.size(); ++k) {
      const uint64_t end = k + 1 < starts.size() ? starts[k + 1] : b.base;
      b.toc += tocEntry(starts[k], end - starts[k], none);
    }
    return true;
  }

  /// descmap.pce beside the mailboxes: the lines it has, and a line for
  /// each of our mailboxes that it does not list yet.
  bool writeDescmap() {
    // descmap.pce lies in the directory of the first mailbox.
    const std::string path = directoryOf(target_.first) + "/descmap.pce";
    std::string content;
    if (files_.exists(path) && !files_.readAll(path, &content)) return fail();
    std::string added;
    for (const Box& b : boxes_) {
      const std::string line = b.path.empty() ? std::string() : descmapLine(fileNameOf(b.path));
      if (line.empty()) continue;
      // A line already present, in any letter case, is not added again; a mailbox whose name does
      // not end in "MBX" yields no line at all.
      if (readers::FindNoCase(content, line) != std::string::npos) continue;
      added += line;
    }
    if (added.empty()) return true;
    // When the file does not end with a line end, one is put first so the new lines start on their
    // own line.
    if (!content.empty() && content.back() != '\n') added = "\r\n" + added;
    return files_.append(path, added) || fail();
  }

  ExportFormat format_;
  ExportTarget target_;
  TextOptions options_;
  OutputFiles& files_;
  std::array<Box, 2> boxes_;
};

// ---------------------------------------------------------------------------
// Writers of one file that buffer their output and append it in blocks

class BufferedWriter : public MessageWriter {
 public:
  BufferedWriter(ExportTarget target, OutputFiles& files) : target_(std::move(target)), files_(files) {}
  // finish() only writes out what start() and write() left in the buffer.
  bool finish() override { return flush(); }

 protected:
  bool fail() {
    error_ = files_.error();
    return false;
  }
  /// Appends the buffer when it has grown past the block size (or always).
  bool flush(bool always = true) {
    // With always false, the buffer is kept until it reaches kFlushAt bytes.
    if (buffer_.empty() || (!always && buffer_.size() < kFlushAt)) return true;
    if (!files_.append(target_.first, buffer_)) return fail();
    buffer_.clear();
    return true;
  }

  ExportTarget target_;
  OutputFiles& files_;
  std::string buffer_;
};

// ---------------------------------------------------------------------------
// mbox with mboxrd quoting

class MboxWriter : public BufferedWriter {
 public:
  using BufferedWriter::BufferedWriter;

  bool start() override {
    // Without append, or when the file does not exist yet, the mbox is created or emptied.
    if (!target_.append || !files_.exists(target_.first)) return files_.create(target_.first) || fail();
    // A message needs an empty line before its "From " line.
    uint64_t size = 0;
    if (!files_.size(target_.first, &size)) return fail();
    if (size == 0) return true;
    std::string tail;
    // Reads the last two bytes (one when the file holds one byte) and queues the line ends still
    // missing before the next "From " line. A file ending "a\n" gets "\n", one ending "ab" gets
    // "\n\n", and one ending "\n\n" gets nothing.
    if (!files_.readAt(target_.first, size >= 2 ? size - 2 : 0, 2, &tail)) return fail();
    if (tail.size() == 2 && tail == "\n\n") return true;
    buffer_ = tail.back() == '\n' ? "\n" : "\n\n";
    return true;
  }

  bool write(const ExportMessage& m, bool* written) override {
    buffer_ += mboxFromLine(m);
    buffer_ += '\n';
    // LF line ends with mboxrd quoting; the '\n' after it is the empty line that must come before
    // the next "From " line.
    buffer_ += internetMessage(m, "\n", true);
    buffer_ += '\n';
    *written = true;
    return flush(false);
  }
};

// ---------------------------------------------------------------------------
// One .eml file per message, named by its number, in a directory

class EmlWriter : public MessageWriter {
 public:
  EmlWriter(ExportTarget target, OutputFiles& files) : target_(std::move(target)), files_(files) {}

  bool start() override { return files_.makeDirectory(target_.first) || fail(); }

  bool write(const ExportMessage& m, bool* written) override {
    // Message 812 goes to "<directory>/812.eml".
    const std::string path = target_.first + "/" + std::to_string(m.number) + ".eml";
    *written = !(target_.append && files_.exists(path));
    if (!*written) return true;
    // Each .eml file uses CRLF line ends and no mboxrd quoting.
    return (files_.create(path) && files_.append(path, internetMessage(m, "\r\n", false))) || fail();
  }

  bool finish() override { return true; }

 private:
  bool fail() {
    error_ = files_.error();
    return false;
  }
  ExportTarget target_;
  OutputFiles& files_;
};

// ---------------------------------------------------------------------------
// CSV list (RFC 4180, UTF-8): one line per message

class CsvWriter : public BufferedWriter {
 public:
  using BufferedWriter::BufferedWriter;

  bool start() override {
    uint64_t size = 0;
    // Appending to a file that already has content adds no second header line.
    if (target_.append && files_.exists(target_.first) && files_.size(target_.first, &size) && size > 0)
      return true;
    if (!files_.create(target_.first)) return fail();
    buffer_ = "Date,Time,Sender,Sender address,Receivers,Subject,Database,Section\r\n";
    return true;
  }

  bool write(const ExportMessage& m, bool* written) override {
    std::string receivers = person(m.to);
    // Receivers are the To person and each copy, joined by "; "; when the To entry is empty, the
    // first copy starts the list without a separator.
    for (const ExportPerson& p : m.copies) receivers += (receivers.empty() ? "" : "; ") + person(p);
    const CivilDate d = civilDate(m.date);
    char date[16] = "";
    // A date serial of 0 or less leaves the date empty, and a time of 0 or less leaves the time
    // empty.
    if (m.date > 0) std::snprintf(date, sizeof date, "%04d-%02d-%02d", d.year, d.month, d.day);
    field(date);
    field(m.time > 0 ? timeText(m.time, true) : std::string());
    field(m.from.name);
    field(m.from.address);
    field(receivers);
    field(m.subject);
    field(m.database);
    // The last column holds the newsgroup name for news and the section for every other kind.
    field(m.kind == DatabaseKind::Newsgroup ? m.database : m.section, true);
    *written = true;
    return flush(false);
  }

 private:
  static std::string person(const ExportPerson& p) {
    // Name and address equal, or no address, give the name; a missing name or "Name Unknown" gives
    // the address; else "Name <address>".
    if (p.address.empty() || p.address == p.name) return p.name;
    if (p.name.empty() || p.name == "Name Unknown") return p.address;
    return p.name + " <" + p.address + ">";
  }

  void field(std::string_view value, bool last = false) {
    // Converted from Windows-1252 to UTF-8 before the quoting test.
    const std::string v = windows1252ToUtf8(value);
    // A value with a comma, quote, CR or LF is put in quotes with each quote doubled: He said "hi"
    // becomes "He said ""hi""".
    if (v.find_first_of(",\"\r\n") != std::string::npos) {
      buffer_ += '"';
      for (char c : v) {
        if (c == '"') buffer_ += '"';
        buffer_ += c;
      }
      buffer_ += '"';
    } else {
      buffer_ += v;
    }
    buffer_ += last ? "\r\n" : ",";
  }
};

}  // namespace

std::string tocPathOf(const std::string& mailbox) {
  const std::size_t slash = mailbox.rfind('/');
  const std::size_t dot = mailbox.rfind('.');
  // A dot before the last slash belongs to a directory, so ".toc" is added: "/m.d/In" gives
  // "/m.d/In.toc", while "/m/In.mbx" gives "/m/In.toc".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return mailbox + ".toc";
  return mailbox.substr(0, dot) + ".toc";
}

std::string descmapLine(const std::string& fileName) {
  // The test ignores letter case. "In.mbx" gives "In,In.mbx,M,N\r\n", with the last four
  // characters cut for the first field.
  if (fileName.size() < 4 || !readers::EqualsNoCase(fileName.substr(fileName.size() - 3), "MBX")) return {};
  return fileName.substr(0, fileName.size() - 4) + "," + fileName + ",M,N\r\n";
}

std::vector<std::string> companionFiles(ExportFormat f, const ExportTarget& target) {
  std::vector<std::string> out;
  if (f == ExportFormat::Eudora) {
    // One table of contents for each mailbox path that is set.
    for (const std::string& p : {target.first, target.second})
      if (!p.empty()) out.push_back(tocPathOf(p));
  } else if (f == ExportFormat::DBase) {
    out.push_back(memoPathOf(target.first));
  }
  return out;
}

std::unique_ptr<MessageWriter> makeWriter(ExportFormat f, DatabaseKind kind, const ExportTarget& target,
                                          const TextOptions& options, OutputFiles& files) {
  switch (f) {
    case ExportFormat::Mbox:
      return std::make_unique<MboxWriter>(target, files);
    case ExportFormat::Eml:
      return std::make_unique<EmlWriter>(target, files);
    case ExportFormat::Csv:
      return std::make_unique<CsvWriter>(target, files);
    case ExportFormat::DBase:
      return makeDBaseWriter(target, options, files);
    default:
      // Every other format goes to TextWriter.
      return std::make_unique<TextWriter>(f, kind, target, options, files);
  }
}

}  // namespace vn::exporting
