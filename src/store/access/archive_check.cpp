/*
 * Checks each database of an archive against its own records, and rewrites counts that have gone
 * stale. The check runs from checkArchive to checkDatabase to DatabaseCheck::run. run reads the
 * persons first, then the sections and threads, then the message or mail headers, then the texts,
 * and last the counts. Each later step looks up what an earlier one stored in the DatabaseCheck's
 * maps and sets, so that order must hold. Every read goes through ReadOnlyFile, and every finding
 * is appended as one text line to the shared CheckReport. The recount tallies the headers into a
 * Tally, writes changed person, thread and section counts through CountWriter, and only then
 * clears the catalogue entry's flag.
 */
#include "store/access/archive_check.h"

#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <tuple>
#include <unordered_map>

#include "base/text_util.h"
#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"

namespace vn::store {

namespace {

using namespace file;

/// A record file read without writing: the archive's open file when it has
/// one under the same name, else one opened read-only here. A missing file
/// reads as empty.
class ReadOnlyFile {
 public:
  // path_ is set first because the archive's open file is reused only when its name equals this
  // path; an open file under another name is never read here.
  ReadOnlyFile(Archive& a, int number) : path_(a.fullName(number)) {
    if (RecordFile* open = a.file(number); open && open->name() == path_) {
      file_ = open;
      return;
    }
    // A not-found code for the file or its folder clears the error text, so a missing file leaves
    // error() empty and reads as no records, while any other failure keeps its cause.
    int code = 0;
    own_ = a.engine().open(a.desc(number), a.fileId(number), Access::ReadOnly, Sharing::Shared, &code, &error_);
    file_ = own_.get();
    if (!file_ && (code == err::kFileNotFound || code == err::kPathNotFound)) error_.clear();
  }
  RecordFile* operator->() { return file_; }
  explicit operator bool() const { return file_ != nullptr; }
  /// The cause when the file exists but cannot be read.
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

  /// Calls f(record, memo) for every record in physical order.
  template <class R, class F>
  void each(F&& f, bool withMemo = false) {
    // An unopened file or a failed setStart means f is never called; when the archive's own open
    // file was reused, setStart moves that file's cursor.
    if (!file_ || file_->setStart(kPhysicalOrder) != 0) return;
    R rec;
    std::string memo;
    while (file_->next(&rec, withMemo ? &memo : nullptr) == 0) f(rec, memo);
  }

 private:
  std::string path_;
  RecordFile* file_ = nullptr;
  std::unique_ptr<RecordFile> own_;
  std::string error_;
};

// Uppercases ASCII and drops trailing blanks, so the subjects "Re: hi  " and "RE: HI" give the
// same duplicate key.
std::string upper(std::string_view s) {
  std::string u = readers::UpperAscii(s);
  while (!u.empty() && u.back() == ' ') u.pop_back();
  return u;
}

/// What the records of one database add up to.
struct Tally {
  struct PersonCounts {
    uint32_t sent = 0, received = 0;
  };
  std::map<uint32_t, PersonCounts> persons;
  std::map<uint32_t, uint32_t> threads, sections;
  uint64_t messages = 0;

  // The message is counted every time, but a zero sender, receiver, thread or section is skipped;
  // mails pass 0 for thread and section, so those maps stay empty for a mail database.
  void count(uint32_t from, uint32_t to, uint32_t thread, uint32_t section) {
    ++messages;
    if (from != 0) ++persons[from].sent;
    if (to != 0) ++persons[to].received;
    if (thread != 0) ++threads[thread];
    if (section != 0) ++sections[section];
  }
};

/// Reads the message headers of the current database into a tally.
void tally(Archive& a, bool mail, Tally* t) {
  if (mail) {
    ReadOnlyFile mails(a, kMail);
    mails.each<MailRecord>([&](const MailRecord& m, const std::string&) { t->count(m.fromId, m.toId, 0, 0); });
  } else {
    ReadOnlyFile messages(a, kMsgNmbr);
    messages.each<MsgNmbrRecord>([&](const MsgNmbrRecord& m, const std::string&) {
      t->count(m.fromId, m.toId, m.threadNumber, m.secSysId);
    });
  }
}

// Reads control record 1 and returns 0 when the file or the record cannot be read, which turns off
// the "below the next identifier" test.
uint32_t nextIdentifier(Archive& a) {
  ReadOnlyFile control(a, kControl);
  ControlRecord key, rec;
  key.id = 1;
  if (!control || control->get(ControlRecord::kIdKey, &key, &rec) != 0) return 0;
  return rec.nextNumber;
}

// Collects what one database's check has read so far: ids_ for uniqueness across every kind of
// generated identifier, persons_, threads_ and sections_ with their stored counts, and headers_
// with every header number seen.
class DatabaseCheck {
 public:
  DatabaseCheck(Archive& a, const DatabaseInfo& db, uint32_t nextId, CheckReport* r)
      : a_(a), db_(db), nextId_(nextId), r_(r) {}

  void run() {
    loadDatabaseState(a_, db_);
    const std::string folder = a_.fileDir + "/" + a_.dirName;
    // existPath also knows a folder that a shared server archive keeps
    // although this machine has not made it yet.
    if (existPath(a_, PathCheck::Check, folder, {}, true) != 1) {
      // A missing folder ends this database's check with this single problem.
      problem("its folder " + folder + " is missing");
      return;
    }
    // Only a file that exists but cannot be opened is reported here, since a missing one reads as
    // empty.
    const bool mail = db_.type == DatabaseKind::Mail;
    static constexpr int kMailFiles[] = {kMail, kMsgText, kPerson};
    static constexpr int kMessageFiles[] = {kMsgNmbr, kMsgText, kPerson, kSections, kThreads};
    for (int n : mail ? std::span<const int>(kMailFiles) : std::span<const int>(kMessageFiles)) {
      ReadOnlyFile f(a_, n);
      if (!f && !f.error().empty()) problem("cannot read " + f.path() + ": " + f.error());
    }
    // Persons come first because the header checks look senders up in persons_; sections and
    // threads precede messages for the same reason, and texts follow headers because checkTexts
    // matches them against headers_.
    readPersons();
    if (mail) {
      checkMails();
    } else {
      readSectionsAndThreads();
      checkMessages();
    }
    checkTexts();
    checkCounts();
  }

 private:
  // Every problem is prefixed with the database's description in double quotes.
  void problem(const std::string& text) { r_->problems.push_back("\"" + db_.description + "\": " + text); }

  // An identifier from the generator: below the next number, used once.
  void identifier(uint32_t id, const char* what) {
    // With nextId_ 500, id 500 is reported and 499 is not; nextId_ 0 skips this test. ids_ is
    // shared by all kinds, so thread 7 after person 7 gives "thread 7 has the identifier of a
    // person", naming the kind stored first.
    if (nextId_ != 0 && id >= nextId_)
      problem(std::string(what) + " " + std::to_string(id) + " is not below the next identifier " +
              std::to_string(nextId_));
    if (const auto [it, added] = ids_.emplace(id, what); !added)
      problem(std::string(what) + " " + std::to_string(id) + " has the identifier of a " + it->second);
  }

  void readPersons() {
    ReadOnlyFile persons(a_, kPerson);
    persons.each<PersonRecord>([&](const PersonRecord& p, const std::string&) {
      identifier(p.personId, "person");
      // A later person with the same id overwrites the counts kept here, after identifier() has
      // reported the clash.
      persons_[p.personId] = {p.fromCount, p.toCount};
    });
  }

  void readSectionsAndThreads() {
    const bool news = db_.type == DatabaseKind::Newsgroup;
    ReadOnlyFile sections(a_, kSections);
    sections.each<SectionsRecord>([&](const SectionsRecord& s, const std::string&) {
      // A newsgroup's section carries the group's catalogue identifier.
      if (!news || s.sectionNumber == 0) identifier(s.secSysId, "section");
      sections_[s.secSysId] = s.msgCount;
    });
    // Threads are read after sections because each thread's secSysId is looked up in sections_.
    ReadOnlyFile threads(a_, kThreads);
    threads.each<ThreadsRecord>([&](const ThreadsRecord& t, const std::string&) {
      identifier(t.threadNumber, "thread");
      threads_[t.threadNumber] = t.msgCount;
      if (!sections_.contains(t.secSysId))
        problem("thread " + std::to_string(t.threadNumber) + " names the missing section " +
                std::to_string(t.secSysId));
    });
  }

  // An id of 0 names nobody and passes; number is the header's own number and only goes into the
  // text.
  void person(uint32_t id, const char* role, const char* what, uint32_t number) {
    if (id != 0 && !persons_.contains(id))
      problem(std::string(what) + " " + std::to_string(number) + " names the missing " + role + " " +
              std::to_string(id));
  }

  // Reads the text by message number into the reused text_ buffer and hashes it; a missing text is
  // reported and hashes as 0, so textless headers can still match in a duplicate key.
  std::size_t textHash(uint32_t number) {
    ReadOnlyFile& texts = textFile();
    MsgTextRecord key, t;
    key.msgNumber = number;
    if (!texts || texts->get(MsgTextRecord::kIdKey, &key, &t, &text_) != 0) {
      problem("message " + std::to_string(number) + " has no text");
      return 0;
    }
    return std::hash<std::string>{}(text_);
  }

  // The text file is opened on first use and kept in texts_ for every later textHash call and for
  // checkTexts.
  ReadOnlyFile& textFile() {
    if (!texts_) texts_ = std::make_unique<ReadOnlyFile>(a_, kMsgText);
    return *texts_;
  }

  void checkMails() {
    using Key = std::tuple<int32_t, int32_t, uint32_t, uint32_t, std::string, std::size_t>;
    std::map<Key, uint32_t> seen;
    ReadOnlyFile mails(a_, kMail);
    mails.each<MailRecord>([&](const MailRecord& m, const std::string&) {
      ++r_->messages;
      // The number goes into headers_ before any test, so checkTexts still finds its text even
      // when the header has other problems.
      headers_.insert(m.mailId);
      identifier(m.mailId, "mail");
      person(m.fromId, "sender", "mail", m.mailId);
      person(m.toId, "receiver", "mail", m.mailId);
      person(m.pairId, "person", "mail", m.mailId);
      const Key key{m.date, m.time, m.fromId, m.toId, upper(m.subject.view()), textHash(m.mailId)};
      if (const auto [it, added] = seen.emplace(key, m.mailId); !added)
        problem("mail " + std::to_string(m.mailId) + " is stored twice (also as " + std::to_string(it->second) +
                ")");
    });
  }

  void checkMessages() {
    const bool news = db_.type == DatabaseKind::Newsgroup;
    // Numbers found in the string file have an identifier string and are left out of the duplicate
    // test further down.
    std::set<uint32_t> withIdString;
    if (news) {
      ReadOnlyFile strings(a_, kMsgString);
      strings.each<MsgStringRecord>(
          [&](const MsgStringRecord& s, const std::string&) { withIdString.insert(s.msgNumber); });
    }
    using Key = std::tuple<int32_t, uint32_t, uint32_t, std::size_t>;
    std::map<Key, uint32_t> seen;
    ReadOnlyFile messages(a_, kMsgNmbr);
    messages.each<MsgNmbrRecord>([&](const MsgNmbrRecord& m, const std::string&) {
      ++r_->messages;
      const uint32_t n = m.msgNumber;
      headers_.insert(n);
      // Only newsgroup message numbers are checked as generated identifiers.
      if (news) identifier(n, "message");
      person(m.fromId, "sender", "message", n);
      person(m.toId, "receiver", "message", n);
      if (!threads_.contains(m.threadNumber))
        problem("message " + std::to_string(n) + " names the missing thread " + std::to_string(m.threadNumber));
      if (!sections_.contains(m.secSysId))
        problem("message " + std::to_string(n) + " names the missing section " + std::to_string(m.secSysId));
      // The text is looked up for every message, so a missing text is reported even where no
      // duplicate test follows.
      const std::size_t hash = textHash(n);
      if (news && !withIdString.contains(n)) {
        // The duplicate key here is date, sender, section and text hash, with no time or subject.
        const Key key{m.date, m.fromId, m.secSysId, hash};
        if (const auto [it, added] = seen.emplace(key, n); !added)
          problem("message " + std::to_string(n) + " is stored twice (also as " + std::to_string(it->second) +
                  ")");
      }
    });
  }

  void checkTexts() {
    // Any text whose number no header had is reported; run() calls this after the header pass, so
    // headers_ is complete.
    textFile().each<MsgTextRecord>([&](const MsgTextRecord& t, const std::string&) {
      if (!headers_.contains(t.msgNumber)) problem("text " + std::to_string(t.msgNumber) + " has no message");
    });
  }

  void checkCounts() {
    ForumsRecord entry;
    {
      // The catalogue file is closed at the end of this block, before tally() opens the header
      // files again.
      ReadOnlyFile forums(a_, kForums);
      ForumsRecord key;
      key.id = db_.id;
      // With no readable catalogue entry, the count checks are skipped without a problem.
      if (!forums || forums->get(ForumsRecord::kForumKey, &key, &entry) != 0) return;
    }
    // A set flag stops the comparison: the counts are known to be stale, so only that is reported
    // and staleCounts is raised for the caller.
    if (entry.countFlag != 0) {
      r_->staleCounts = true;
      problem("the message counts are marked out of date (run 'vrnolt-cli recount' on it)");
      return;
    }
    Tally t;
    tally(a_, db_.type == DatabaseKind::Mail, &t);
    if (entry.msgCount != t.messages)
      problem("the catalogue counts " + std::to_string(entry.msgCount) + " messages, the database holds " +
              std::to_string(t.messages));
    // Only persons with a record are compared, since one named without a record was already
    // reported as missing. Example: stored 3 sent and 1 received against messages saying 2 and 1
    // gives one problem.
    for (const auto& [id, counts] : persons_) {
      const auto it = t.persons.find(id);
      const Tally::PersonCounts real = it == t.persons.end() ? Tally::PersonCounts{} : it->second;
      if (counts.first != real.sent || counts.second != real.received)
        problem("person " + std::to_string(id) + " counts " + std::to_string(counts.first) + " sent and " +
                std::to_string(counts.second) + " received, the messages say " + std::to_string(real.sent) +
                " and " + std::to_string(real.received));
    }
    // An id stored in the table that no message names must count 0; in a mail database threads_ is
    // empty, so the thread compare does nothing there.
    auto compare = [&](const std::map<uint32_t, uint32_t>& stored, const std::map<uint32_t, uint32_t>& real,
                       const char* what) {
      for (const auto& [id, count] : stored) {
        const auto it = real.find(id);
        const uint32_t n = it == real.end() ? 0 : it->second;
        if (count != n)
          problem(std::string(what) + " " + std::to_string(id) + " counts " + std::to_string(count) +
                  " messages, it holds " + std::to_string(n));
      }
    };
    compare(threads_, t.threads, "thread");
    // A newsgroup is one section whose count is the catalogue's.
    if (db_.type == DatabaseKind::Forum) compare(sections_, t.sections, "section");
  }

  Archive& a_;
  const DatabaseInfo& db_;
  uint32_t nextId_;
  CheckReport* r_;
  std::unordered_map<uint32_t, const char*> ids_;
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> persons_;  // id -> sent, received
  std::map<uint32_t, uint32_t> threads_, sections_;            // id -> stored count
  std::set<uint32_t> headers_;
  std::unique_ptr<ReadOnlyFile> texts_;
  std::string text_;
};

}  // namespace

// The database is counted even without a folder, but then it is not checked.
void checkDatabase(Archive& a, const DatabaseInfo& db, CheckReport* report) {
  ++report->databases;
  if (db.noDir) return;
  // nextIdentifier is read here, before run() loads the database state.
  DatabaseCheck(a, db, nextIdentifier(a), report).run();
}

CheckReport checkArchive(Archive& a) {
  CheckReport report;
  std::vector<DatabaseInfo> dbs;
  // An unreadable catalogue is the only problem reported, and no database is counted.
  if (!listDatabases(a, &dbs)) {
    report.problems.push_back("the catalogue " + a.fullName(kForums) + " cannot be read");
    return report;
  }
  for (const DatabaseInfo& db : dbs) checkDatabase(a, db, &report);
  return report;
}

// --- recount -----------------------------------------------------------------------------

namespace {

/// Writes changed counts into the tables of one database in transactions
/// of kEvery changes.
class CountWriter {
 public:
  // error must outlive the writer, since fail() stores the cause there.
  CountWriter(Archive& a, std::string* error) : a_(a), error_(error) {}

  /// Applies `apply` to every record of `t`; the records it changes are
  /// written back.
  template <class R, class Apply>
  bool update(Table<R>& t, Apply&& apply) {
    // A table that cannot be placed at its start is treated as having nothing to change.
    if (!t.setStart(kPhysicalOrder)) return true;
    R rec;
    // The records to change are gathered first: the order of a physical
    // scan over records being rewritten is not worth relying on.
    std::vector<R> changed;
    while (t.next(rec))
      if (apply(rec)) changed.push_back(rec);
    // Each transaction covers only this table, with a 5 second timeout.
    auto tx = std::make_unique<Transaction>(a_, std::initializer_list<TableBase*>{&t}, 5, Report::Silent);
    if (!*tx) return fail(tx->errorText());
    uint32_t changes = 0;
    for (const R& c : changed) {
      R stored = c;
      // Each changed record is found again by key 0 from its own values, which makes it the
      // table's read record that put() writes over; one no longer found is skipped.
      if (!t.get(0, stored)) continue;
      if (!t.put(c)) return fail(t.errorText());
      // The 401st put makes changes exceed kEvery, so that transaction is committed, a new one
      // begun and the counter reset; the rest are committed at the end.
      if (++changes > kEvery) {
        if (!tx->commit()) return fail(tx->errorText());
        tx = std::make_unique<Transaction>(a_, std::initializer_list<TableBase*>{&t}, 5, Report::Silent);
        if (!*tx) return fail(tx->errorText());
        changes = 0;
      }
    }
    // On a failure error_ holds the cause, and the uncommitted transaction rolls back when tx is
    // destroyed.
    return tx->commit() ? true : fail(tx->errorText());
  }

 private:
  static constexpr uint32_t kEvery = 400;

  bool fail(const std::string& cause) {
    *error_ = cause;
    return false;
  }

  Archive& a_;
  std::string* error_;
};

/// Adds every record of `t` to the tally.
template <class R, class F>
void each(Table<R> t, F&& f) {
  R rec;
  // Stops at the first failed next(), whether at the end or on an error.
  if (t.setStart(kPhysicalOrder))
    while (t.next(rec)) f(rec);
}

}  // namespace

bool recountDatabase(Archive& a, const DatabaseInfo& info, std::string* error) {
  // A database without a folder has nothing to recount and succeeds.
  if (info.noDir) return true;
  // The database is reached through a handle of its own: the current
  // database stays what it is.
  Database db(a, propsOf(info));
  const bool mail = info.type == DatabaseKind::Mail;
  // The whole tally is taken before any count is written.
  Tally t;
  if (mail)
    each(db.table<MailRecord>(), [&](const MailRecord& m) { t.count(m.fromId, m.toId, 0, 0); });
  else
    each(db.table<MsgNmbrRecord>(),
         [&](const MsgNmbrRecord& m) { t.count(m.fromId, m.toId, m.threadNumber, m.secSysId); });

  CountWriter writer(a, error);
  Table<PersonRecord> persons = db.table<PersonRecord>();
  // A person that no message names gets 0 sent and 0 received; persons whose counts already match
  // are not written.
  bool ok = writer.update(persons, [&](PersonRecord& p) {
    const auto it = t.persons.find(p.personId);
    const Tally::PersonCounts c = it == t.persons.end() ? Tally::PersonCounts{} : it->second;
    if (p.fromCount == c.sent && p.toCount == c.received) return false;
    p.fromCount = c.sent;
    p.toCount = c.received;
    return true;
  });
  auto byId = [](const std::map<uint32_t, uint32_t>& m, uint32_t id) {
    const auto it = m.find(id);
    return it == m.end() ? 0u : it->second;
  };
  // Each step runs only if all before it succeeded, so the first failure stops the rest and leaves
  // the catalogue flag set.
  if (ok && !mail) {
    Table<ThreadsRecord> threads = db.table<ThreadsRecord>();
    ok = writer.update(threads, [&](ThreadsRecord& r) {
      const uint32_t n = byId(t.threads, r.threadNumber);
      return r.msgCount != n ? (r.msgCount = n, true) : false;
    });
  }
  if (ok && info.type == DatabaseKind::Forum) {  // a newsgroup's section is counted in the catalogue
    Table<SectionsRecord> sections = db.table<SectionsRecord>();
    ok = writer.update(sections, [&](SectionsRecord& r) {
      const uint32_t n = byId(t.sections, r.secSysId);
      return r.msgCount != n ? (r.msgCount = n, true) : false;
    });
  }
  if (ok) {
    // The catalogue entry is reached through a handle with default properties and written after
    // every table.
    Table<ForumsRecord> forums = configFiles(a).table<ForumsRecord>();
    ForumsRecord entry;
    entry.id = db.id();
    ok = forums.get(ForumsRecord::kForumKey, entry).ok();
    if (ok) {
      // t.messages is narrowed to 32 bits for the entry.
      entry.msgCount = uint32_t(t.messages);
      entry.countFlag = 0;
      ok = forums.put(entry).ok();
    }
    if (!ok) *error = "the catalogue entry cannot be written: " + forums.errorText();
  }
  return ok;
}

}  // namespace vn::store
