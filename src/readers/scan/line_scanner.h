#pragma once
// The shared scanning machine of the mbox-family readers: turns the bytes of
// the scan window into MessageLines entries.
//
// Line ends are CR LF, a lone LF or a lone CR (the old Macintosh line end);
// all three are accepted everywhere and the line end is not stored. A line
// is added as an entry when it ends, split into entries of 400 characters
// with `Continued` set on every entry but the last. The bytes of a line are
// stored as written: quoted-printable escapes and soft line breaks belong to
// bodies that declare that encoding and are decoded with them (a header line
// ending in "=" or a boundary line like "--=-=-=" is not touched here).
//
// The readers drive the machine one step at a time and test for message
// boundaries between steps: at line starts, or at the stop characters they
// name (a step copies plain text in runs and stops before each of them).

#include <array>
#include <cstdint>
#include <string_view>

#include "readers/decode/message_lines.h"
#include "readers/scan/scan_window.h"

namespace vn::readers::scan {

/// Bytes before which a step stops, so the reader can test the position.
/// The table also marks the bytes the machine itself must look at (line
/// ends), so a run of plain text is found with one lookup
/// per byte.
class StopSet {
 public:
  StopSet() {
    table_.fill(false);
    table_['\n'] = table_['\r'] = true;
  }
  StopSet& add(unsigned char c) {
    table_[c] = true;
    stop_[c] = true;
    return *this;
  }
  StopSet& add(std::string_view chars) {
    for (char c : chars) add(static_cast<unsigned char>(c));
    return *this;
  }
  /// True for a byte the reader asked to stop at.
  bool has(int c) const { return c >= 0 && stop_[static_cast<unsigned char>(c)]; }
  /// True for a byte that ends a run of plain text.
  bool endsRun(unsigned char c) const { return table_[c]; }

 private:
  std::array<bool, 256> table_;
  std::array<bool, 256> stop_{};
};

/// What one step consumed.
enum class Step : uint8_t {
  Text,       // characters were added to the current line
  LineEnd,    // a line ended and was added to the list
  End,        // nothing left to read
};

class LineScanner {
 public:
  /// Entries kept per list. A message longer than this (a huge attachment,
  /// or a file without boundaries) keeps its first entries only: the stored
  /// text is cut at 64,000 bytes anyway, and the memory of a reader stays
  /// bounded whatever the file holds. The scan still reads to the end of the
  /// message.
  static constexpr std::size_t kMaxEntries = 100'000;

  /// Opens the file (see ScanWindow::open).
  bool open(const std::string& path);
  void close() { window_.close(); }

  ScanWindow& window() { return window_; }
  const ScanWindow& window() const { return window_; }
  bool atEnd() const { return window_.atEnd(); }

  /// True when the scan position is the first byte of a physical line (the
  /// start of the file, or right after a line end).
  bool atLineStart() const { return lineStart_; }
  /// Characters of the current line not yet added to the list.
  std::size_t pendingLength() const { return len_; }

  /// Consumes the unit at the scan position (a line end or one character)
  /// and then text up to the next byte of `stops` or up to and including the
  /// next line end; finished entries go to `out`.
  Step step(MessageLines& out, const StopSet& stops);

  /// Adds the characters of an unfinished line to `out` as a line of their
  /// own (at a message boundary inside a line, or at the end of the file).
  void finishLine(MessageLines& out);
  /// Drops the characters of an unfinished line.
  void dropLine() { len_ = 0; }

  /// Moves the scan position on without collecting anything (text between
  /// messages). Keeps track of line starts.
  void skip(std::size_t n = 1);

 private:
  void put(char c, MessageLines& out);
  void putRun(std::string_view run, MessageLines& out);
  /// Consumes a line end at the scan position if there is one.
  bool lineEnd(MessageLines& out);
  void emit(MessageLines& out, bool continued);
  /// Length of the line end at offset k (2 for CR LF, 1 for LF or a lone CR, else 0).
  std::size_t lineEndAt(std::size_t k) const;

  ScanWindow window_;
  std::array<char, MessageLine::kWidth> line_{};
  std::size_t len_ = 0;
  bool lineStart_ = true;
};

/// The raw text of the line that begins at the scan position, without its
/// line end, at most `max` bytes.
std::string_view RawLineAhead(const ScanWindow& window, std::size_t max);
/// True when the line at the scan position is empty.
bool EmptyLineAhead(const ScanWindow& window);
/// True for "A" to "Z" and "a" to "z".
inline bool IsAsciiLetter(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

/// Appends one entry holding `text` (at most 400 characters) with its
/// continuation flag.
void AppendEntry(MessageLines& lines, std::string_view text, bool continued);

/// Appends every entry of `src` to `dst`.
void AppendEntries(MessageLines& dst, const MessageLines& src);

}  // namespace vn::readers::scan
