#include "readers/cis/capture_lines.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace vn::readers::cis {

namespace {

constexpr char kCtrlZ = '\x1a';
constexpr std::string_view kCtrlZLine = "\x1a";

// Drops a trailing "@b" or "@l" from a text line of at least 3 characters.
std::string_view WithoutEndMark(std::string_view s) {
  if (s.size() >= 3 && (s.ends_with("@b") || s.ends_with("@l"))) s.remove_suffix(2);
  return s;
}

}  // namespace

void SplitGoldenCompassLine(std::string_view raw, std::vector<std::string>& out, std::size_t& count) {
  count = 0;
  auto emit = [&](std::string_view s) {
    if (out.size() <= count) out.emplace_back();
    out[count++].assign(s.data(), s.size());
  };
  std::string_view s = raw;
  if (s.starts_with("@l")) s.remove_prefix(2);
  std::size_t segment = 0;
  bool endedByBreak = false;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t skip = 0;
    if (s.compare(i, 5, "@b\n@l") == 0)
      skip = 5;
    else if (s.compare(i, 3, "@b\n") == 0 || s.compare(i, 3, "\n@l") == 0)
      skip = 3;
    else if (s[i] == '\n')
      skip = 1;
    if (skip == 0) {
      ++i;
      endedByBreak = false;
      continue;
    }
    if (i == 0 && skip == 5) emit({});  // "@b" LF "@l" opening the line: two empty lines
    emit(WithoutEndMark(s.substr(segment, i - segment)));
    i += skip;
    segment = i;
    endedByBreak = true;
  }
  if (!(endedByBreak && segment == s.size())) emit(WithoutEndMark(s.substr(segment)));
}

CaptureLineSource::CaptureLineSource() : buf_(2 * kMaxLinePiece + 16) {}

CaptureLineSource::~CaptureLineSource() {
  close();
}

bool CaptureLineSource::open(const std::string& path, bool goldenCompass) {
  close();
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return false;
  struct stat st {};
  if (::fstat(::fileno(file_), &st) != 0 || S_ISDIR(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) errno = EISDIR;
    close();
    return false;
  }
  size_ = static_cast<uint64_t>(st.st_size);
  goldenCompass_ = goldenCompass;
  return rewind();
}

bool CaptureLineSource::rewind() {
  if (file_ == nullptr || std::fseek(file_, 0, SEEK_SET) != 0) return false;
  eof_ = false;
  consumed_ = 0;
  start_ = end_ = 0;
  splitCount_ = splitNext_ = 0;
  return true;
}

void CaptureLineSource::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  start_ = end_ = 0;
  splitCount_ = splitNext_ = 0;
}

bool CaptureLineSource::fill() {
  if (start_ > 0) {
    std::memmove(buf_.data(), buf_.data() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
  }
  if (eof_ || file_ == nullptr) return false;
  const std::size_t n = std::fread(buf_.data() + end_, 1, buf_.size() - end_, file_);
  if (n == 0) {
    eof_ = true;
    return false;
  }
  end_ += n;
  return true;
}

bool CaptureLineSource::rawPiece(std::string_view& piece, bool& continued) {
  const std::string_view terminator = goldenCompass_ ? "\r\n" : "\n";
  for (;;) {
    const std::string_view avail(buf_.data() + start_, end_ - start_);
    const std::size_t p = avail.find(terminator);
    if (p != std::string_view::npos && p <= kMaxLinePiece) {
      piece = avail.substr(0, p);
      start_ += p + terminator.size();
      consumed_ += p + terminator.size();
      if (!goldenCompass_ && piece.ends_with('\r')) piece.remove_suffix(1);
      continued = false;
      return true;
    }
    if (avail.size() > kMaxLinePiece + 1) {
      piece = avail.substr(0, kMaxLinePiece);
      start_ += kMaxLinePiece;
      consumed_ += kMaxLinePiece;
      continued = true;
      return true;
    }
    if (!fill()) {
      piece = std::string_view(buf_.data() + start_, end_ - start_);
      if (piece.empty()) return false;
      consumed_ += piece.size();
      start_ = end_;
      // The last line: no line end, perhaps the DOS end-of-file mark.
      if (piece.ends_with(kCtrlZ)) piece.remove_suffix(1);
      if (piece.ends_with('\r')) piece.remove_suffix(1);
      continued = false;
      if (piece.empty()) return false;
      return true;
    }
  }
}

bool CaptureLineSource::next(std::string_view& line, bool& continued) {
  if (!goldenCompass_) {
    if (!rawPiece(line, continued)) return false;
    // A Ctrl-Z alone on the last line closes a DOS file; it is not text.
    if (line == kCtrlZLine && !continued && start_ == end_) {
      if (!fill()) return false;
      line = kCtrlZLine;  // the refill may have moved the buffer under the view
    }
    return true;
  }
  while (splitNext_ >= splitCount_) {
    std::string_view raw;
    bool rawContinued = false;
    if (!rawPiece(raw, rawContinued)) return false;
    if (raw == kCtrlZLine && start_ == end_) {
      if (!fill()) return false;
      raw = kCtrlZLine;
    }
    SplitGoldenCompassLine(raw, split_, splitCount_);
    splitNext_ = 0;
    splitContinued_ = rawContinued;
  }
  line = split_[splitNext_];
  ++splitNext_;
  continued = splitContinued_ && splitNext_ == splitCount_;
  return true;
}

}  // namespace vn::readers::cis
