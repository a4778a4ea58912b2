#pragma once
// Paging of the text pane: the shown text of a message (the subject line,
// an empty line and the text, at most 64,000 characters) cut into one, two
// or three pages that fit the text control. Each page knows which part of
// the whole text it shows, so that search hits found in the whole text can
// be marked on the page that holds them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vn::browse {

/// One page of the text pane.
struct TextPage {
  std::string text;  // what the control shows, with the continuation marks
  size_t begin = 0;  // first character of the whole text on this page
  size_t end = 0;    // one past the last character of the whole text on this page
  size_t lead = 0;   // characters before `begin` on the page ("<CONTINUED>> \r\n")

  /// Position on the page of the whole text's position `pos` (begin <= pos <= end).
  size_t onPage(size_t pos) const { return pos - begin + lead; }
};

/// The whole text and its pages (at least one, even for an empty text).
struct TextPages {
  std::string whole;
  std::vector<TextPage> pages;

  /// Index of the page showing the whole text's position `pos`.
  size_t pageOf(size_t pos) const;
};

/// Limits of the paging.
constexpr size_t kMaxShownText = 64000;  // the whole text is cut here
constexpr size_t kOnePageLimit = 24000;  // up to this length: one page
constexpr size_t kTwoPageLimit = 48000;  // up to this length: two pages
constexpr size_t kFirstBreakFrom = 23950, kFirstBreakAt = 23980;
constexpr size_t kSecondBreakFrom = 47060, kSecondBreakAt = 47100;

/// The whole text shown for a message: "Subject: " + clipped subject +
/// "\r\n\r\n" + clipped text when the subject is not blank, else the clipped
/// text; cut at 64,000 characters.
std::string shownText(std::string_view subject, std::string_view text);

/// Cuts a whole text (as shownText makes it) into pages.
TextPages paginate(std::string whole);

/// shownText and paginate in one.
inline TextPages paginateMessage(std::string_view subject, std::string_view text) {
  return paginate(shownText(subject, text));
}

}  // namespace vn::browse
