#pragma once
// The logic behind the word-index administration windows, without a window:
//   - the word list with the words marked for removal (kept in the purge
//     list as records with message 0);
//   - the ignore-word list edited by hand;
//   - the search pause of the setup wizard;
//   - the rules for forming words: 256 rows of "Start", "Inside" and "End",
//     and the named sets of rules.
// The record files are reached through small interfaces (WordIndexFiles,
// IgnoreListFile, CharSetFile) with in-memory twins for the tests.
//
// Invariants:
//   - after WordListMarks::save() the purge list holds exactly one record
//     (0, word) per marked word and nothing else;
//   - the ignore list never holds a blank word, a word of more than 40
//     characters, or a word twice; words are stored upper-cased.

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/user_channel.h"
#include "wordindex/char_tables.h"
#include "wordindex/index_files.h"

namespace vn::wordindex {

// --- word list ----------------------------------------------------------------

enum class WordOrder { Alphabetical, ByCount };

/// The word list of a database and the words marked for removal.
class WordListMarks {
 public:
  /// Reads every word and the marks waiting in the purge list. Returns an
  /// engine error code.
  int load(WordIndexFiles& files);
  /// The words in "Sort alphabetically by word" (WOR:by_theWord) or "Sort by
  /// number of related messages" (WOR:by_WordCount: fewest first, equal
  /// counts in the order the words were first indexed) order.
  std::vector<WordRecord> words(WordOrder order) const;
  std::size_t size() const { return words_.size(); }
  bool marked(uint32_t id) const { return marked_.count(id) > 0; }
  /// "Mark highlighted word for deletion": marks or unmarks.
  void toggle(uint32_t id);
  std::size_t markedCount() const { return marked_.size(); }
  /// Empties the purge list and writes one record per marked word. Returns
  /// an engine error code.
  int save(WordIndexFiles& files) const;

 private:
  std::vector<WordRecord> words_;  // alphabetical
  std::set<uint32_t> marked_;
};

// --- ignore-word list ---------------------------------------------------------------

/// The ignore-word list (file 30), shared by every database.
class IgnoreListFile {
 public:
  virtual ~IgnoreListFile() = default;
  /// Every word in alphabetical order.
  virtual int list(std::vector<std::string>* out) = 0;
  /// err::kDuplicateKey when the word is listed already.
  virtual int add(std::string_view word) = 0;
  /// err::kRecordNotFound when the word is not listed.
  virtual int remove(std::string_view word) = 0;
};

class MemoryIgnoreList : public IgnoreListFile {
 public:
  std::set<std::string> words;
  int list(std::vector<std::string>* out) override;
  int add(std::string_view word) override;
  int remove(std::string_view word) override;
};

/// The edits of the ignore-list window and of `vrnolt-cli ignore`. Each
/// checks the word (upper-cased; blank and longer than 40 characters are
/// refused with a message) and reports a failure through `user`. True when
/// the list was changed.
bool addIgnoreWord(IgnoreListFile& file, std::string_view word, UserChannel& user);
bool updateIgnoreWord(IgnoreListFile& file, std::string_view oldWord, std::string_view newWord, UserChannel& user);
bool deleteIgnoreWord(IgnoreListFile& file, std::string_view word, UserChannel& user);

// --- search pause -------------------------------------------------------------------

/// Option 50 as typed into the wizard: a number below 1,000 becomes 1,000;
/// text that is no number keeps `previous` (1,000 when that is below 1,000).
int32_t correctSearchPause(std::string_view typed, int32_t previous);

// --- rules for forming words -------------------------------------------------------

/// One row of the rules: true means the character may start / stand inside
/// / end a word ("yes", the table entry 0).
struct CharRule {
  bool start = false;
  bool inside = false;
  bool end = false;
  friend bool operator==(const CharRule&, const CharRule&) = default;
};
using CharRules = std::array<CharRule, 256>;

/// The rows of `tables` and back (the number classes of `base` are kept).
CharRules rulesOf(const CharTables& tables);
CharTables tablesOf(const CharRules& rules, const CharTables& base);

/// The name of the working set.
inline constexpr const char* kCurrentSelection = "Current Selection";

/// The named sets of rules (file 39): one record per set and character.
class CharSetFile {
 public:
  virtual ~CharSetFile() = default;
  virtual int names(std::vector<std::string>* out) = 0;
  /// The rows stored for `name`; `present` tells which characters the set
  /// holds.
  virtual int load(std::string_view name, CharRules* rules, std::array<bool, 256>* present) = 0;
  /// Replaces the set `name` with 256 rows.
  virtual int save(std::string_view name, const CharRules& rules) = 0;
};

class MemoryCharSets : public CharSetFile {
 public:
  std::map<std::string, std::map<int, CharRule>> sets;
  int names(std::vector<std::string>* out) override;
  int load(std::string_view name, CharRules* rules, std::array<bool, 256>* present) override;
  int save(std::string_view name, const CharRules& rules) override;
};

/// Choosing a set: its 256 rows, or `current` when the set does not hold
/// all of them (or cannot be read).
CharRules chooseCharSet(CharSetFile& file, std::string_view name, const CharRules& current);

/// What saving the rules as the current word definition must do.
enum class SaveRulesOutcome {
  NoChanges,  // "No Changes": nothing to save
  Cancelled,  // the user said no to one of the questions
  Save,       // save the tables; nothing is indexed
  SaveAndEmptyIndexes,  // save the tables and empty the indexes of the indexed databases
};

/// Asks the questions of saving `rules` under `setName` as the current word
/// definition ("Save Word Definition", then "Save and Reindex" when
/// `indexedDatabases` is not 0) and tells what to do.
SaveRulesOutcome askSaveRules(const CharRules& rules, const CharRules& stored, const std::string& setName,
                              std::size_t indexedDatabases, UserChannel& user);

}  // namespace vn::wordindex
