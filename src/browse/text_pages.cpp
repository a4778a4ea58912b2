/*
 * Joins the subject and the text into one string and cuts it at fixed positions into one, two or
 * three pages, moving each cut to a space when one lies just before it. Each page copies its slice
 * of the whole text. Every page except the first gets the continuation mark in front, and every
 * page except the last gets the more mark at the end. Begin, end and lead let positions in the
 * whole text be mapped onto a page.
 */
#include "browse/text_pages.h"

#include <algorithm>

namespace vn::browse {
namespace {

constexpr std::string_view kMore = " ..........<MORE>>";
constexpr std::string_view kContinued = "<CONTINUED>> \r\n";

std::string_view clipped(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

/// The first space at positions from..at of `s`; `at` when there is none.
size_t breakAt(const std::string& s, size_t from, size_t at) {
  // The search stops before `at`. With no space in the window, the cut falls at `at` itself.
  for (size_t i = from; i < at && i < s.size(); ++i)
    if (s[i] == ' ') return i;
  return at;
}

TextPage page(const std::string& whole, size_t begin, size_t end, bool more) {
  TextPage p;
  p.begin = begin;
  p.end = end;
  p.lead = begin > 0 ? kContinued.size() : 0;
  p.text.reserve(p.lead + (end - begin) + kMore.size());
  if (begin > 0) p.text.append(kContinued);
  p.text.append(whole, begin, end - begin);
  if (more) p.text.append(kMore);
  return p;
}

}  // namespace

// This returns the first page whose end lies beyond `pos`, so a position equal to a page's end
// belongs to the next page. Positions past every earlier page fall to the last page.
size_t TextPages::pageOf(size_t pos) const {
  for (size_t i = 0; i + 1 < pages.size(); ++i)
    if (pos < pages[i].end) return i;
  return pages.empty() ? 0 : pages.size() - 1;
}

std::string shownText(std::string_view subject, std::string_view text) {
  std::string whole;
  subject = clipped(subject);
  text = clipped(text);
  if (!subject.empty()) {
    // 13 is the length of "Subject: " (9) plus "\r\n\r\n" (4).
    whole.reserve(std::min(kMaxShownText, 13 + subject.size() + text.size()));
    whole.append("Subject: ").append(subject).append("\r\n\r\n");
  }
  whole.append(text.substr(0, kMaxShownText));
  // The text was already cut to the limit, but the subject prefix can still push the total over
  // it.
  if (whole.size() > kMaxShownText) whole.resize(kMaxShownText);
  return whole;
}

TextPages paginate(std::string whole) {
  TextPages r;
  if (whole.size() > kMaxShownText) whole.resize(kMaxShownText);
  r.whole = std::move(whole);
  const std::string& w = r.whole;
  const size_t n = w.size();
  // For example, 24000 characters give one page and 24001 give two.
  if (n <= kOnePageLimit) {
    r.pages.push_back(page(w, 0, n, false));
    return r;
  }
  // If there is a space at 23955, the first page is 0..23955 and the space opens the second page.
  // Without a space in 23950..23979, the cut falls at 23980.
  const size_t first = breakAt(w, kFirstBreakFrom, kFirstBreakAt);
  if (n <= kTwoPageLimit) {
    r.pages.push_back(page(w, 0, first, true));
    r.pages.push_back(page(w, first, n, false));
    return r;
  }
  const size_t second = breakAt(w, kSecondBreakFrom, kSecondBreakAt);
  r.pages.push_back(page(w, 0, first, true));
  r.pages.push_back(page(w, first, second, true));
  r.pages.push_back(page(w, second, n, false));
  return r;
}

}  // namespace vn::browse
