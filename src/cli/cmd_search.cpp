// vrnolt-cli search: finds the messages of a database through its word
// index and prints them newest first with date, sender and subject.

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "cli/cli_channel.h"
#include "cli/command.h"
#include "store/access/archive.h"
#include "store/catalogue/catalogue.h"
#include "store/settings/settings.h"
#include "wordindex/database_index.h"
#include "wordindex/index_fixup.h"
#include "wordindex/query_words.h"
#include "wordindex/search.h"
#include "wordindex/word_search.h"

namespace vn::cli {
namespace {

constexpr const char* kUsage =
    "usage: vrnolt-cli search DATABASE [--and WORD...] [--or WORD...] [--not WORD...] [--phrase \"TEXT\"]\n"
    "                         [--soundex] [--approx N] [--starts-with] [--whole-word]\n";

struct Arguments {
  std::string database;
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
  return !out->database.empty() &&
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

int runSearch(const Invocation& inv) {
  Arguments args;
  if (!parse(inv.args, &args)) return std::fputs(kUsage, stderr), kBadArguments;

  Session session;
  if (!openSession(inv, true, &session)) return kFailed;
  store::Archive& a = *session.archive;
  UserChannel& channel = *session.channel;
  store::DatabaseInfo db;
  if (!findDatabaseArgument(a, args.database, &db)) {
    std::fprintf(stderr, "vrnolt-cli search: no database '%s'\n", args.database.c_str());
    return kFailed;
  }
  store::loadDatabaseState(a, db);
  const wordindex::IndexUse use(a, wordindex::IndexUse::Kind::Search);
  if (!use.granted()) {
    std::fprintf(stderr,
                 "vrnolt-cli search: the word index of \"%s\" is being rebuilt; try again when indexing has "
                 "finished\n",
                 db.description.c_str());
    return kFailed;
  }
  const wordindex::CharTables tables = wordindex::loadIndexTables(a);
  const auto options = wordindex::loadIndexOptions(a);
  wordindex::DatabaseIndex index(a);
  wordindex::StoreIndexFiles& files = index.files();
  if (files.pairRecords() == 0) {
    std::fprintf(stderr, "vrnolt-cli search: the database has no word index; run 'vrnolt-cli index' first\n");
    return kFailed;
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
    return kFailed;
  }
  std::vector<std::string> ignoreList;
  files.loadIgnoreList(&ignoreList);
  const std::unordered_set<std::string> ignore(ignoreList.begin(), ignoreList.end());

  wordindex::SearchEvaluation search(files, index.source(), channel, tables,
                                     options ? options->matchLimit : 10000);
  std::vector<std::vector<wordindex::WordRecord>> found;
  if (!indexWords(files, args.andWords, args.match, tables, ignore, channel, &found)) return kFailed;
  for (const auto& hits : found) {
    if (hits.size() > 1) {
      std::string names;
      for (std::size_t k = 0; k < hits.size() && k < 10; ++k) names += (k ? ", " : "") + hits[k].word;
      std::fprintf(stderr,
                   "vrnolt-cli search: an --and word matches %zu index words (%s%s); name one or use --or\n",
                   hits.size(), names.c_str(), hits.size() > 10 ? ", ..." : "");
      return kFailed;
    }
    search.andList.push_back(entry(hits[0], false));
  }
  found.clear();
  if (!indexWords(files, args.notWords, args.match, tables, ignore, channel, &found)) return kFailed;
  for (const auto& hits : found)
    for (const auto& w : hits) search.andList.push_back(entry(w, true));
  found.clear();
  if (!indexWords(files, args.orWords, args.match, tables, ignore, channel, &found)) return kFailed;
  for (const auto& hits : found)
    for (const auto& w : hits) search.orList.push_back(entry(w, false));

  if (!args.phrase.empty()) {
    const wordindex::MatchOptions exact{.wholeWord = true, .startsWith = true};
    std::vector<wordindex::SearchWord> words;
    if (!wordindex::readSearchWords(args.phrase, exact, true, tables, ignore, channel, &words))
      return kFailed;
    search.phraseMode = true;
    for (const auto& w : words) {
      search.phraseWords.push_back(w.text);
      if (w.ignored) continue;
      wordindex::WordRecord rec;
      if (files.findWord(w.text, &rec) != 0) {
        channel.message("Try again", "No documents contain the phrase. Sorry!");
        return kFailed;
      }
      search.andList.push_back(entry(rec, false));
    }
  }

  search.getMessages();
  while (inv.yes && search.moreToSearch() && !search.results().empty()) search.nextBlock();
  if (search.moreToSearch() && !search.results().empty())
    std::fprintf(stderr, "vrnolt-cli search: more messages may match; --yes searches every block\n");

  struct Line {
    int32_t date;
    uint32_t number;
    std::string sender, subject;
  };
  std::vector<Line> lines;
  wordindex::SourceMessage msg;
  for (uint32_t m : search.results())
    if (index.source().read(m, &msg) == 0) lines.push_back({msg.date, m, msg.sender, msg.heading});
  std::sort(lines.begin(), lines.end(), [](const Line& x, const Line& y) {
    return x.date != y.date ? x.date > y.date : x.number > y.number;
  });
  for (const auto& l : lines)
    std::printf("%u\t%s\t%s\t%s\n", l.number, store::formatDate(a, l.date).c_str(), l.sender.c_str(),
                l.subject.c_str());
  if (!search.matchedWords().empty()) {
    std::string words;
    for (const auto& w : search.matchedWords()) words += (words.empty() ? "" : " ") + w;
    std::fprintf(stderr, "%zu messages; matched words: %s\n", lines.size(), words.c_str());
  }
  return lines.empty() ? kFailed : kOk;
}

const CommandRegistration kSearch{{"search", "find messages through the word index", runSearch, kUsage}};

}  // namespace
}  // namespace vn::cli
