// The word-index administration windows on a real record store: the
// indexing window's recommendation, run, stop and unattended mode; marks of
// the word list kept in the purge list; the ignore list's edits; and the
// setup wizard's search pause and the reindex that a changed word
// definition needs.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include "app/index_windows.h"
#include "app/startup.h"
#include "browse_import.h"
#include "store/access/access.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"
#include "wordindex/admin_store.h"

using namespace vn::app;
namespace store = vn::store;
namespace wordindex = vn::wordindex;

namespace {

/// An installation with two Mail databases, each filled from a mailbox
/// fixture.
struct IndexArchive {
  // Members are built in declaration order: the archive needs the directory and channel, and the
  // session needs the archive.
  vn::test::TempDir dir;
  vn::test::RecordingChannel channel;
  store::Archive archive{channel, store::makeSqliteEngine, dir.path()};
  Session session{archive};
  WindowRegistry registry;
  std::vector<uint32_t> ids;

  IndexArchive() {
    // qFatal ends the whole run, because a failed start-up or import leaves nothing for any test
    // to check.
    if (!runStartup(archive, session, [](int, const QString&) { return std::nullopt; }).proceed)
      qFatal("start-up failed");
    for (const char* name : {"First mail", "Second mail"}) {
      store::NewDatabase mail;
      mail.type = vn::DatabaseKind::Mail;
      mail.description = name;
      mail.ownerName = "Me";
      mail.mailAddress = "me@example.org";
      const uint32_t id = store::registerDatabase(archive, mail);
      // Each database is filled by importing the same mailbox fixture with format code 35; an
      // import of zero messages counts as failure.
      if (!id || vn::test::importFixture(archive, 35, "generic_mail_2.mbx", id) == 0) qFatal("import failed");
      ids.push_back(id);
    }
    // Every test starts with "First mail" as the current database.
    select(0);
  }
  // k indexes ids, so only 0 and 1 are valid.
  void select(int k) {
    if (!store::selectDatabase(archive, ids[k])) qFatal("select failed");
  }
  /// Indexes the current database without a window.
  bool index() { return wordindex::IndexingJob::runUnattended(archive); }
  // The file is opened shared to read its record count and released afterwards, so the count can
  // be read at any point in a test.
  uint64_t records(int file) {
    store::opClose(archive, store::open_mode::kShared, {file});
    const uint64_t n = archive.file(file)->records();
    store::opClose(archive, store::open_mode::kRelease, {file});
    return n;
  }
};

}  // namespace

class TestIndexWindows : public QObject {
  Q_OBJECT
 private slots:
  void indexingWindowRecommendsRunsAndStops() {
    IndexArchive f;
    {
      IndexingWindow w(f.session, &f.registry, 1);
      QVERIFY(w.ready());
      QCOMPARE(w.windowTitle(), QString(" Indexing of Mail database [First mail]"));
      // A database that was never indexed needs full indexing, so only the full button is enabled
      // before a run.
      QCOMPARE(w.adviceLabel()->text(), QString("Full indexing needed!"));
      QVERIFY(!w.partialButton()->isEnabled());
      QVERIFY(w.fullButton()->isEnabled());
      QVERIFY(!w.stopButton()->isEnabled());

      // Stopped at once: nothing is lost, the catalogue says what was done.
      QSignalSpy ended(&w, &IndexingWindow::runEnded);
      // While a run is active the session's indexingInProgress flag is set and Stop is enabled;
      // after stop, runEnded is awaited for up to 30 seconds and the flag must be cleared.
      w.startFull();
      QVERIFY(w.running());
      QVERIFY(w.stopButton()->isEnabled());
      QVERIFY(f.session.indexingInProgress);
      w.stop();
      QVERIFY(ended.wait(30000));
      QVERIFY(!f.session.indexingInProgress);
      QVERIFY(!w.running());

      // Run to the end: the bar shows every message done.
      w.startFull();
      QVERIFY(ended.wait(30000));
      // runEnded's first argument is 1 for the run let go to the end.
      QCOMPARE(ended.last().first().toInt(), 1);
      QVERIFY(w.progressBar()->maximum() > 1);
      QCOMPARE(w.progressBar()->value(), w.progressBar()->maximum());
      QCOMPARE(w.adviceLabel()->text(), QString("No indexing needed!"));
    }
    // Reopened on an all-indexed database: nothing to do, partial disabled.
    {
      IndexingWindow w(f.session, &f.registry, 1);
      QCOMPARE(w.adviceLabel()->text(), QString("No indexing needed!"));
      QVERIFY(!w.partialButton()->isEnabled());
      QVERIFY(w.fullButton()->isEnabled());
      f.channel.entries.clear();
      // recount repeats the advice as a channel message captioned "Recommended Action".
      w.recount();
      QVERIFY(f.channel.saw("Recommended Action", "No indexing needed!"));
    }
    // A task on it runs nothing and asks nothing.
    const uint64_t pairs = f.records(store::file::kMasIdx);
    f.channel.entries.clear();
    QVERIFY(wordindex::IndexingJob::runUnattended(f.archive));
    QVERIFY(f.channel.entries.empty());
    QCOMPARE(f.records(store::file::kMasIdx), pairs);
    {
      // Started by a task, the window closes by itself without a run.
      IndexingWindow w(f.session, &f.registry, kUnattendedIndexing);
      QVERIFY(w.ready());
      // The window registers as "AutoIndex" and leaves the registry when it closes, which is
      // polled for.
      QVERIFY(f.registry.getId("AutoIndex"));
      QTRY_VERIFY(!f.registry.getId("AutoIndex"));
      QVERIFY(!w.running());
      QCOMPARE(f.records(store::file::kMasIdx), pairs);
    }
  }

  void unattendedIndexingRunsTheRecommendationWithoutAWindow() {
    IndexArchive f;
    f.select(1);
    // The second database was never indexed, so its kMasIdx file is empty before the unattended
    // run and filled after it.
    QCOMPARE(f.records(store::file::kMasIdx), uint64_t(0));
    QVERIFY(wordindex::IndexingJob::runUnattended(f.archive));
    QVERIFY(f.records(store::file::kMasIdx) > 0);
    // The archive must not be left in unattended mode once the run returns.
    QVERIFY(!f.archive.unattended());
  }

  void markedWordsAreKeptInThePurgeList() {
    IndexArchive f;
    QVERIFY(f.index());
    {
      WordListWindow w(f.session, &f.registry);
      QVERIFY(w.ready());
      QCOMPARE(w.windowTitle(), QString(" Word List [First mail]"));
      QVERIFY(w.list()->topLevelItemCount() >= 3);
      QCOMPARE(w.list()->headerItem()->text(0), QString("Indexed Word"));
      // The first three rows are marked one by one; changing the order afterwards must keep all
      // three marks.
      for (int k = 0; k < 3; ++k) {
        w.list()->setCurrentItem(w.list()->topLevelItem(k));
        w.toggleMark();
      }
      w.setOrder(wordindex::WordOrder::ByCount);
      QCOMPARE(w.marks().markedCount(), std::size_t(3));
      w.close();
    }
    // Closing the window stores each mark as a record of the purge list, three here.
    QCOMPARE(f.records(store::file::kPurgeList), uint64_t(3));
    {
      WordListWindow w(f.session, &f.registry);
      QCOMPARE(w.marks().markedCount(), std::size_t(3));
      int shownMarked = 0;
      // A reopened window reads the marks back and shows each as struck-out text.
      for (int k = 0; k < w.list()->topLevelItemCount(); ++k)
        shownMarked += w.list()->topLevelItem(k)->font(0).strikeOut();
      QCOMPARE(shownMarked, 3);
      w.close();
    }
    QCOMPARE(f.records(store::file::kPurgeList), uint64_t(3));
  }

  void ignoreListAddsUpdatesAndDeletes() {
    IndexArchive f;
    IgnoreListWindow w(f.session, &f.registry);
    QCOMPARE(w.windowTitle(), QString(" Ignore List [First mail]"));
    QVERIFY(w.addWord("zebra"));
    QVERIFY(w.addWord("lion"));
    // Words are stored in upper case, so "Zebra" matches "ZEBRA" and is refused, and a blank word
    // is not stored.
    QVERIFY(!w.addWord("Zebra"));  // refused: listed already
    QVERIFY(!w.addWord("  "));     // a blank word is not stored
    QCOMPARE(w.list()->count(), 2);
    w.list()->setCurrentRow(0);
    // LION is in row 0 ahead of ZEBRA, added earlier, so the list is in alphabetical order.
    QCOMPARE(w.list()->currentItem()->text(), QString("LION"));
    QVERIFY(w.updateHighlighted("tiger"));
    QCOMPARE(w.list()->item(0)->text(), QString("TIGER"));
    // Updating and then deleting row 0 leaves only ZEBRA.
    QVERIFY(w.deleteHighlighted());
    QCOMPARE(w.list()->count(), 1);
    QCOMPARE(w.list()->item(0)->text(), QString("ZEBRA"));

    IgnoreWordForm form(IgnoreWordForm::Mode::Delete, "ZEBRA");
    QCOMPARE(form.windowTitle(), QString(" Delete Non Index Word"));
    QCOMPARE(form.acceptButton()->text(), QString(" Confirm deletion of Non Index Word"));
    // A delete form shows the word read-only, so only confirmation is possible.
    QVERIFY(form.field()->isReadOnly());
  }

  void wizardCorrectsTheSearchPauseAndSavesTheOptions() {
    IndexArchive f;
    IndexSetupWizard w(f.session, &f.registry);
    QVERIFY(w.ready());
    QCOMPARE(w.databaseList()->count(), 0);  // nothing indexed yet
    // A pause of 500 is raised to 1000 by correctPause, and the saved matchLimit is 1000.
    w.pauseEdit()->setText("500");
    w.correctPause();
    QCOMPARE(w.pauseEdit()->text(), QString("1000"));
    w.numbersBox()->setChecked(false);
    w.mailCommonBox()->setChecked(false);
    QVERIFY(w.saveOptions());
    const auto o = wordindex::loadIndexOptions(f.archive);
    QVERIFY(o);
    QCOMPARE(o->matchLimit, 1000);
    QVERIFY(!o->indexNumbers);
    QVERIFY(!o->mailAutoIgnore);
    // Only the two unchecked boxes change; the forum auto-ignore option keeps its value.
    QVERIFY(o->forumAutoIgnore);
  }

  void changedWordDefinitionEmptiesIndexesOnlyAfterTheSecondYes() {
    IndexArchive f;
    // Both databases are indexed so the wizard lists two and the reindex has two indexes to empty.
    QVERIFY(f.index());
    f.select(1);
    QVERIFY(f.index());
    f.select(0);
    const uint64_t pairs = f.records(store::file::kMasIdx);
    QVERIFY(pairs > 0);

    IndexSetupWizard w(f.session, &f.registry);
    QCOMPARE(w.databaseList()->count(), 2);
    w.toggleRule('-', 3);  // the hyphen may now stand inside a word
    QCOMPARE(w.rulesTable()->item('-', 3)->text(), QString(w.rules()['-'].inside ? "yes" : "no"));

    // Cancelled at the second question: nothing changes.
    f.channel.answers = {vn::Button::Yes, vn::Button::No};
    QVERIFY(!w.saveAsCurrent());
    QVERIFY(f.channel.sawText("Are you SURE you want to save and REINDEX?"));
    QCOMPARE(f.records(store::file::kMasIdx), pairs);
    // After the No, the index pairs and the stored in-word table both stay as they were.
    QCOMPARE(wordindex::loadIndexTables(f.archive).inWord, wordindex::CharTables::defaults().inWord);

    f.channel.answers = {vn::Button::Yes, vn::Button::Yes};
    QVERIFY(w.saveAsCurrent());
    QVERIFY(wordindex::loadIndexTables(f.archive).inWord['-'] != wordindex::CharTables::defaults().inWord['-']);
    // After both Yes answers, each database's index pairs and word list are empty and its advice
    // is full indexing.
    for (int k : {0, 1}) {
      f.select(k);
      QCOMPARE(f.records(store::file::kMasIdx), uint64_t(0));
      QCOMPARE(f.records(store::file::kWordList), uint64_t(0));
      wordindex::IndexingJob job(f.archive, f.channel);
      QVERIFY(job.open());
      QCOMPARE(job.advice(), int(wordindex::kFullIndexing));
    }

    // Saved again unchanged: "No Changes".
    f.channel.entries.clear();
    // Saving the same rules again is refused with the "No Changes" message.
    QVERIFY(!w.saveAsCurrent());
    QVERIFY(f.channel.saw("No Changes", "Nothing has changed!|No save needed."));

    // A named set keeps its rows and is chosen back.
    QVERIFY(w.saveSet("Hyphenated"));
    w.chooseSet("Current Selection");
    w.toggleRule('-', 3);
    w.chooseSet("Hyphenated");
    QVERIFY(w.rules()['-'].inside == (wordindex::CharTables::defaults().inWord['-'] != 0));
  }
};

QTEST_MAIN(TestIndexWindows)
#include "test_app_index_windows.moc"
