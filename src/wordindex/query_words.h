#pragma once
// Reading the search words typed into the find dialog, and finding the index
// words each of them matches (the word-list scan). The input is upper-cased
// and split with the word lexer, "?" and "*" counting as word characters;
// each word is then checked against the options, and a word the search cannot
// use is refused with a message.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/user_channel.h"
#include "wordindex/char_tables.h"
#include "wordindex/index_files.h"
#include "wordindex/word_match.h"

namespace vn::wordindex {

/// One word of the find dialog.
struct SearchWord {
  std::string text;      // upper-cased, may hold "?" and "*"
  std::string code;      // soundex code when soundex is asked for
  bool ignored = false;  // on the ignore list (kept only in a phrase)
};

/// Reads the words of `input`. False after a refusal, which has been shown.
bool readSearchWords(std::string_view input, const MatchOptions& options, bool phrase,
                     const CharTables& tables, const std::unordered_set<std::string>& ignoreList,
                     UserChannel& user, std::vector<SearchWord>* out);

/// Progress of the word-list scan in per cent; returning false cancels.
using ScanProgress = std::function<bool(int percent)>;

/// Matches one search word against every word-list record in file order,
/// reading the list in large chunks; the matches go to `hits`. Shows "No
/// matches" when nothing matches. Returns an engine error code.
int scanWordList(WordIndexFiles& files, const SearchWord& word, const MatchOptions& options,
                 UserChannel& user, std::vector<WordRecord>* hits, const ScanProgress& progress = {});

}  // namespace vn::wordindex
