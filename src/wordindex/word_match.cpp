/*
 * Decides whether one index word matches a search word, by one of three methods that `wordMatches`
 * tries in the order soundex, approximate, pattern. Soundex compares codes built from a 26-entry
 * digit table and accepts only upper-case letters A to Z. Approximate matching fills an
 * edit-distance table over the word one row per sought character. Patterns are split at "*", and
 * their pieces are placed left to right, with "?" matching any one character.
 */
#include "wordindex/word_match.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vn::wordindex {

namespace {

// One digit per letter A to Z, indexed by the letter minus 'A'.
constexpr std::string_view kSoundexDigits = "01230120022455012623010202";
// A pattern with more stars keeps only its first 50 pieces and ignores the rest; longer pieces are
// cut to their first 40 characters.
constexpr std::size_t kMaxPieces = 50;
constexpr std::size_t kMaxPieceLength = 40;

bool isLetter(char c) {
  return c >= 'A' && c <= 'Z';
}

/// True when `piece` ("?" matching anything) matches `word` at `at`.
bool pieceAt(std::string_view word, std::size_t at, std::string_view piece) {
  if (at + piece.size() > word.size()) return false;
  for (std::size_t k = 0; k < piece.size(); ++k)
    if (piece[k] != '?' && piece[k] != word[at + k]) return false;
  return true;
}

/// First place at or after `from` where `piece` matches, or npos.
std::size_t findPiece(std::string_view word, std::string_view piece, std::size_t from) {
  for (std::size_t at = from; at + piece.size() <= word.size(); ++at)
    if (pieceAt(word, at, piece)) return at;
  return std::string_view::npos;
}

}  // namespace

std::string soundexCode(std::string_view word) {
  if (word.empty() || !isLetter(word[0])) return {};
  std::string code(1, word[0]);
  char last = 0;
  // `last` changes only when a digit is added, so a letter with digit 0 between two letters of the
  // same digit does not let the second one in; the first letter's own digit is never compared.
  for (std::size_t k = 1; k < word.size(); ++k) {
    if (!isLetter(word[k])) return {};
    const char digit = kSoundexDigits[word[k] - 'A'];
    if (digit != '0' && digit != last) {
      code.push_back(digit);
      last = digit;
    }
  }
  return code;
}

bool approximateMatch(std::string_view word, std::string_view sought, int degree, bool toEnd) {
  // An empty `sought` leaves the starting row of zeros, so it matches any word.
  if (word.size() < sought.size()) return false;
  // Edit distance of `sought` against a stretch of `word` that may start
  // anywhere: column j holds the best cost of matching sought[0..i) against
  // a stretch ending at word position j.
  const std::size_t n = word.size();
  // Row 0 is all zeros, so the stretch may start at any column at no cost; cur[0] = i counts i
  // deletions against an empty stretch.
  std::vector<int> prev(n + 1, 0), cur(n + 1);
  for (std::size_t i = 1; i <= sought.size(); ++i) {
    cur[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= n; ++j) {
      const int sub = prev[j - 1] + (sought[i - 1] == word[j - 1] ? 0 : 1);
      cur[j] = std::min({sub, prev[j] + 1, cur[j - 1] + 1});
    }
    std::swap(prev, cur);
  }
  // Example: word "HELLO", sought "HELP", degree 1: the stretch "HELL" costs one substitution, so
  // without toEnd it matches; with toEnd the best stretch ending at "O" costs 2 and it fails.
  if (toEnd) return prev[n] <= degree;
  return *std::min_element(prev.begin(), prev.end()) <= degree;
}

bool patternMatch(std::string_view word, std::string_view pattern, bool wholeWord, bool startsWith) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (pieces.size() < kMaxPieces) {
    const std::size_t star = pattern.find('*', start);
    pieces.push_back(pattern.substr(
        start,
        std::min(star == std::string_view::npos ? pattern.size() - start : star - start, kMaxPieceLength)));
    if (star == std::string_view::npos) break;
    start = star + 1;
  }
  const bool anchoredStart = wholeWord || startsWith;
  const bool anchoredEnd = wholeWord;
  const bool oneStretch = pieces.size() == 1;

  std::size_t at = 0;
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    std::string_view piece = pieces[p];
    const bool last = p + 1 == pieces.size();
    if (p == 0 && anchoredStart) {
      if (!pieceAt(word, 0, piece)) return false;
      // With wholeWord a single piece must cover the word exactly.
      if (oneStretch && anchoredEnd) return piece.size() == word.size();
      at = piece.size();
      continue;
    }
    if (last && anchoredEnd) {
      // The last piece must sit at the end, after what came before.
      if (piece.size() > word.size() || word.size() - piece.size() < at) return false;
      return pieceAt(word, word.size() - piece.size(), piece);
    }
    // Placing each piece at its leftmost fit leaves the most room for the pieces after it, so no
    // backtracking is needed; an empty piece (from "**") matches where it stands.
    const std::size_t found = findPiece(word, piece, at);
    if (found == std::string_view::npos) return false;
    at = found + piece.size();
  }
  return true;
}

bool wordMatches(std::string_view word, std::string_view sought, std::string_view soughtCode,
                 const MatchOptions& options) {
  // An empty sought code never matches, not even a word whose own code is empty. With approximate,
  // wholeWord ties the stretch to the word's end and startsWith is not used.
  if (options.soundex) return !soughtCode.empty() && soundexCode(word) == soughtCode;
  if (options.approximate) return approximateMatch(word, sought, options.mismatch, options.wholeWord);
  return patternMatch(word, sought, options.wholeWord, options.startsWith);
}

}  // namespace vn::wordindex
