#pragma once
// The text test of the standard search and of the hit marking: a Horspool
// scan of the clipped search text in the clipped tested text, optionally
// without regard to letter case, optionally counting only hits that stand
// as whole words.
//
// Word characters of the word test: for a numeric search text the digits
// "0" to "9"; otherwise "A" to "Z", "a" to "z", the codes 128 to 133 and the
// digit "1" (only that digit). A hit counts when neither the character
// before nor the character after it is a word character; a hit that fails
// the test does not end the scan.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vn::browse {

class TextSearch {
 public:
  static constexpr size_t npos = std::string_view::npos;

  /// `text` is clipped (trailing blanks dropped). Without `matchCase` the
  /// search text and every tested text are compared in upper case.
  TextSearch(std::string_view text, bool matchCase, bool wordsOnly);

  /// True when the clipped search text is empty (it then finds nothing).
  bool empty() const { return pattern_.empty(); }
  size_t length() const { return pattern_.size(); }
  /// Whether the search text counts as numeric for the word test.
  bool numeric() const { return numeric_; }

  /// Position of the first counted hit at or after `from` in the clipped
  /// `text`, or npos.
  size_t find(std::string_view text, size_t from = 0) const;
  /// Every counted hit of the clipped `text`, in order of position.
  std::vector<size_t> findAll(std::string_view text) const;

  /// The upper case of a Windows-1252 character (ASCII and the accented
  /// letters; others unchanged).
  static uint8_t upper(uint8_t c);

 private:
  bool wordChar(uint8_t c) const;
  bool wordTestPasses(std::string_view text, size_t pos) const;
  uint8_t fold(char c) const { return matchCase_ ? static_cast<uint8_t>(c) : upper(static_cast<uint8_t>(c)); }

  std::string pattern_;  // clipped, folded when not matching case
  std::array<size_t, 256> skip_{};
  bool matchCase_;
  bool wordsOnly_;
  bool numeric_ = false;
};

/// True when `s` (already clipped) is a number: an optional sign, digits
/// and at most one decimal point, at least one digit.
bool isNumericText(std::string_view s);

}  // namespace vn::browse
