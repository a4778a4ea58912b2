#pragma once
// The four word-character tables that drive the lexer. One entry per byte
// value. In the three word tables a non-zero entry means "no":
//   startWord: the character cannot start a word (skipped before a word)
//   inWord:    the character cannot stand inside a word (ends the word)
//   endWord:   the character cannot end a word (trimmed from the end)
// isJunk holds the number class of a character: 1 starts a number, 3 a
// hexadecimal letter, 2 occurs in numbers, dates and times, 0 none.
//
// The tables are stored in Control records 11 to 16 as one run of 1,024
// bytes (isJunk, startWord, inWord, endWord) cut into pieces of 200 bytes,
// the last one 24 bytes.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace vn::wordindex {

using CharTable = std::array<uint8_t, 256>;

struct CharTables {
  CharTable isJunk{};     // $IsJunkHash
  CharTable startWord{};  // $StartWordHash
  CharTable inWord{};     // $InWordHash
  CharTable endWord{};    // $EndWordHash

  /// The tables used when none are stored.
  static CharTables defaults();

  /// The tables of an indexing run: the caret cannot start a word.
  CharTables forIndexing() const;
  /// The tables of reading search words: "?" and "*" are word characters
  /// everywhere.
  CharTables forQuery() const;

  /// The 1,024-byte stored form and back (false when `bytes` is not 1,024
  /// bytes long).
  std::string serialize() const;
  bool deserialize(std::span<const char> bytes);
};

/// Number of bytes of the stored run kept in each of Control records 11..16.
constexpr std::array<int, 6> kStoredTablePieces = {200, 200, 200, 200, 200, 24};
constexpr int kFirstTableRecord = 11;

}  // namespace vn::wordindex
