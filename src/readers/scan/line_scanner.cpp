#include "readers/scan/line_scanner.h"

#include <algorithm>
#include <cstring>

#include "readers/decode/qp_char.h"

namespace vn::readers::scan {

void AppendEntry(MessageLines& lines, std::string_view text, bool continued) {
  lines.addLine({});
  MessageLine& e = lines[lines.size() - 1];
  e.assign(text);
  e.Continued = continued ? 1 : 0;
}

std::string_view RawLineAhead(const ScanWindow& window, std::size_t max) {
  std::string_view s = window.ahead(max);
  s = s.substr(0, s.find('\n'));
  if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
  return s;
}

bool EmptyLineAhead(const ScanWindow& window) {
  return window.peek() == '\n' || (window.peek() == '\r' && window.peek(1) == '\n');
}

void AppendEntries(MessageLines& dst, const MessageLines& src) {
  for (std::size_t i = 0; i < src.size(); ++i) AppendEntry(dst, src.text(i), src[i].Continued != 0);
}

bool LineScanner::open(const std::string& path) {
  len_ = 0;
  lineStart_ = true;
  return window_.open(path);
}

std::size_t LineScanner::lineEndAt(std::size_t k) const {
  const int c = window_.peek(k);
  if (c == '\n') return 1;
  if (c == '\r' && window_.peek(k + 1) == '\n') return 2;
  return 0;
}

void LineScanner::emit(MessageLines& out, bool continued) {
  AppendEntry(out, std::string_view(line_.data(), len_), continued);
  len_ = 0;
}

void LineScanner::put(char c, MessageLines& out) {
  if (len_ == line_.size()) emit(out, true);
  line_[len_++] = c;
}

void LineScanner::putRun(std::string_view run, MessageLines& out) {
  while (!run.empty()) {
    if (len_ == line_.size()) emit(out, true);
    const std::size_t n = std::min(run.size(), line_.size() - len_);
    std::memcpy(line_.data() + len_, run.data(), n);
    len_ += n;
    run.remove_prefix(n);
  }
}

void LineScanner::finishLine(MessageLines& out) {
  if (len_ > 0) emit(out, false);
}

void LineScanner::skip(std::size_t n) {
  while (n-- > 0 && !window_.atEnd()) {
    const int c = window_.peek();
    window_.advance();
    lineStart_ = c == '\n';
  }
}

Step LineScanner::step(MessageLines& out, const StopSet& stops) {
  if (window_.atEnd()) return Step::End;
  const int c = window_.peek();
  lineStart_ = false;

  if (const std::size_t end = lineEndAt(0)) {
    emit(out, false);
    window_.advance(end);
    lineStart_ = true;
    return Step::LineEnd;
  }
  const int before = window_.previous();
  if (c == '=' && before != '?' && before != '=') {
    // Soft line break: "=" or "=20" right before the line end.
    std::size_t soft = lineEndAt(1);
    if (soft != 0) {
      soft += 1;
    } else if (window_.peek(1) == '2' && window_.peek(2) == '0' && (soft = lineEndAt(3)) != 0) {
      soft += 3;
    }
    if (soft != 0) {
      window_.advance(soft);
      lineStart_ = true;
      return Step::SoftBreak;
    }
    const char decoded = DecodeQpChar(window_.ahead(3));
    if (decoded != 0) {
      put(decoded, out);
      window_.advance(3);
    } else {
      put('=', out);
      window_.advance();
    }
  } else {
    put(static_cast<char>(c), out);
    window_.advance();
  }

  // A run of plain characters up to the next special or stop byte.
  const std::string_view rest = window_.ahead();
  std::size_t n = 0;
  while (n < rest.size()) {
    const char ch = rest[n];
    if (ch == '\n' || ch == '\r' || ch == '=' || stops.has(static_cast<unsigned char>(ch))) break;
    ++n;
  }
  if (n > 0) {
    putRun(rest.substr(0, n), out);
    window_.advance(n);
  }
  return Step::Text;
}

}  // namespace vn::readers::scan
