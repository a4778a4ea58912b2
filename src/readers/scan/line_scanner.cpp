#include "readers/scan/line_scanner.h"

#include <algorithm>
#include <cstring>

namespace vn::readers::scan {

void AppendEntry(MessageLines& lines, std::string_view text, bool continued) {
  if (text.empty()) text = std::string_view("", 0);  // never a null view: the entry copies with memcpy
  lines.addLine(text.substr(0, 0));
  MessageLine& e = lines[lines.size() - 1];
  e.assign(text);
  e.Continued = continued ? 1 : 0;
}

std::string_view RawLineAhead(const ScanWindow& window, std::size_t max) {
  const std::string_view s = window.ahead(max);
  return s.substr(0, s.find_first_of("\r\n"));
}

bool EmptyLineAhead(const ScanWindow& window) {
  return window.peek() == '\n' || window.peek() == '\r';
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
  if (c == '\r') return window_.peek(k + 1) == '\n' ? 2 : 1;
  return 0;
}

void LineScanner::emit(MessageLines& out, bool continued) {
  if (out.size() < kMaxEntries) AppendEntry(out, std::string_view(line_.data(), len_), continued);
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
    lineStart_ = c == '\n' || (c == '\r' && window_.peek() != '\n');
  }
}

bool LineScanner::lineEnd(MessageLines& out) {
  const std::size_t end = lineEndAt(0);
  if (end == 0) return false;
  emit(out, false);
  window_.advance(end);
  lineStart_ = true;
  return true;
}

Step LineScanner::step(MessageLines& out, const StopSet& stops) {
  if (window_.atEnd()) return Step::End;
  lineStart_ = false;
  bool first = true;  // the unit at the scan position is taken even when it is a stop byte
  for (;;) {
    if (window_.atEnd()) return Step::Text;
    const int c = window_.peek();
    if (!first && stops.has(c)) return Step::Text;
    first = false;
    if (c == '\n' || c == '\r') {
      lineEnd(out);
      return Step::LineEnd;
    } else {
      put(static_cast<char>(c), out);
      window_.advance();
    }
    // A run of plain characters up to the next byte that needs a look.
    const std::string_view rest = window_.ahead();
    std::size_t n = 0;
    while (n < rest.size() && !stops.endsRun(static_cast<unsigned char>(rest[n]))) ++n;
    if (n > 0) {
      putRun(rest.substr(0, n), out);
      window_.advance(n);
    }
  }
}

}  // namespace vn::readers::scan
