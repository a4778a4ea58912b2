#include "readers/decode/html_text.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "readers/decode/body_assembly.h"
#include "readers/decode/html_entity.h"
#include "readers/decode/qp_char.h"
#include "base/text_util.h"

namespace vn::readers {

namespace {

constexpr std::size_t kTagWidth = 1'000;
constexpr std::string_view kCrLf = "\r\n";

// A fixed working text of one conversion: taken from the heap once per
// call, written without any further allocation; writes beyond its capacity
// are dropped.
class TextBuffer {
 public:
  explicit TextBuffer(std::size_t capacity) : data_(new char[capacity]), cap_(capacity) {}
  void push(char c) {
    if (len_ < cap_) data_[len_++] = c;
  }
  void append(std::string_view s) {
    const std::size_t n = std::min(s.size(), cap_ - len_);
    std::memcpy(data_.get() + len_, s.data(), n);
    len_ += n;
  }
  void popBack() { --len_; }
  void clear() { len_ = 0; }
  bool empty() const { return len_ == 0; }
  std::size_t size() const { return len_; }
  std::string_view view() const { return std::string_view(data_.get(), len_); }
  char back(std::size_t k = 0) const { return data_[len_ - 1 - k]; }
  bool endsWithSpace() const { return len_ >= 1 && back() == ' '; }
  bool endsWithCrLf() const { return len_ >= 2 && back() == '\n' && back(1) == '\r'; }
  bool endsWithTwoCrLf() const {
    return len_ >= 4 && back() == '\n' && back(1) == '\r' && back(2) == '\n' && back(3) == '\r';
  }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t len_ = 0;
  const std::size_t cap_;
};

bool Word(std::string_view tag, std::string_view name) {
  return tag == name || (tag.starts_with(name) && tag.size() > name.size() && tag[name.size()] == ' ');
}

/// One conversion: the layout state and the three working texts.
class HtmlConverter {
 public:
  explicit HtmlConverter(bool aol) : aol_(aol), out_(kMaxBodyText), pending_(kMaxBodyText) {
    tag_.reserve(kTagWidth);
    link_.reserve(kTagWidth);
    upper_.reserve(kTagWidth);
  }

  void run(std::string& text) {
    const std::string_view in = TrimRight(text);
    for (std::size_t i = 0; i < in.size(); ++i) {
      const char c = in[i];
      if (c == '<') {
        if (aol_ && !tagOpen_ && i + 1 < in.size() && in[i + 1] == '<') {
          addPending(in.substr(i, 2));
          ++i;
          continue;
        }
        if (aol_ && tagOpen_ && StartsWithNoCase(Sub(in, i + 1, 2), "BR")) {
          addPending(" ");
          i += 2;
          continue;
        }
        tagSeen_ = true;
        if (tagOpen_) {
          addPending(in.substr(tagStart_, i - tagStart_));
        } else {
          flushBeforeTag();
          tagOpen_ = true;
        }
        tagStart_ = i;
        tag_.clear();
        if (stopAfterHtml_) break;
      } else if (c == '>') {
        if (tagOpen_) {
          tagOpen_ = false;
          handleTag();
        } else {
          addPending(">");
        }
      } else if (tagOpen_) {
        if (tag_.size() < kTagWidth) tag_.push_back(c);
      } else {
        pending_.push(c);
      }
    }
    if (aol_) {
      if (tagOpen_) addPending(in.substr(tagStart_));
      if (IsBlank(out_.view())) {
        text.assign(pending_.view());
        return;
      }
    }
    // Text after the last tag is kept too (but not what follows </html>).
    if (!stopAfterHtml_ && !tagOpen_) flushBeforeTag();
    text.assign(out_.view());
  }

 private:
  void addPending(std::string_view s) { pending_.append(s); }

  // --- output and layout primitives --------------------------------------
  void put(char c) { out_.push(c); }
  void put(std::string_view s) { out_.append(s); }

  void wordSpace() {
    if (out_.empty() || out_.endsWithSpace() || out_.endsWithCrLf()) return;
    put(' ');
  }
  void lineBreak() {
    if (out_.empty()) return;
    if (out_.endsWithSpace()) out_.popBack();
    put(kCrLf);
  }
  void paragraphBreak() {
    if (out_.empty()) return;
    if (out_.endsWithSpace()) {
      out_.popBack();
      if (out_.endsWithTwoCrLf()) {
        out_.push(' ');  // already a paragraph break before the space
        return;
      }
    } else if (out_.endsWithTwoCrLf()) {
      return;
    }
    put(out_.endsWithCrLf() ? "\r\n" : "\r\n\r\n");
  }
  void writeLink() {
    if (IsBlank(link_)) return;
    put('[');
    for (char c : link_) put(LowerChar(c));
    put("] ");
  }

  // --- pending text ------------------------------------------------------
  void flushBeforeTag() {
    if (IsBlank(pending_.view())) return;
    if (inLink_) wordSpace();
    flush();
    if (inLink_) {
      put(' ');
      writeLink();
    }
  }

  void flush() {
    if (inTitle_) {
      pending_.clear();
      return;
    }
    const std::string_view p = TrimRight(pending_.view());
    if (inDefinitionList_ && definitionMode_) put("   ");
    if (listItemPending_ && (inUnorderedList_ != inOrderedList_)) {
      put("* ");
      listItemPending_ = false;
    }
    const std::size_t n = p.size();
    for (std::size_t j = 0; j < n; ++j) {
      const char c = p[j];
      if (c == '=' && aol_) {  // mail bodies arrive decoded; AOL fragments may hold escapes
        const char d = j + 2 < n ? DecodeQpChar(p.substr(j, 3)) : 0;
        if (d != 0) {
          put(d);
          j += 2;
        } else {
          put('=');
        }
        continue;
      }
      if (c == '&') {
        char e = 0;
        std::size_t used = 0;
        if (DecodeEntity(p.substr(j + 1), e, used)) {
          put(e);
          j += used;
        } else {
          put('&');
        }
        continue;
      }
      if (j + 1 == n) {  // the last character is copied as it is
        if (aol_ && c == '\x7F')
          put(kCrLf);
        else
          put(c);
        break;
      }
      if (preformatted_) {
        put(c);
        continue;
      }
      switch (c) {
        case '\r':
          if (p[j + 1] == '\n') {
            ++j;
            lineEnd();
          }
          break;
        case '\n':
          lineEnd();
          break;
        case ' ':
          wordSpace();
          break;
        case '\t':
          break;
        case '\x7F':
          if (aol_)
            put(kCrLf);
          else
            put(c);
          break;
        default:
          put(c);
      }
    }
    pending_.clear();
  }

  // A line end in the source: a word space in HTML, a line break in AOL text.
  void lineEnd() {
    if (aol_)
      put(kCrLf);
    else
      wordSpace();
  }

  // --- tags --------------------------------------------------------------
  void handleTag() {
    UpperInto(tag_, upper_);
    std::string_view t = upper_;
    const bool closing = t.starts_with('/');
    if (closing) t.remove_prefix(1);
    if (t.starts_with('!')) return;

    if (Word(t, "A") || (!aol_ && t.starts_with("A\r\n"))) {
      inLink_ = !closing;
      if (!closing) {
        link_.clear();
        const auto href = t.find("HREF");
        const auto q1 = href == std::string_view::npos ? href : t.find('"', href);
        const auto q2 = q1 == std::string_view::npos ? q1 : t.find('"', q1 + 1);
        if (q2 != std::string_view::npos) link_.assign(t.substr(q1 + 1, q2 - q1 - 1));
      }
    } else if (t.starts_with("BR")) {
      lineBreak();
    } else if (Word(t, "B") || Word(t, "I") || Word(t, "U")) {
      wordSpace();
    } else if (t.starts_with("DD")) {
      if (inDefinitionList_) definitionMode_ = true;
    } else if (t.starts_with("DL")) {
      inDefinitionList_ = !closing;
      if (!closing) definitionMode_ = false;
    } else if (t.starts_with("DT")) {
      if (inDefinitionList_) definitionMode_ = false;
    } else if (t.starts_with("DIV")) {
      if (closing) lineBreak();
    } else if (t.starts_with("HTML")) {
      if (closing && !aol_) stopAfterHtml_ = true;
    } else if (t.size() >= 2 && t[0] == 'H' && t[1] >= '1' && t[1] <= '6') {
      if (closing) paragraphBreak();
    } else if (Word(t, "LI")) {
      if (!closing && (inOrderedList_ || inUnorderedList_)) {
        listItemPending_ = true;
        paragraphBreak();
      }
    } else if (t.starts_with("OL")) {
      inOrderedList_ = !closing;
      if (closing) listItemPending_ = false;
    } else if (t.starts_with("UL")) {
      inUnorderedList_ = !closing;
      if (closing) listItemPending_ = false;
    } else if (Word(t, "P")) {
      paragraphBreak();
    } else if (t.starts_with("PLAINTEXT") || t.starts_with("PRE")) {
      preformatted_ = !closing;
    } else if (t.starts_with("TITLE")) {
      inTitle_ = !closing;
    } else if (t.starts_with("TR") || (!aol_ && t.starts_with("TD"))) {
      if (closing) paragraphBreak();
    }
  }

  const bool aol_;
  TextBuffer out_, pending_;
  std::string tag_, link_, upper_;
  std::size_t tagStart_ = 0;
  bool tagOpen_ = false, tagSeen_ = false, stopAfterHtml_ = false;
  bool inTitle_ = false, preformatted_ = false, listItemPending_ = false;
  bool inOrderedList_ = false, inUnorderedList_ = false, inDefinitionList_ = false, definitionMode_ = false;
  bool inLink_ = false;
};

}  // namespace

void HtmlToText(std::string& text) {
  HtmlConverter(false).run(text);
}

void AolHtmlToText(std::string& text) {
  if (text.size() < 5) return;
  HtmlConverter(true).run(text);
}

}  // namespace vn::readers
