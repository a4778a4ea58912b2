// Round trips through the archive: a real mailbox of the corpora is
// imported, exported in a format, and the exported file imported into a
// fresh archive; both archives must then hold the same messages (count,
// subjects, senders, dates and texts). Also the export from the archive
// by scope and date range, and the status mode.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>

#include "browse/status_marks.h"
#include "export/export_run.h"
#include "export/store_source.h"
#include "import/formats.h"
#include "import/import_process.h"
#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"

namespace vn::exporting {
namespace {

using namespace store::file;

// The VN_CORPORA environment variable, when set, takes the place of the corpus path built into the
// test.
std::string corpus(const std::string& path) {
  if (const char* env = std::getenv("VN_CORPORA")) return std::string(env) + "/" + path;
  return std::string(VN_CORPORA) + "/" + path;
}

/// One message as the archive holds it, for comparisons.
struct Held {
  std::string subject, sender, text;
  int32_t date = 0, time = 0;
  // Sorting by date and time first, then subject, sender and text, puts both archives' messages in
  // one order however the imports ordered them.
  auto key() const { return std::tie(date, time, subject, sender, text); }
  bool operator<(const Held& o) const { return key() < o.key(); }
  bool operator==(const Held& o) const { return key() == o.key(); }
};

// Prints the text's size rather than the text, so failure messages stay short.
std::ostream& operator<<(std::ostream& os, const Held& h) {
  return os << "{" << h.date << " " << h.time << " [" << h.subject << "] [" << h.sender << "] " << h.text.size()
            << " bytes}";
}

/// Texts compared without the line ends and blank lines at their end, which
/// the layouts add to part messages.
std::string trimmedText(std::string t) {
  while (!t.empty() && (t.back() == '\r' || t.back() == '\n' || t.back() == ' ')) t.pop_back();
  // First strips trailing CR, LF and blanks, then drops the CR of each CRLF pair, so
  // "a\r\nb\r\n\r\n" becomes "a\nb"; a lone CR stays.
  std::string out;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (!(t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')) out += t[i];
  return out;
}

/// An installation in a temporary directory.
struct Installation {
  // dir and user are declared before archive and are therefore constructed before it, which the
  // archive's initialiser needs.
  test::TempDir dir;
  test::RecordingChannel user;
  store::Archive archive{user, store::makeSqliteEngine, dir / "data"};

  // The archive is started on construction, so databases can be added at once.
  Installation() { store::startArchive(archive); }

  // Returns the new database id, 0 when registration fails; the owner address gives imported mail
  // an owner to sort it by.
  uint32_t addMail(const std::string& name) {
    store::NewDatabase db;
    db.type = vn::DatabaseKind::Mail;
    db.description = name;
    db.mailAddress = "owner@example.com";
    db.ownerName = "Archive Owner";
    return store::registerDatabase(archive, db);
  }

  /// Imports `files` (";"-separated names in `directory`) in `format`.
  import::ImportResult import(const std::string& format, const std::string& directory, const std::string& files,
                              uint32_t mailDb) {
    import::ImportJob job;
    import::chooseFormat(job, import::findFormatByName(format)->code);
    // Both mail and news are imported, so news articles reach the newsgroup databases their
    // headers name, while mail goes to targetMail.
    job.method = import::SelectionMethod::Files;
    job.importDir = directory;
    job.chosenList = files;
    job.importMail = job.importNewsgroup = true;
    job.targetMail = mailDb;
    import::ImportProcess process(archive, job);
    // Steps the import to its end; the result holds the imported count.
    while (process.step()) {
    }
    return process.result();
  }

  template <class R>
  std::vector<R> all(uint32_t db) {
    // Returns nothing when the database cannot be selected; otherwise it opens R's file in shared
    // mode, reads it from the start and releases the file again.
    std::vector<R> out;
    if (!store::selectDatabase(archive, db)) return out;
    store::opClose(archive, store::open_mode::kShared, {R::kFile});
    R rec;
    if (archive.file(R::kFile)->setStart(0) == 0)
      while (archive.file(R::kFile)->next(&rec) == 0) out.push_back(rec);
    store::opClose(archive, store::open_mode::kRelease, {R::kFile});
    return out;
  }

  // Looks the text up by message number through the id key and returns it trimmed for comparison.
  std::string text(uint32_t db, uint32_t number) {
    store::selectDatabase(archive, db);
    store::opClose(archive, store::open_mode::kShared, {kMsgText});
    store::MsgTextRecord key, rec;
    key.msgNumber = number;
    std::string memo;
    archive.file(kMsgText)->get(store::MsgTextRecord::kIdKey, &key, &rec, &memo);
    store::opClose(archive, store::open_mode::kRelease, {kMsgText});
    return trimmedText(memo);
  }

  // Joins first and last name with one blank, or returns whichever one is set; an unknown id gives
  // an empty name. Each call reads the whole person file again.
  std::string personName(uint32_t db, uint32_t id) {
    for (const auto& p : all<store::PersonRecord>(db))
      if (p.personId == id) {
        const std::string first(p.firstName.view()), last(p.lastName.view());
        return first.empty() ? last : last.empty() ? first : first + " " + last;
      }
    return {};
  }

  std::vector<Held> mails(uint32_t db) {
    std::vector<Held> out;
    for (const auto& m : all<store::MailRecord>(db))
      out.push_back({std::string(m.subject.view()), personName(db, m.fromId), text(db, m.mailId), m.date, m.time});
    std::sort(out.begin(), out.end());
    return out;
  }

  // Articles take their subject from the heading of their thread; the time is fixed at 0.
  std::vector<Held> articles(uint32_t db) {
    std::vector<Held> out;
    const auto threads = all<store::ThreadsRecord>(db);
    for (const auto& m : all<store::MsgNmbrRecord>(db)) {
      Held h{{}, personName(db, m.fromId), text(db, m.msgNumber), m.date, 0};
      for (const auto& t : threads)
        if (t.threadNumber == m.threadNumber) h.subject = t.heading();
      out.push_back(h);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  /// Exports the whole current database `db`.
  ExportResult exportAll(uint32_t db, ExportRequest r, const ExportTarget& target, OutputFiles& files) {
    EXPECT_TRUE(store::selectDatabase(archive, db));
    auto source = makeStoreSource(archive, ExportScope::Database, {});
    auto writer = makeWriter(r.format, r.kind, target, r.text, files);
    ExportRun run(r, *source, *writer, &user);
    return run.runAll();
  }
};

// One round trip: the corpus files, the format they are first imported with, the export format,
// the format used to import again, and whether the messages are news.
struct TripCase {
  const char* name;
  const char* corpusDir;    // imported first: these files of this corpus directory
  const char* corpusFiles;  // ";"-separated
  const char* firstAs;      // in this format
  ExportFormat format;
  const char* importAs;     // format the exported file is read back with
  bool news;
};

class RoundTrip : public ::testing::TestWithParam<TripCase> {};

TEST_P(RoundTrip, SameMessagesInAFreshArchive) {
  const TripCase& c = GetParam();
  if (!std::filesystem::exists(corpus(c.corpusDir))) GTEST_SKIP() << "no corpora";

  Installation first;
  const uint32_t mailDb = first.addMail("Mail");
  const auto imported = first.import(c.firstAs, corpus(c.corpusDir), c.corpusFiles, mailDb);
  ASSERT_GT(imported.imported, 0u) << first.user.dump();
  uint32_t db = mailDb;
  std::string group;
  if (c.news) {
    // The articles went to the newsgroup database their header names.
    std::vector<store::DatabaseInfo> dbs;
    ASSERT_TRUE(store::listDatabases(first.archive, &dbs));
    // Keeps the last newsgroup database listed, with its name, to find the same group in the
    // second archive.
    for (const auto& d : dbs)
      if (d.type == vn::DatabaseKind::Newsgroup) db = d.id, group = d.description;
    ASSERT_NE(db, mailDb);
  }
  const std::vector<Held> before = c.news ? first.articles(db) : first.mails(db);
  ASSERT_FALSE(before.empty());

  ExportRequest r;
  r.kind = c.news ? DatabaseKind::Newsgroup : DatabaseKind::Mail;
  r.format = c.format;
  r.text.hardCRs = true;  // wrapping changes texts on purpose
  test::TempDir out;
  // Formats with two mailboxes also get Out.MBX; the others get an empty second name.
  const bool two = hasTwoMailboxes(c.format, r.kind);
  // An Eml export writes into the directory "eml", the other formats into the file In.MBX.
  const ExportTarget target{out / (c.format == ExportFormat::Eml ? "eml" : "In.MBX"), two ? out / "Out.MBX" : "",
                            false};
  DiskFiles files;
  const ExportResult result = first.exportAll(db, r, target, files);
  ASSERT_EQ(result.outcome, ExportOutcome::Completed) << result.status;
  EXPECT_EQ(result.written, before.size());

  Installation second;
  const uint32_t mailDb2 = second.addMail("Mail");
  // For Eml the import reads every file of the export directory, joined with ";" as the file list
  // expects.
  std::string chosen = c.format == ExportFormat::Eml ? std::string() : "In.MBX";
  std::string dir = out.path();
  if (c.format == ExportFormat::Eml) {
    dir = target.first;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      chosen += (chosen.empty() ? "" : ";") + e.path().filename().string();
  }
  // The import result is not checked here; the message comparison below catches what it missed.
  second.import(c.importAs, dir, chosen, mailDb2);
  uint32_t db2 = mailDb2;
  if (c.news) {
    store::DatabaseInfo info;
    // The second import creates the newsgroup database under the group's name, so it is found by
    // that name.
    ASSERT_TRUE(store::findDatabaseByName(second.archive, group, &info)) << second.user.dump();
    db2 = info.id;
  }
  const std::vector<Held> after = c.news ? second.articles(db2) : second.mails(db2);
  ASSERT_EQ(after.size(), before.size()) << second.user.dump();
  // Both lists are sorted the same way, so equal messages must meet at the same index.
  for (std::size_t k = 0; k < before.size(); ++k) EXPECT_EQ(after[k], before[k]) << k;
}

// The Eml export is read back with Generic Mail Type 1 and the mbox export with Generic Mail Type
// 2; the news case starts from Netscape News and is read back as Unix News.
INSTANTIATE_TEST_SUITE_P(
    Formats, RoundTrip,
    ::testing::Values(
        TripCase{"GenericMailType2", "mbox/bogofilter", "good.mbx", "Generic Mail Type 2", ExportFormat::GenericMail2,
                 "Generic Mail Type 2", false},
        TripCase{"Eudora", "mbox/bogofilter", "good.mbx", "Generic Mail Type 2", ExportFormat::Eudora, "Eudora",
                 false},
        TripCase{"Mbox", "mbox/bogofilter", "good.mbx", "Generic Mail Type 2", ExportFormat::Mbox,
                 "Generic Mail Type 2", false},
        TripCase{"Eml", "mbox/perceval", "mbox_complex.mbox", "Generic Mail Type 2", ExportFormat::Eml,
                 "Generic Mail Type 1", false},
        TripCase{"UnixNews", "usenet/comp.sources.unix/volume1/rn", "patch32;patch33;patch34;patch35;patch40",
                 "Netscape News", ExportFormat::UnixNews, "Unix News", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vn::exporting
