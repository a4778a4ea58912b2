#pragma once
// The word lexer shared by indexing, search and hit highlighting.
//
// From position i: skip characters that cannot start a word; walk forward
// while characters may stand inside a word (two periods in a row end the word
// before the first of them); trim characters that cannot end a word from the
// end, never before the start. The characters left, upper-cased and cut to
// 40, are the word; the lexer continues after the (trimmed) end.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wordindex/char_tables.h"

namespace vn::wordindex {

/// Longest stored word (the width of WOR:THEWORD).
constexpr std::size_t kMaxWordLength = 40;

/// Upper-cases one Windows-1252 byte.
unsigned char upperChar(unsigned char c);
/// Upper-cases `text` (Windows-1252) into `out`, cut to kMaxWordLength.
void upperWord(std::string_view text, std::string* out);

/// Where one word lies in a text: 0-based first and last character.
struct WordSpan {
  std::size_t first;
  std::size_t last;
};

/// Walks the words of a text one at a time.
class WordLexer {
 public:
  WordLexer(const CharTables& tables, std::string_view text);
  /// The next word's place, false at the end of the text.
  bool next(WordSpan* span);
  /// The next word, upper-cased and cut to 40 characters.
  bool nextWord(std::string* word, WordSpan* span = nullptr);

 private:
  const CharTables& t_;
  std::string_view text_;
  std::size_t pos_ = 0;
};

/// Every word of `text`, upper-cased and cut to 40 characters.
std::vector<std::string> splitWords(const CharTables& tables, std::string_view text);

/// A hit of the word highlighting: 1-based first and last character.
struct WordPosition {
  uint32_t first;
  uint32_t last;
};

/// BUILDWORDPOSQ: the places of every word of `text` that equals `sought`
/// (compared upper-cased, trailing blanks of `sought` ignored). `out` is
/// emptied first.
void buildWordPositions(const CharTables& tables, std::string_view text, std::string_view sought,
                        std::vector<WordPosition>* out);
/// BUILDWORDPOSQ1: the same for every word that equals any word of `sought`.
void buildWordPositions(const CharTables& tables, std::string_view text, std::span<const std::string> sought,
                        std::vector<WordPosition>* out);

}  // namespace vn::wordindex
