// End to end: a real mailbox of the shared corpora imported into a Mail
// database, indexed in the indexing window, searched in the word search
// window with two words in the AND list and one negated, and the results
// shown by the mail browse in its search-result view with the found words
// marked; the browse's rows must be the messages `vrnolt-cli search` finds
// for the same query. Also takes the screenshots of the search window's
// steps and of the four administration windows (written to
// VN_SCREENSHOT_DIR when it is set).

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QTableWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <set>

#include "app/browse_window.h"
#include "app/browse_windows.h"
#include "app/find_windows.h"
#include "app/index_windows.h"
#include "app/main_window.h"
#include "app/numbered_event.h"
#include "app/record_list_model.h"
#include "app/startup.h"
#include "app/text_pane.h"
#include "app/word_search_window.h"
#include "browse_import.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"

using namespace vn::app;
namespace store = vn::store;

namespace {

const char* const kMailbox = "good.mbx";
const std::string kCorpus = VN_CORPORA "/mbox/bogofilter";

int rowOf(QTreeWidget* list, const QString& word) {
  for (int k = 0; k < list->topLevelItemCount(); ++k)
    if (list->topLevelItem(k)->text(1) == word) return k;
  return -1;
}

void selectOnly(QTreeWidget* list, int row) {
  list->clearSelection();
  list->topLevelItem(row)->setSelected(true);
  list->setCurrentItem(list->topLevelItem(row));
}

}  // namespace

class TestWordSearch : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    if (!QFileInfo::exists(QString::fromStdString(kCorpus + "/" + kMailbox)))
      QSKIP("the shared corpora are not at hand");
    const QByteArray target = qgetenv("VN_SCREENSHOT_DIR");
    shots_ = target.isEmpty() ? QString::fromStdString(tmp_.path() + "/shots") : QString::fromLocal8Bit(target);
    QVERIFY(QDir().mkpath(shots_));
  }

  void searchARealMailboxInTheWindowAndBrowseTheResults() {
    vn::test::RecordingChannel channel;
    store::Archive archive(channel, store::makeSqliteEngine, tmp_.path() + "/archive");
    Session session(archive);
    QVERIFY(runStartup(archive, session, [](int, const QString&) { return std::nullopt; }).proceed);
    session.dateFormat = 10;
    store::NewDatabase mail;
    mail.type = vn::DatabaseKind::Mail;
    mail.description = "Good mail";
    mail.ownerName = "Me";
    mail.mailAddress = "me@example.org";
    const uint32_t id = store::registerDatabase(archive, mail);
    QVERIFY(id);
    QVERIFY(vn::test::importFixture(archive, 35, kMailbox, id, kCorpus) > 40);
    QVERIFY(store::selectDatabase(archive, id));

    MainWindow frame(&session, &channel);
    registerBrowseWindows(frame, session);
    registerFindWindows(frame, session);
    registerIndexWindows(frame, session);
    frame.resize(1200, 800);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.refresh();
    WindowRegistry& reg = *frame.registry();

    // Index it in the indexing window: a new database needs a full run.
    QVERIFY(frame.startWindow("AutoIndex", 1));
    auto* indexing = qobject_cast<IndexingWindow*>(reg.window(reg.getId("AutoIndex")));
    QVERIFY(indexing);
    QCOMPARE(indexing->adviceLabel()->text(), QString("Full indexing needed!"));
    QVERIFY(!indexing->partialButton()->isEnabled());
    QSignalSpy ended(indexing, &IndexingWindow::runEnded);
    indexing->startFull();
    QVERIFY(session.indexingInProgress);
    QVERIFY(ended.wait(60000));
    QCOMPARE(ended.first().first().toInt(), 1);
    QVERIFY(!session.indexingInProgress);
    QCOMPARE(indexing->progressBar()->value(), indexing->progressBar()->maximum());
    QCOMPARE(indexing->adviceLabel()->text(), QString("No indexing needed!"));
    save(indexing->grab(), "indexing_window.png");
    QVERIFY(closeAsUser(indexing));
    QTRY_VERIFY(!reg.getId("AutoIndex"));

    // The browse, and the word search from it (event 1395).
    QVERIFY(frame.startWindow("BrowseMail"));
    auto* browse = qobject_cast<BrowseWindow*>(reg.window(reg.getId("BrowseMail")));
    QVERIFY(browse);
    reg.post(reg.getId("BrowseMail"), ev::kWordSearch);
    QTRY_VERIFY(reg.getId("WordSearch"));
    auto* search = qobject_cast<WordSearchWindow*>(reg.window(reg.getId("WordSearch")));
    QVERIFY(search);
    search->parentWidget()->setGeometry(0, 0, 760, 700);

    // Step 1: three words, whole words only.
    search->wholeWordBox()->setChecked(true);
    search->wordsEdit()->setText("one can windows");
    QVERIFY(search->insert());
    QCOMPARE(search->hitList()->topLevelItemCount(), 3);
    save(search->grab(), "word_search_1_words.png");

    // Step 2: ONE and CAN in the AND list, WINDOWS negated.
    for (const char* w : {"ONE", "CAN", "WINDOWS"}) {
      selectOnly(search->hitList(), rowOf(search->hitList(), w));
      QVERIFY(search->addToAnd());
    }
    QCOMPARE(search->andList()->topLevelItemCount(), 3);
    search->andList()->setCurrentItem(search->andList()->topLevelItem(2));
    QVERIFY(search->toggleNot());
    QCOMPARE(search->andList()->topLevelItem(2)->text(0), QString("NOT"));
    save(search->grab(), "word_search_2_lists.png");

    // Step 3: the messages, shown by the browse in its search-result view.
    QVERIFY(search->getMessages());
    const std::vector<uint32_t> found = search->search().results();
    QVERIFY(!found.empty());
    QVERIFY(search->resultLabel()->text().startsWith(QString::number(found.size()) + " messages found"));
    save(search->grab(), "word_search_3_messages.png");
    QTRY_COMPARE(browse->currentView(), static_cast<int>(vn::browse::MailView::SearchResult));
    std::set<uint32_t> shown;
    for (int row = 0; row < browse->model()->rowCount(); ++row) {
      store::MailRecord m;
      QVERIFY(browse->model()->recordAt(row, &m));
      shown.insert(m.mailId);
    }
    QCOMPARE(shown, std::set<uint32_t>(found.begin(), found.end()));
    // The text pane marks the found words of the message it shows.
    QVERIFY(browse->textPane()->hitCount() > 0);
    browse->parentWidget()->setGeometry(0, 0, 1100, 700);
    browse->parentWidget()->raise();
    QTest::qWait(20);
    save(browse->grab(), "word_search_results_in_browse.png");

    // The command-line search finds the same messages.
    QProcess cli;
    cli.start(VN_CLI, {"--data", QString::fromStdString(archive.net), "search", "Good mail", "--whole-word", "--and",
                       "one", "--and", "can", "--not", "windows"});
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);
    std::set<uint32_t> byCli;
    for (const QByteArray& line : cli.readAllStandardOutput().split('\n'))
      if (!line.isEmpty()) byCli.insert(line.split('\t').first().toUInt());
    QCOMPARE(byCli, shown);

    QVERIFY(closeAsUser(search));
    QTRY_VERIFY(!reg.getId("WordSearch"));

    // The administration windows on the same data, for the screenshots.
    for (const char* thread : {"WordList", "StopList"}) {
      QVERIFY(frame.startWindow(thread));
      QWidget* w = reg.window(reg.getId(thread));
      QVERIFY(w);
      if (auto* ignore = qobject_cast<IgnoreListWindow*>(w))
        for (const char* word : {"the", "and", "of"}) QVERIFY(ignore->addWord(word));
      if (auto* words = qobject_cast<WordListWindow*>(w)) words->setOrder(vn::wordindex::WordOrder::ByCount);
      QTest::qWait(20);
      save(w->grab(), thread == std::string("WordList") ? "word_list_window.png" : "ignore_list_window.png");
      QVERIFY(closeAsUser(w));
      QTRY_VERIFY(!reg.getId(thread));
    }
    QVERIFY(closeAsUser(browse));
    QTRY_VERIFY(!reg.getId("BrowseMail"));
    QVERIFY(frame.startWindow("SearchWz"));
    auto* wizard = qobject_cast<IndexSetupWizard*>(reg.window(reg.getId("SearchWz")));
    QVERIFY(wizard);
    QCOMPARE(wizard->databaseList()->count(), 1);
    save(wizard->grab(), "index_setup_1_databases.png");
    wizard->showPage(5);
    wizard->rulesTable()->scrollToItem(wizard->rulesTable()->item('A' - 3, 0), QAbstractItemView::PositionAtTop);
    save(wizard->grab(), "index_setup_6_rules.png");
    QVERIFY(closeAsUser(wizard));
  }

 private:
  void save(const QPixmap& shot, const char* name) {
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(shots_ + "/" + name));
  }

  vn::test::TempDir tmp_;
  QString shots_;
};

QTEST_MAIN(TestWordSearch)
#include "test_app_word_search.moc"
