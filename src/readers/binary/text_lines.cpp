#include "readers/binary/text_lines.h"

#include <array>

#include "readers/decode/qp_char.h"

namespace vn::readers::binary {

namespace {

/// Length of the line end at `i` (2 for CR LF, 1 for LF, else 0).
std::size_t LineEndAt(std::string_view s, std::size_t i) {
  if (i < s.size() && s[i] == '\n') return 1;
  if (i + 1 < s.size() && s[i] == '\r' && s[i + 1] == '\n') return 2;
  return 0;
}

class Cutter {
 public:
  Cutter(MessageLines& out, std::size_t maxEntries) : out_(out), left_(maxEntries) {}

  void put(char c) {
    if (len_ == MessageLine::kWidth) emit(true);
    line_[len_++] = c;
  }
  void emit(bool continued) {
    if (left_ > 0) {
      out_.addLine(std::string_view(line_.data(), len_));
      out_[out_.size() - 1].Continued = continued ? 1 : 0;
      --left_;
    }
    len_ = 0;
  }
  bool pending() const { return len_ > 0; }

 private:
  MessageLines& out_;
  std::size_t left_;
  std::array<char, MessageLine::kWidth> line_{};
  std::size_t len_ = 0;
};

}  // namespace

void CutLines(std::string_view s, MessageLines& out, std::size_t maxEntries) {
  Cutter cut(out, maxEntries);
  bool started = false;  // something of the current physical line was read
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    started = true;
    if (const std::size_t end = LineEndAt(s, i)) {
      cut.emit(false);
      i += end;
      started = false;
      continue;
    }
    if (c == '=' && (i == 0 || (s[i - 1] != '?' && s[i - 1] != '='))) {
      std::size_t soft = LineEndAt(s, i + 1);
      if (soft != 0) {
        soft += 1;
      } else if (s.substr(i + 1, 2) == "20" && (soft = LineEndAt(s, i + 3)) != 0) {
        soft += 3;
      }
      if (soft != 0) {  // soft line break: the next physical line continues this one
        i += soft;
        continue;
      }
      if (const char decoded = DecodeQpChar(s.substr(i, 3)); decoded != 0) {
        cut.put(decoded);
        i += 3;
        continue;
      }
    }
    cut.put(c);
    ++i;
  }
  if (started || cut.pending()) cut.emit(false);
}

}  // namespace vn::readers::binary
