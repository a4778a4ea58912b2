/*
 * Splits text into upper-cased words using the CharTables, both for indexing and for finding
 * sought words in a text. WordLexer::next skips to a word start, extends the word to a break or a
 * double dot, and trims its end bytes. nextWord upper-cases the span through a 256-entry table and
 * cuts it to kMaxWordLength. buildWordPositions compares each word with the upper-cased sought
 * list and reports the matches as 1-based spans.
 */
#include "wordindex/lexer.h"

#include <algorithm>
#include <array>

namespace vn::wordindex {

namespace {

constexpr std::array<unsigned char, 256> makeUpperTable() {
  std::array<unsigned char, 256> t{};
  // Every byte maps to itself unless it is changed below; ASCII a–z shift down by 32 to A–Z.
  for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<unsigned char>(c - 32);
  // Windows-1252 letters with an upper-case form.
  for (int c = 0xE0; c <= 0xFE; ++c)
    if (c != 0xF7) t[c] = static_cast<unsigned char>(c - 32);
  t[0x9A] = 0x8A;
  t[0x9C] = 0x8C;
  t[0x9E] = 0x8E;
  t[0xFF] = 0x9F;
  return t;
}

constexpr std::array<unsigned char, 256> kUpper = makeUpperTable();

std::string_view trimSought(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

unsigned char upperChar(unsigned char c) {
  return kUpper[c];
}

void upperWord(std::string_view text, std::string* out) {
  const std::size_t n = std::min(text.size(), kMaxWordLength);
  out->resize(n);
  for (std::size_t k = 0; k < n; ++k)
    (*out)[k] = static_cast<char>(kUpper[static_cast<unsigned char>(text[k])]);
}

WordLexer::WordLexer(const CharTables& tables, std::string_view text) : t_(tables), text_(text) {
  while (!text_.empty() && text_.back() == ' ') text_.remove_suffix(1);
}

bool WordLexer::next(WordSpan* span) {
  const std::size_t len = text_.size();
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(text_[k]); };
  std::size_t i = pos_;
  while (i < len && t_.startWord[at(i)] != 0) ++i;
  if (i >= len) {
    pos_ = len;
    return false;
  }
  std::size_t end = i;
  for (std::size_t j = i + 1; j < len; ++j) {
    if (t_.inWord[at(j)] != 0) break;
    // Two dots in a row end the word, so in "END..NEXT" the scan stops before the first dot.
    if (at(j) == '.' && j + 1 < len && at(j + 1) == '.') break;
    end = j;
  }
  while (end > i && t_.endWord[at(end)] != 0) --end;
  span->first = i;
  span->last = end;
  // Scanning resumes after the trimmed end, so trimmed bytes are checked again as possible word
  // starts.
  pos_ = end + 1;
  return true;
}

bool WordLexer::nextWord(std::string* word, WordSpan* span) {
  WordSpan s;
  if (!next(&s)) return false;
  upperWord(text_.substr(s.first, s.last - s.first + 1), word);
  if (span) *span = s;
  return true;
}

std::vector<std::string> splitWords(const CharTables& tables, std::string_view text) {
  std::vector<std::string> words;
  WordLexer lexer(tables, text);
  std::string w;
  while (lexer.nextWord(&w)) words.push_back(w);
  return words;
}

void buildWordPositions(const CharTables& tables, std::string_view text, std::string_view sought,
                        std::vector<WordPosition>* out) {
  const std::string one(trimSought(sought));
  buildWordPositions(tables, text, std::span<const std::string>(&one, 1), out);
}

void buildWordPositions(const CharTables& tables, std::string_view text, std::span<const std::string> sought,
                        std::vector<WordPosition>* out) {
  out->clear();
  std::vector<std::string> wanted;
  wanted.reserve(sought.size());
  std::string up;
  for (const auto& s : sought) {
    upperWord(trimSought(s), &up);
    wanted.push_back(up);
  }
  WordLexer lexer(tables, text);
  std::string word;
  WordSpan span;
  while (lexer.nextWord(&word, &span)) {
    if (std::find(wanted.begin(), wanted.end(), word) != wanted.end())
      out->push_back({static_cast<uint32_t>(span.first + 1), static_cast<uint32_t>(span.last + 1)});
  }
}

}  // namespace vn::wordindex
