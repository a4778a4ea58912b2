#pragma once
// Matching one search word against index words: soundex codes, approximate
// match by edit distance, and patterns with "?" (any one character) and "*"
// (any run of characters).

#include <string>
#include <string_view>

namespace vn::wordindex {

/// How a search word is matched.
struct MatchOptions {
  bool wholeWord = false;
  bool startsWith = false;
  bool soundex = false;
  bool approximate = false;
  int mismatch = 1;  // "Degree of Mismatch:"
};

/// The soundex code of an upper-case word: the first letter, then the digit
/// of each following letter (table "01230120022455012623010202" for A to Z)
/// when it is not 0 and differs from the last digit added. Not cut to a fixed
/// length. Empty when a character after the first is not a letter A to Z (or
/// the first is not one).
std::string soundexCode(std::string_view word);

/// True when some stretch of `word` can be turned into `sought` with at most
/// `degree` single-character insertions, deletions or substitutions; with
/// `toEnd` the stretch must end at the end of `word`. A word shorter than
/// `sought` never matches.
bool approximateMatch(std::string_view word, std::string_view sought, int degree, bool toEnd);

/// True when `pattern` matches `word`: the whole word with `wholeWord`, its
/// beginning with `startsWith`, anywhere inside it otherwise. The pattern is
/// split at "*" into at most 50 pieces of up to 40 characters.
bool patternMatch(std::string_view word, std::string_view pattern, bool wholeWord, bool startsWith);

/// Matches `word` against `sought` (with `soughtCode`, its soundex code,
/// when soundex is asked for).
bool wordMatches(std::string_view word, std::string_view sought, std::string_view soughtCode,
                 const MatchOptions& options);

}  // namespace vn::wordindex
