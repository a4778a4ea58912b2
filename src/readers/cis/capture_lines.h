#pragma once
// The lines of a CompuServe capture file, as the capture readers see them.
//
// Capture files are plain text written by DOS and Windows offline readers:
// lines end in CR LF (a lone LF is accepted as well), the last line may lack
// its line end, and DOS programs often close the file with a Ctrl-Z byte
// (1A hexadecimal) on a line of its own, which is not text and is dropped.
// A physical line is delivered in pieces of at most 64,000 bytes; every
// piece but the last of a line is marked `continued`, so the caller can keep
// the whole line (nothing is ever cut).
//
// GoldenCompass writes its captures with a markup of its own inside the
// CR LF lines: "@b" and "@l" around line feeds that stand for line breaks.
// In that mode only CR LF ends a raw line, and each raw line is turned into
// one or more text lines by SplitGoldenCompassLine:
//  - a line beginning "@l" loses those two characters;
//  - inside a line, "@b" LF "@l", "@b" LF, LF "@l" and a lone LF each end the
//    current text line; the markup characters are dropped and the rest goes
//    on as the next text line ("@b" LF "@l" at the very start of the line
//    gives two empty lines);
//  - a text line of at least 3 characters ending in "@b" or "@l" loses that
//    ending.
// (A raw line cannot end in "@b" CR LF or "@l" CR LF other than as such an
// ending, and a trailing "@b" LF ends the last text line without leaving an
// empty one behind it.)

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vn::readers::cis {

/// Longest piece of a physical line delivered at once (the line driver's
/// record length).
inline constexpr std::size_t kMaxLinePiece = 64'000;

/// Splits one raw GoldenCompass line (without its CR LF) into text lines.
/// `out` keeps its strings' storage between calls; the first `count`
/// entries are the result.
void SplitGoldenCompassLine(std::string_view raw, std::vector<std::string>& out, std::size_t& count);

/// Reads a capture file line by line.
class CaptureLineSource {
 public:
  CaptureLineSource();
  ~CaptureLineSource();
  CaptureLineSource(const CaptureLineSource&) = delete;
  CaptureLineSource& operator=(const CaptureLineSource&) = delete;

  /// Opens the file; `goldenCompass` selects the markup mode. False when it
  /// cannot be opened (errno tells why).
  bool open(const std::string& path, bool goldenCompass);
  /// Starts again at the first line (after the kind test).
  bool rewind();
  void close();

  /// The next text line or piece of one. `continued`: the next piece
  /// continues the same physical line. False at the end of the file.
  bool next(std::string_view& line, bool& continued);

  uint64_t fileSize() const { return size_; }
  /// Bytes of the file consumed so far.
  uint64_t consumed() const { return consumed_; }

 private:
  bool rawPiece(std::string_view& piece, bool& continued);
  bool fill();

  std::FILE* file_ = nullptr;
  bool goldenCompass_ = false;
  bool eof_ = false;
  uint64_t size_ = 0;
  uint64_t consumed_ = 0;
  std::vector<char> buf_;
  std::size_t start_ = 0, end_ = 0;
  // GoldenCompass: the text lines of the current raw line not yet delivered.
  std::vector<std::string> split_;
  std::size_t splitCount_ = 0, splitNext_ = 0;
  bool splitContinued_ = false;
};

}  // namespace vn::readers::cis
