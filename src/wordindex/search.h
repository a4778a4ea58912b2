#pragma once
// Evaluation of a word-index search: an AND list and an OR list of index
// words, each entry optionally negated, evaluated block by block.
//
// A block starts from the rarest plain AND word, or from the OR words when
// their counts add up to less (an OR list with a negated entry cannot start a
// block), reading at most the match limit of messages from MAS:by_WordId;
// every other condition is one keyed existence test per (message, word).
// With no usable starting list (only negated words) the messages are scanned
// from the newest backwards, 1,000 hits a block. Blocks continue where the
// last one stopped ("Next Block"). A phrase, when given, is checked in the
// subject and text of every hit.

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/user_channel.h"
#include "wordindex/char_tables.h"
#include "wordindex/index_files.h"
#include "wordindex/message_source.h"

namespace vn::wordindex {

/// One entry of the AND or OR list.
struct QueryEntry {
  bool negated = false;  // tag "NOT"
  std::string word;
  uint32_t id = 0;    // WOR:WORDID
  int32_t count = 0;  // WOR:WORDCOUNT
};

/// Hits of a full scan per block.
constexpr std::size_t kScanBlockHits = 1000;
/// A filter word in at most this many times as many messages as the block
/// holds is walked instead of tested message by message.
constexpr uint64_t kWalkFactor = 16;

class SearchEvaluation {
 public:
  /// `matchLimit` is option 50 (10,000 when not positive).
  SearchEvaluation(WordIndexFiles& files, MessageSource& source, UserChannel& user, const CharTables& tables,
                   int32_t matchLimit);

  std::vector<QueryEntry> andList;  // "Must Contain ALL of These:"
  std::vector<QueryEntry> orList;   // "Must Contain One or More of These:"
  bool phraseMode = false;
  std::vector<std::string> phraseWords;  // the phrase's words, upper-cased, in order

  /// "Get Msgs": clears the result and the saved positions and evaluates.
  void getMessages();
  /// "Next Block": continues from the saved positions into the same result.
  void nextBlock();

  /// Matching message numbers, without duplicates, in the order found.
  const std::vector<uint32_t>& results() const { return results_; }
  /// Words that contributed to a hit, for highlighting.
  const std::vector<std::string>& matchedWords() const { return matched_; }
  /// True while a saved position lets "Next Block" find more.
  bool moreToSearch() const { return !finished_; }

 private:
  void evaluate();
  bool runBlock(bool* stoppedAtLimit);
  bool scanBlock();
  void startFromAnd(std::size_t first, std::vector<uint32_t>* block, bool* stoppedAtLimit);
  void startFromOr(std::vector<uint32_t>* block, bool* stoppedAtLimit);
  /// Which messages of `block` hold the word of `e` (1) and which do not (0).
  void presence(const std::vector<uint32_t>& block, const QueryEntry& e, std::vector<char>* out);
  bool has(uint32_t message, uint32_t word);
  bool passesAnd(uint32_t message, int64_t skip);
  bool passesOr(uint32_t message);
  void noteMatchedWords(const std::vector<uint32_t>& block);
  void addResults(const std::vector<uint32_t>& block);
  void checkPhrase();

  WordIndexFiles& files_;
  MessageSource& source_;
  UserChannel& user_;
  CharTables tables_;
  std::size_t matchLimit_;

  std::vector<uint32_t> results_;
  std::unordered_set<uint32_t> inResults_;
  std::vector<std::string> matched_;
  std::size_t phraseChecked_ = 0;

  // Continuation state.
  bool started_ = false;
  bool finished_ = false;
  WalkPosition andPos_ = 0;
  std::size_t orEntry_ = 0;
  WalkPosition orPos_ = 0;
  int64_t scanPos_ = 0;
  bool scanning_ = false;
};

/// True when `words` occur one after another among the words of `heading`
/// followed by those of `text`.
bool hasPhrase(const CharTables& tables, std::string_view heading, std::string_view text,
               const std::vector<std::string>& words);

}  // namespace vn::wordindex
