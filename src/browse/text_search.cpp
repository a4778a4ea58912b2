/*
 * TextSearch clips and case-folds the search text once and builds a Horspool skip table from it.
 * find then scans each clipped text: it checks the character under the pattern's last position
 * first, and on a match compares the remaining characters left to right. With wordsOnly set, a hit
 * is kept only if wordTestPasses accepts it; otherwise the scan continues. findAll restarts find
 * one position after each hit, so overlapping hits are all listed, for example "AA" in "AAA" at 0
 * and 1.
 */
#include "browse/text_search.h"

namespace vn::browse {
namespace {

std::string_view clipped(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

bool isNumericText(std::string_view s) {
  size_t i = 0;
  // Only a leading sign is skipped; a sign anywhere else fails the test.
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) ++i;
  bool digit = false, point = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      digit = true;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // "+", "." and "-." have no digit and give false. "1.5" gives true, and "1.2.3" fails at its
  // second point.
  return digit;
}

uint8_t TextSearch::upper(uint8_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;  // à..þ -> À..Þ
  switch (c) {
    case 0x9A:
      return 0x8A;  // š
    case 0x9C:
      return 0x8C;  // œ
    case 0x9E:
      return 0x8E;  // ž
    case 0xFF:
      return 0x9F;  // ÿ
    default:
      return c;
  }
}

TextSearch::TextSearch(std::string_view text, bool matchCase, bool wordsOnly)
    : matchCase_(matchCase), wordsOnly_(wordsOnly) {
  text = clipped(text);
  numeric_ = isNumericText(text);
  pattern_.reserve(text.size());
  // Without matchCase the pattern is stored in upper case, and find folds every tested character
  // the same way.
  for (char c : text) pattern_.push_back(static_cast<char>(fold(c)));
  const size_t m = pattern_.size();
  skip_.fill(m);
  // Each pattern character except the last maps to its distance from the end, with later
  // occurrences overwriting earlier ones. For "ABA" (m=3), A gets 2, B gets 1 and every other byte
  // gets 3.
  for (size_t i = 0; i + 1 < m; ++i) skip_[static_cast<uint8_t>(pattern_[i])] = m - 1 - i;
}

bool TextSearch::wordChar(uint8_t c) const {
  if (numeric_) return c >= '0' && c <= '9';
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 128 && c <= 133) || c == '1';
}

bool TextSearch::wordTestPasses(std::string_view text, size_t pos) const {
  if (pos > 0 && wordChar(static_cast<uint8_t>(text[pos - 1]))) return false;
  const size_t after = pos + pattern_.size();
  // A hit that reaches the end of the text passes on its right side.
  return after >= text.size() || !wordChar(static_cast<uint8_t>(text[after]));
}

size_t TextSearch::find(std::string_view text, size_t from) const {
  text = clipped(text);
  const size_t m = pattern_.size();
  // An empty pattern finds nothing, even in an empty text.
  if (m == 0 || text.size() < m) return npos;
  const uint8_t last = static_cast<uint8_t>(pattern_[m - 1]);
  // If `from` is past the last place the pattern fits, the loop does not run and npos is returned.
  for (size_t pos = from; pos + m <= text.size();) {
    const uint8_t under = fold(text[pos + m - 1]);
    if (under == last) {
      size_t i = 0;
      while (i + 1 < m && fold(text[pos + i]) == static_cast<uint8_t>(pattern_[i])) ++i;
      if (i + 1 == m && (!wordsOnly_ || wordTestPasses(text, pos))) return pos;
    }
    // The shift depends on the folded character under the pattern's end, whether the compare
    // succeeded or not.
    pos += skip_[under];
  }
  return npos;
}

std::vector<size_t> TextSearch::findAll(std::string_view text) const {
  std::vector<size_t> hits;
  text = clipped(text);
  for (size_t pos = find(text); pos != npos; pos = find(text, pos + 1)) hits.push_back(pos);
  return hits;
}

}  // namespace vn::browse
