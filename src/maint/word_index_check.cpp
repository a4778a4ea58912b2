/*
 * Checks one database's word index without writing to it. It first collects the numbers of all
 * messages that have text. It then counts master-index entries per word, noting entries whose
 * message has no text. Next it walks the word list, comparing each word's stored count with that
 * tally. Finally it reports words that appear in the master index but not in the word list. Each
 * problem becomes one text line prefixed with the database's description.
 */
#include "maint/word_index_check.h"

#include <unordered_map>
#include <unordered_set>

#include "maint/database_files.h"
#include "store/schema/records.h"

namespace vn::maint {

using namespace store;

void checkWordIndex(Archive& a, const DatabaseInfo& db, std::vector<std::string>* problems) {
  // Databases marked noDir are skipped without adding any problem line.
  if (db.noDir) return;
  DatabaseFiles files(a, db, Access::ReadOnly);
  auto problem = [&](const std::string& text) { problems->push_back("\"" + db.description + "\": " + text); };
  std::string error;
  // Failing to open is itself one problem, and it ends the check for this database.
  if (!files.open({file::kWordList, file::kMasIdx, file::kMsgText}, false, &error)) {
    problem("the word index cannot be read: " + error);
    return;
  }
  RecordFile* words = files.file(file::kWordList);
  RecordFile* pairs = files.file(file::kMasIdx);
  RecordFile* texts = files.file(file::kMsgText);
  // Without a master index there is no entry to check. A missing text or word-list file only
  // leaves its set empty, so with no text file every master-index entry is reported as naming a
  // message without text.
  if (!pairs) return;
  std::unordered_set<uint32_t> messages;
  if (texts && texts->setStart(kPhysicalOrder) == 0) {
    MsgTextRecord t;
    while (texts->next(&t) == 0) messages.insert(t.msgNumber);
  }
  std::unordered_map<uint32_t, int64_t> entries;
  std::unordered_set<uint32_t> orphans;
  MasIdxRecord p;
  if (pairs->setStart(kPhysicalOrder) == 0)
    while (pairs->next(&p) == 0) {
      // Tallies entries per word: three entries for word 7 leave entries[7] == 3. A word with no
      // entry is absent from the map and counts as 0 below.
      ++entries[p.wordId];
      if (!messages.contains(p.sysId)) orphans.insert(p.sysId);
    }
  for (uint32_t m : orphans)
    problem("the word index names message " + std::to_string(m) + ", which has no text");
  std::unordered_set<uint32_t> listed;
  WordListRecord w;
  if (words && words->setStart(kPhysicalOrder) == 0)
    while (words->next(&w) == 0) {
      const uint32_t id = uint32_t(w.wordId);
      listed.insert(id);
      const auto it = entries.find(id);
      const int64_t n = it == entries.end() ? 0 : it->second;
      // A count of 0 or less is reported on its own, and the comparison with the tally is not made
      // for it.
      if (w.wordCount <= 0)
        problem("the indexed word " + w.theWord.str() + " has the count " + std::to_string(w.wordCount));
      else if (n != w.wordCount)
        problem("the indexed word " + w.theWord.str() + " counts " + std::to_string(w.wordCount) +
                " messages, the master index holds " + std::to_string(n));
    }
  for (const auto& [id, n] : entries)
    if (!listed.contains(id))
      problem("the master index holds " + std::to_string(n) + " entries of word " + std::to_string(id) +
              ", which is not in the word list");
}

}  // namespace vn::maint
