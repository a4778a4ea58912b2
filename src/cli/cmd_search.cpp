// vrnolt-cli search: finds the messages of a database through its word
// index and prints them newest first with date, sender and subject; with
// --all it searches every database of the archive and names the database on
// each line.

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "cli/cli_channel.h"
#include "cli/command.h"
#include "store/access/access.h"
#include "store/access/archive.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"
#include "wordindex/database_index.h"
#include "wordindex/index_fixup.h"
#include "wordindex/query_words.h"
#include "wordindex/search.h"
#include "wordindex/word_search.h"

namespace vn::cli {
namespace {

constexpr const char* kUsage =
    "usage: vrnolt-cli search DATABASE|--all [--and WORD...] [--or WORD...] [--not WORD...] [--phrase \"TEXT\"]\n"
    "                         [--soundex] [--approx N] [--starts-with] [--whole-word]\n";

struct Arguments {
  std::string database;
  bool all = false;  // every database of the archive
  std::vector<std::string> andWords, orWords, notWords;
  std::string phrase;
  wordindex::MatchOptions match;
};

bool parse(const std::vector<std::string>& args, Arguments* out) {
  std::vector<std::string>* list = nullptr;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--and") {
      list = &out->andWords;
    } else if (a == "--or") {
      list = &out->orWords;
    } else if (a == "--not") {
      list = &out->notWords;
    } else if (a == "--phrase" && i + 1 < args.size()) {
      out->phrase = args[++i];
      list = nullptr;
    } else if (a == "--all") {
      out->all = true;
      list = nullptr;
    } else if (a == "--soundex") {
      out->match.soundex = true;
    } else if (a == "--approx" && i + 1 < args.size()) {
      out->match.approximate = true;
      const std::string& n = args[++i];
      if (n.empty() || n.size() > 2 || n.find_first_not_of("0123456789") != std::string::npos) return false;
      out->match.mismatch = std::stoi(n);
    } else if (a == "--starts-with") {
      out->match.startsWith = true;
    } else if (a == "--whole-word") {
      out->match.wholeWord = true;
    } else if (!a.empty() && a[0] == '-') {
      return false;
    } else if (list) {
      list->push_back(a);
    } else if (out->database.empty()) {
      out->database = a;
    } else {
      return false;
    }
  }
  return out->database.empty() == out->all &&
         !(out->andWords.empty() && out->orWords.empty() && out->notWords.empty() && out->phrase.empty());
}

/// The index words that the typed words match (false after a refusal or
/// when a word matches nothing; the message has been shown).
bool indexWords(wordindex::WordIndexFiles& files, const std::vector<std::string>& typed,
                const wordindex::MatchOptions& match, const wordindex::CharTables& tables,
                const std::unordered_set<std::string>& ignore, UserChannel& user,
                std::vector<std::vector<wordindex::WordRecord>>* out) {
  for (const auto& t : typed) {
    std::vector<wordindex::SearchWord> words;
    if (!wordindex::readSearchWords(t, match, false, tables, ignore, user, &words)) return false;
    for (const auto& w : words) {
      std::vector<wordindex::WordRecord> hits;
      bool ignored = false;
      if (wordindex::findIndexWords(files, w, match, ignore, user, &hits, &ignored) != 0 || hits.empty())
        return false;
      out->push_back(std::move(hits));
    }
  }
  return true;
}

wordindex::QueryEntry entry(const wordindex::WordRecord& w, bool negated) {
  return {negated, w.word, w.id, w.count};
}

/// One result line: from the header records of the message only.
struct Line {
  int32_t date;
  uint32_t number;
  std::string sender, subject;
  const std::string* database;  // set when every database is searched
};

/// Passes every message on except the ones that only say that this database
/// holds no hit: with --all, most databases hold none of the words.
class AllDatabasesChannel : public UserChannel {
 public:
  explicit AllDatabasesChannel(UserChannel& inner) : inner_(inner) {}

 protected:
  void show(const std::string& caption, const std::string& text) override {
    if (caption != "No matches" && caption != "Try again") inner_.message(caption, text);
  }
  Button question(const std::string& caption, const std::string& text, const std::vector<Button>& buttons,
                  Button defaultButton) override {
    return inner_.ask(caption, text, buttons, defaultButton);
  }
  void showHalt(const std::string& caption, const std::string& text, const std::string& closingLine) override {
    inner_.halt(caption, text, closingLine);
  }

 private:
  UserChannel& inner_;
};

/// Shows nothing: the word list check below reads the words a second time.
class SilentChannel : public UserChannel {
 protected:
  void show(const std::string&, const std::string&) override {}
  Button question(const std::string&, const std::string&, const std::vector<Button>&, Button d) override {
    return d;
  }
  void showHalt(const std::string&, const std::string&, const std::string&) override {}
};

/// A search finds nothing in a database whose word list lacks one of the
/// typed words (each typed word must match some index word). With whole
/// words this is one key look-up per word in the word list and the ignore
/// list alone, so that searching every database opens the other files of a
/// database only when all the words are in it. True when the words are all
/// there, or when the check does not apply or cannot be made.
bool wordsPresent(store::Archive& a, const Arguments& args, const wordindex::CharTables& tables) {
  const wordindex::MatchOptions& m = args.match;
  if (!m.wholeWord || m.soundex || m.approximate) return true;
  using namespace store;
  opClose(a, open_mode::kShared, {file::kWordList, file::kStopWords});
  RecordFile* words = a.file(file::kWordList);
  RecordFile* stop = a.file(file::kStopWords);
  bool present = true;
  if (words && stop) {
    std::unordered_set<std::string> ignore;
    StopWordsRecord sr;
    bool readable = stop->setStart(StopWordsRecord::kByTheWord) == 0;
    int rc = 0;
    while (readable && (rc = stop->next(&sr)) == 0) ignore.insert(sr.theWord.str());
    readable = readable && rc == err::kNotAvailable;
    SilentChannel silent;
    auto check = [&](const std::string& typed, const wordindex::MatchOptions& options, bool phrase) {
      std::vector<wordindex::SearchWord> found;
      if (!wordindex::readSearchWords(typed, options, phrase, tables, ignore, silent, &found)) return;
      for (const auto& w : found) {
        if (w.ignored || w.text.find_first_of("*?") != std::string::npos) continue;
        WordListRecord key, r;
        key.theWord = std::string_view(w.text).substr(0, 40);
        if (words->get(WordListRecord::kByTheWord, &key, &r) == err::kRecordNotFound) present = false;
      }
    };
    if (readable) {
      for (const auto* list : {&args.andWords, &args.notWords, &args.orWords})
        for (const auto& t : *list) check(t, m, false);
      if (!args.phrase.empty()) check(args.phrase, {.wholeWord = true, .startsWith = true}, true);
    }
  }
  opClose(a, open_mode::kRelease, {file::kWordList, file::kStopWords});
  return present;
}

/// True when the master index holds no record (read without counting).
bool indexEmpty(wordindex::WordIndexFiles& files) {
  wordindex::WalkPosition pos = 0;
  std::vector<wordindex::IndexPair> first;
  bool done = false;
  return files.readPairs(&pos, 1, &first, &done) != 0 || first.empty();
}

enum class Outcome { Hits, NoHits, Failed, Skipped };

/// Searches one database and adds its hits to *lines. With `all`, a database
/// without a usable index is skipped with a note instead of failing.
Outcome searchDatabase(store::Archive& a, UserChannel& channel, const store::DatabaseInfo& db,
                       const Arguments& args, bool yes, bool all, std::vector<Line>* lines,
                       std::vector<std::string>* matched) {
  store::loadDatabaseState(a, db);
  const wordindex::IndexUse use(a, wordindex::IndexUse::Kind::Search);
  if (!use.granted()) {
    std::fprintf(stderr,
                 "vrnolt-cli search: the word index of \"%s\" is being rebuilt; try again when indexing has "
                 "finished\n",
                 db.description.c_str());
    return Outcome::Failed;
  }
  const wordindex::CharTables tables = wordindex::loadIndexTables(a);
  // Only a finished index (one with a saved position) may rule a database
  // out early; an interrupted one is reported below.
  if (wordindex::IndexState st; all && wordindex::readIndexState(a, db.id, &st) && st.savedPosition != 0 &&
                                !wordsPresent(a, args, tables))
    return Outcome::NoHits;
  const auto options = wordindex::loadIndexOptions(a);
  wordindex::DatabaseIndex index(a);
  wordindex::StoreIndexFiles& files = index.files();
  if (indexEmpty(files)) {
    if (all) return Outcome::Skipped;
    std::fprintf(stderr, "vrnolt-cli search: the database has no word index; run 'vrnolt-cli index' first\n");
    return Outcome::Failed;
  }
  // A full indexing run clears the saved position before it removes entries
  // and sets it when it ends: entries without a position are a run that was
  // interrupted. Unless the index shows that it still covers every message
  // (the run died before its removal was committed), a search would miss
  // messages.
  if (wordindex::IndexState state; wordindex::readIndexState(a, db.id, &state) && state.savedPosition == 0 &&
                                   wordindex::indexFixup(files, index.source(), &state.savedPosition,
                                                         &state.indexedCount, false) != wordindex::kNoIndexing) {
    std::fprintf(stderr,
                 "vrnolt-cli search: the word index of \"%s\" is incomplete (an indexing run was interrupted); "
                 "run 'vrnolt-cli index \"%s\"' first\n",
                 db.description.c_str(), db.description.c_str());
    return all ? Outcome::Skipped : Outcome::Failed;
  }
  std::vector<std::string> ignoreList;
  files.loadIgnoreList(&ignoreList);
  const std::unordered_set<std::string> ignore(ignoreList.begin(), ignoreList.end());

  wordindex::SearchEvaluation search(files, index.source(), channel, tables,
                                     options ? options->matchLimit : 10000);
  std::vector<std::vector<wordindex::WordRecord>> found;
  if (!indexWords(files, args.andWords, args.match, tables, ignore, channel, &found)) return Outcome::NoHits;
  for (const auto& hits : found) {
    if (hits.size() > 1) {
      std::string names;
      for (std::size_t k = 0; k < hits.size() && k < 10; ++k) names += (k ? ", " : "") + hits[k].word;
      std::fprintf(stderr,
                   "vrnolt-cli search: an --and word matches %zu index words (%s%s) in \"%s\"; name one or use "
                   "--or\n",
                   hits.size(), names.c_str(), hits.size() > 10 ? ", ..." : "", db.description.c_str());
      return Outcome::Failed;
    }
    search.andList.push_back(entry(hits[0], false));
  }
  found.clear();
  if (!indexWords(files, args.notWords, args.match, tables, ignore, channel, &found)) return Outcome::NoHits;
  for (const auto& hits : found)
    for (const auto& w : hits) search.andList.push_back(entry(w, true));
  found.clear();
  if (!indexWords(files, args.orWords, args.match, tables, ignore, channel, &found)) return Outcome::NoHits;
  for (const auto& hits : found)
    for (const auto& w : hits) search.orList.push_back(entry(w, false));

  if (!args.phrase.empty()) {
    const wordindex::MatchOptions exact{.wholeWord = true, .startsWith = true};
    std::vector<wordindex::SearchWord> words;
    if (!wordindex::readSearchWords(args.phrase, exact, true, tables, ignore, channel, &words))
      return Outcome::Failed;
    search.phraseMode = true;
    for (const auto& w : words) {
      search.phraseWords.push_back(w.text);
      if (w.ignored) continue;
      wordindex::WordRecord rec;
      if (files.findWord(w.text, &rec) != 0) {
        channel.message("Try again", "No documents contain the phrase. Sorry!");
        return Outcome::NoHits;
      }
      search.andList.push_back(entry(rec, false));
    }
  }

  search.getMessages();
  while (yes && search.moreToSearch() && !search.results().empty()) search.nextBlock();
  if (search.moreToSearch() && !search.results().empty())
    std::fprintf(stderr, "vrnolt-cli search: more messages of \"%s\" may match; --yes searches every block\n",
                 db.description.c_str());

  wordindex::SourceMessage msg;
  const std::size_t before = lines->size();
  for (uint32_t m : search.results())
    if (index.source().readSummary(m, &msg) == 0)
      lines->push_back({msg.date, m, msg.sender, msg.heading, all ? &db.description : nullptr});
  for (const auto& w : search.matchedWords())
    if (std::find(matched->begin(), matched->end(), w) == matched->end()) matched->push_back(w);
  return lines->size() > before ? Outcome::Hits : Outcome::NoHits;
}

int runSearch(const Invocation& inv) {
  Arguments args;
  if (!parse(inv.args, &args)) return std::fputs(kUsage, stderr), kBadArguments;

  Session session;
  if (!openSession(inv, true, &session)) return kFailed;
  store::Archive& a = *session.archive;
  std::vector<store::DatabaseInfo> dbs;
  if (args.all) {
    if (!store::listDatabases(a, &dbs)) {
      std::fputs("vrnolt-cli search: the catalogue cannot be read\n", stderr);
      return kFailed;
    }
  } else {
    store::DatabaseInfo db;
    if (!findDatabaseArgument(a, args.database, &db)) {
      std::fprintf(stderr, "vrnolt-cli search: no database '%s'\n", args.database.c_str());
      return kFailed;
    }
    dbs.push_back(db);
  }
  AllDatabasesChannel quiet(*session.channel);
  UserChannel& channel = args.all ? quiet : static_cast<UserChannel&>(*session.channel);

  std::vector<Line> lines;
  std::vector<std::string> matched;
  std::size_t failed = 0, skipped = 0;
  for (const auto& db : dbs) {
    const Outcome o = searchDatabase(a, channel, db, args, inv.yes, args.all, &lines, &matched);
    failed += o == Outcome::Failed;
    skipped += o == Outcome::Skipped;
  }
  std::sort(lines.begin(), lines.end(), [](const Line& x, const Line& y) {
    return x.date != y.date ? x.date > y.date : x.number > y.number;
  });
  for (const auto& l : lines) {
    if (l.database) std::printf("%s\t", l.database->c_str());
    std::printf("%u\t%s\t%s\t%s\n", l.number, store::formatDate(a, l.date).c_str(), l.sender.c_str(),
                l.subject.c_str());
  }
  if (!matched.empty()) {
    std::string words;
    for (const auto& w : matched) words += (words.empty() ? "" : " ") + w;
    std::fprintf(stderr, "%zu messages; matched words: %s\n", lines.size(), words.c_str());
  }
  if (skipped)
    std::fprintf(stderr, "vrnolt-cli search: %zu of %zu databases have no complete word index and were not searched\n",
                 skipped, dbs.size());
  if (failed && args.all)
    std::fprintf(stderr, "vrnolt-cli search: %zu of %zu databases could not be searched\n", failed, dbs.size());
  return lines.empty() || (args.all && failed) ? kFailed : kOk;
}

const CommandRegistration kSearch{{"search", "find messages through the word index", runSearch, kUsage}};

}  // namespace
}  // namespace vn::cli
