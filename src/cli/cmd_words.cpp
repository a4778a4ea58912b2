// vrnolt-cli words | ignore | index-setup: the word-index administration
// without a window. `words` lists the indexed words of a database (both
// orders, marked words flagged); `ignore` shows and edits the list of words
// that are never indexed; `index-setup` reads and changes the word-index
// options of the setup wizard.

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cli_channel.h"
#include "cli/command.h"
#include "store/settings/settings.h"
#include "wordindex/admin_store.h"
#include "wordindex/database_index.h"
#include "wordindex/index_admin.h"

namespace vn::cli {
namespace {

// --- words -------------------------------------------------------------------------

constexpr const char* kWordsUsage = "usage: vrnolt-cli words DATABASE [--by-count]\n";

// Takes one database name plus --by-count or --alphabetical, and when both are given the last one
// wins. Any other dash argument, a second name or a missing name prints the usage text.
int runWords(const Invocation& inv) {
  std::string name;
  bool byCount = false;
  for (const auto& arg : inv.args) {
    if (arg == "--by-count")
      byCount = true;
    else if (arg == "--alphabetical")
      byCount = false;
    else if (!arg.empty() && arg[0] == '-')
      return std::fputs(kWordsUsage, stderr), kBadArguments;
    else if (name.empty())
      name = arg;
    else
      return std::fputs(kWordsUsage, stderr), kBadArguments;
  }
  if (name.empty()) return std::fputs(kWordsUsage, stderr), kBadArguments;
  Session session;
  if (!openSession(inv, true, &session)) return kFailed;
  store::Archive& a = *session.archive;
  store::DatabaseInfo db;
  if (!findDatabaseArgument(a, name, &db)) {
    std::fprintf(stderr, "vrnolt-cli words: no database '%s'\n", name.c_str());
    return kFailed;
  }
  // The database state is loaded before IndexUse and DatabaseIndex are built from the archive, so
  // that both refer to this database.
  store::loadDatabaseState(a, db);
  // use holds the search claim on the index until the function returns. The claim is refused while
  // the index is being rebuilt.
  const wordindex::IndexUse use(a, wordindex::IndexUse::Kind::Search);
  if (!use.granted()) {
    std::fprintf(stderr, "vrnolt-cli words: the word index of \"%s\" is being rebuilt; try again later\n",
                 db.description.c_str());
    return kFailed;
  }
  wordindex::DatabaseIndex index(a);
  wordindex::WordListMarks marks;
  // A nonzero return from load is the error code, and it is printed as is.
  if (int rc = marks.load(index.files())) {
    std::fprintf(stderr, "vrnolt-cli words: the word list cannot be read (error %d)\n", rc);
    return kFailed;
  }
  // The header has the same three tab-separated columns as the rows. Its first column names the
  // sort order; in the rows that column is "marked" or empty.
  std::printf("%s\tCount\tIndexed Word\n", byCount ? "# Sort by number of related messages" : "# Sort alphabetically by word");
  for (const auto& w : marks.words(byCount ? wordindex::WordOrder::ByCount : wordindex::WordOrder::Alphabetical))
    std::printf("%s\t%d\t%s\n", marks.marked(w.id) ? "marked" : "", w.count, w.word.c_str());
  // The summary goes to stderr, so stdout holds only the listing.
  std::fprintf(stderr, "%zu words, %zu marked for deletion\n", marks.size(), marks.markedCount());
  return kOk;
}

const CommandRegistration kWords{{"words", "list the indexed words of a database", runWords, kWordsUsage}};

// --- ignore ------------------------------------------------------------------------

constexpr const char* kIgnoreUsage =
    "usage: vrnolt-cli ignore list | ignore add WORD | ignore remove WORD\n"
    "       (DATABASE may come first: the list is shared by every database)\n";

// A first argument that is not a verb is taken as a database name and removed. After that the verb
// must be list on its own, or add or remove with exactly one word.
int runIgnore(const Invocation& inv) {
  std::vector<std::string> args = inv.args;
  // The list is the installation's; a database named first is accepted and
  // only checked.
  std::string database;
  if (!args.empty() && args[0] != "list" && args[0] != "add" && args[0] != "remove") {
    database = args[0];
    args.erase(args.begin());
  }
  // For example, "ignore list" and "ignore mydb add foo" pass, while "ignore add" and "ignore list
  // foo" print the usage text.
  if (args.empty() || (args[0] == "list" && args.size() != 1) || (args[0] != "list" && args.size() != 2) ||
      (args[0] != "list" && args[0] != "add" && args[0] != "remove"))
    return std::fputs(kIgnoreUsage, stderr), kBadArguments;
  Session session;
  if (!openSession(inv, true, &session)) return kFailed;
  store::Archive& a = *session.archive;
  // The database is only looked up, so that a wrong name is reported. The list below is built from
  // the archive alone.
  if (!database.empty()) {
    store::DatabaseInfo db;
    if (!findDatabaseArgument(a, database, &db)) {
      std::fprintf(stderr, "vrnolt-cli ignore: no database '%s'\n", database.c_str());
      return kFailed;
    }
  }
  // list() returns a nonzero error code on failure.
  wordindex::StoreIgnoreList list(a);
  if (args[0] == "list") {
    std::vector<std::string> words;
    if (int rc = list.list(&words)) {
      std::fprintf(stderr, "vrnolt-cli ignore: the list cannot be read (error %d)\n", rc);
      return kFailed;
    }
    for (const auto& w : words) std::printf("%s\n", w.c_str());
    return kOk;
  }
  // The helpers report to the user through the session channel and return whether the change was
  // made.
  const bool ok = args[0] == "add" ? wordindex::addIgnoreWord(list, args[1], *session.channel)
                                   : wordindex::deleteIgnoreWord(list, args[1], *session.channel);
  return ok ? kOk : kFailed;
}

const CommandRegistration kIgnore{{"ignore", "show or edit the words that are never indexed", runIgnore, kIgnoreUsage}};

// --- index-setup -------------------------------------------------------------------

constexpr const char* kSetupUsage =
    "usage: vrnolt-cli index-setup get [OPTION] | index-setup set OPTION VALUE\n"
    "OPTION: numbers (49), search-pause (50), forum-footers (51), news-footers (52),\n"
    "        forum-common (53), news-common (54), mail-common (55); yes/no or a number\n";

// Each entry holds the command-line name, the setting number and the wizard's text. findOption
// matches either the name or the number.
struct OptionName {
  const char* name;
  int number;
  const char* text;
};
constexpr OptionName kOptions[] = {
    {"numbers", 49, "Index numbers"},
    {"search-pause", 50, "Pause after searching this many records"},
    {"forum-footers", 51, "Do not index signature blocks/footers: Forum databases"},
    {"news-footers", 52, "Do not index signature blocks/footers: Newsgroup databases"},
    {"forum-common", 53, "Automatically add common words to the non-indexed word list: Forum databases"},
    {"news-common", 54, "Automatically add common words to the non-indexed word list: Newsgroup databases"},
    {"mail-common", 55, "Automatically add common words to the non-indexed word list: Mail databases"},
};

// For example, "search-pause" and "50" both find the same entry, and an unknown option gives
// nullptr.
const OptionName* findOption(const std::string& s) {
  for (const auto& o : kOptions)
    if (s == o.name || s == std::to_string(o.number)) return &o;
  return nullptr;
}

// Footer options are stored as "index footers"; the wizard asks the opposite
// ("Do not index ..."), and so does this command.
std::string valueOf(const wordindex::WordIndexOptions& w, int n) {
  auto yn = [](bool b) { return std::string(b ? "yes" : "no"); };
  // Only 50 is shown as a number; the rest are yes or no. The default case stands for 55, since
  // option numbers come only from kOptions.
  switch (n) {
    case 49: return yn(w.indexNumbers);
    case 50: return std::to_string(w.matchLimit);
    case 51: return yn(!w.forumFooters);
    case 52: return yn(!w.newsFooters);
    case 53: return yn(w.forumAutoIgnore);
    case 54: return yn(w.newsAutoIgnore);
    default: return yn(w.mailAutoIgnore);
  }
}

// Takes get with an optional option, or set with an option and a value. The option is resolved
// before the session opens.
int runIndexSetup(const Invocation& inv) {
  const auto& args = inv.args;
  const bool get = !args.empty() && args[0] == "get" && args.size() <= 2;
  const bool set = !args.empty() && args[0] == "set" && args.size() == 3;
  if (!get && !set) return std::fputs(kSetupUsage, stderr), kBadArguments;
  // With a bare get the option is nullptr, and every option is printed.
  const OptionName* option = args.size() >= 2 ? findOption(args[1]) : nullptr;
  if (args.size() >= 2 && !option) {
    std::fprintf(stderr, "vrnolt-cli index-setup: no option '%s'\n%s", args[1].c_str(), kSetupUsage);
    return kBadArguments;
  }
  Session session;
  if (!openSession(inv, true, &session)) return kFailed;
  store::Archive& a = *session.archive;
  // All the options are loaded together, one field is changed and all of them are saved together.
  auto options = wordindex::loadIndexOptions(a);
  if (!options) {
    session.channel->message("Config Problem", "Unable to read configuration file.");
    return kFailed;
  }
  if (get) {
    for (const auto& o : kOptions)
      if (!option || option == &o) std::printf("%s\t%s\t%s\n", o.name, valueOf(*options, o.number).c_str(), o.text);
    return kOk;
  }
  const std::string& v = args[2];
  bool flag = false;
  // Except for 50, the values yes, 1 and on set the flag and no, 0 and off clear it; anything else
  // is refused. The value for 50 goes as text to correctSearchPause.
  if (option->number != 50) {
    if (v == "yes" || v == "1" || v == "on")
      flag = true;
    else if (v != "no" && v != "0" && v != "off") {
      std::fprintf(stderr, "vrnolt-cli index-setup: %s takes yes or no\n", option->name);
      return kBadArguments;
    }
  }
  switch (option->number) {
    case 49: options->indexNumbers = flag; break;
    case 50: {
      const int32_t corrected = wordindex::correctSearchPause(v, options->matchLimit);
      // The note is shown whenever the stored number, written out as text, differs from the typed
      // text.
      if (std::to_string(corrected) != v)
        std::fprintf(stderr, "vrnolt-cli index-setup: the search pause is at least 1000; %d is stored\n", corrected);
      options->matchLimit = corrected;
      break;
    }
    // The answer is inverted back, because footers are stored as "index footers" while the
    // question asks "Do not index".
    case 51: options->forumFooters = !flag; break;
    case 52: options->newsFooters = !flag; break;
    case 53: options->forumAutoIgnore = flag; break;
    case 54: options->newsAutoIgnore = flag; break;
    default: options->mailAutoIgnore = flag; break;
  }
  // After a successful save, the value is printed through valueOf, so the line shows any
  // correction or inversion that was stored.
  if (!wordindex::saveIndexOptions(a, *options)) {
    session.channel->message("Not Saved", "Unable to save changes.");
    return kFailed;
  }
  std::printf("%s\t%s\n", option->name, valueOf(*options, option->number).c_str());
  return kOk;
}

const CommandRegistration kIndexSetup{
    {"index-setup", "read or change the word-index options", runIndexSetup, kSetupUsage}};

}  // namespace
}  // namespace vn::cli
