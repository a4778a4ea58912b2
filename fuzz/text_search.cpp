// Fuzz target: the text search (against a plain scan with the same word
// test) and the paging of the text pane.

#include "browse/text_search.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "browse/text_pages.h"

using namespace vn::browse;

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

bool wordChar(uint8_t c, bool numeric) {
  if (numeric) return c >= '0' && c <= '9';
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 128 && c <= 133) || c == '1';
}

/// Every counted hit by comparing at each position.
std::vector<size_t> plainScan(std::string_view pattern, std::string_view text, bool matchCase,
                              bool wordsOnly) {
  while (!pattern.empty() && pattern.back() == ' ') pattern.remove_suffix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const bool numeric = isNumericText(pattern);
  auto fold = [&](char c) {
    return matchCase ? static_cast<uint8_t>(c) : TextSearch::upper(static_cast<uint8_t>(c));
  };
  std::vector<size_t> hits;
  if (pattern.empty()) return hits;
  for (size_t pos = 0; pos + pattern.size() <= text.size(); ++pos) {
    size_t i = 0;
    while (i < pattern.size() && fold(text[pos + i]) == fold(pattern[i])) ++i;
    if (i < pattern.size()) continue;
    if (wordsOnly) {
      if (pos > 0 && wordChar(static_cast<uint8_t>(text[pos - 1]), numeric)) continue;
      const size_t after = pos + pattern.size();
      if (after < text.size() && wordChar(static_cast<uint8_t>(text[after]), numeric)) continue;
    }
    hits.push_back(pos);
  }
  return hits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool matchCase = data[0] & 1, wordsOnly = data[0] & 2;
  const size_t m = std::min<size_t>(data[1] % 21, size - 2);
  const std::string_view pattern(reinterpret_cast<const char*>(data + 2), m);
  const std::string_view text(reinterpret_cast<const char*>(data + 2 + m), size - 2 - m);

  const TextSearch search(pattern, matchCase, wordsOnly);
  check(search.findAll(text) == plainScan(pattern, text, matchCase, wordsOnly));

  const TextPages pages = paginateMessage(pattern, text);
  check(!pages.pages.empty() && pages.pages.size() <= 3 && pages.whole.size() <= kMaxShownText);
  size_t next = 0;
  for (const TextPage& p : pages.pages) {
    check(p.begin == next && p.end >= p.begin && p.end <= pages.whole.size());
    check(p.text.compare(p.lead, p.end - p.begin, pages.whole, p.begin, p.end - p.begin) == 0);
    next = p.end;
  }
  check(next == pages.whole.size());
  return 0;
}
