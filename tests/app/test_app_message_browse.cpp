// The message browse over a small Forum database: the delete question
// before any row, title and columns by database kind, key order of every
// view, limited views and their stepping, status choices that write exactly
// one field (and leave it when the write fails), the sets with their sort
// pop-up, the bookmark through event 1368, and the events of the find
// dialog and the thread tree.

#include <QCheckBox>
#include <QComboBox>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include "app/browse_windows.h"
#include "app/message_browse_window.h"
#include "app/numbered_event.h"
#include "app/record_list_model.h"
#include "app/record_list_view.h"
#include "app/text_pane.h"
#include "browse/status_marks.h"
#include "browse_fixture.h"

using namespace vn::app;
using vn::test::BrowseArchive;
using vn::test::kDay0;
namespace store = vn::store;
namespace file = vn::store::file;
namespace browse = vn::browse;

namespace {

// The message numbers of the rows shown, top to bottom.
std::vector<uint32_t> shown(BrowseWindow& w) {
  // One entry per model row; a row whose record cannot be read gives 0, so the vector always has
  // as many entries as rows.
  std::vector<uint32_t> ids;
  store::MsgNmbrRecord r;
  for (int row = 0; row < w.model()->rowCount(); ++row)
    ids.push_back(w.model()->recordAt(row, &r) ? r.msgNumber : 0);
  return ids;
}

// The message number of the current record, or 0 when there is none.
uint32_t highlighted(BrowseWindow& w) {
  store::MsgNmbrRecord r;
  return w.currentRecord(&r) ? r.msgNumber : 0;
}

// Returns null when the frame refuses to start the browse, as after a Yes to the delete question.
MessageBrowseWindow* openBrowse(BrowseArchive& f) {
  registerBrowseWindows(*f.frame, f.session);
  if (!f.frame->startWindow("BrowseMsgNmbr")) return nullptr;
  auto id = f.frame->registry()->getId("BrowseMsgNmbr");
  return qobject_cast<MessageBrowseWindow*>(f.frame->registry()->window(id));
}

// Records the state of the browse when the delete question comes.
class QuestionWatch : public vn::test::RecordingChannel {
 public:
  // Must be set before the question comes, since it is used without a null check.
  WindowRegistry* registry = nullptr;
  // Start values that fail the later checks if the question is never asked.
  bool windowShown = true;
  int rowsWhenAsked = -1;

 protected:
  // Records whether the browse was visible and how many rows it had at the moment of asking, then
  // answers from the queued answers like the base channel.
  vn::Button question(const std::string& caption, const std::string& text,
                      const std::vector<vn::Button>& buttons, vn::Button defaultButton) override {
    auto* w = qobject_cast<BrowseWindow*>(registry->window(registry->getId("BrowseMsgNmbr")));
    windowShown = w && w->isVisible();
    rowsWhenAsked = w ? w->model()->rowCount() : -1;
    return RecordingChannel::question(caption, text, buttons, defaultButton);
  }
};

}  // namespace

class TestMessageBrowse : public QObject {
  Q_OBJECT
 private slots:
  void deleteQuestionComesBeforeAnyRow_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes deletes") << true;
    QTest::newRow("No keeps") << false;
  }
  // A database marked for deletion is asked about before the browse shows or loads a row. Yes
  // deletes it and the browse does not start; No resets the mark and opens the browse with its one
  // message.
  void deleteQuestionComesBeforeAnyRow() {
    QFETCH(bool, yes);
    vn::test::TempDir dir;
    QuestionWatch channel;
    store::Archive archive(channel, store::makeSqliteEngine, dir.path());
    Session session(archive);
    QVERIFY(runStartup(archive, session, [](int, const QString&) { return std::nullopt; }).proceed);
    MainWindow frame(&session, &channel);
    channel.registry = frame.registry();
    store::NewDatabase db;
    db.description = "Doomed Forum";
    const uint32_t id = store::registerDatabase(archive, db);
    QVERIFY(id);
    store::MsgNmbrRecord m;
    m.msgNumber = 7;
    store::opClose(archive, store::open_mode::kShared, {file::kMsgNmbr});
    QCOMPARE(archive.file(file::kMsgNmbr)->add(&m), 0);
    store::opClose(archive, store::open_mode::kRelease, {file::kMsgNmbr});
    // Target Database with 0 marks the active database itself for deletion.
    QVERIFY(browse::setStatus(archive, browse::StatusTarget::Database, 0, store::mark::kDelete));

    channel.answers.push_back(yes ? vn::Button::Yes : vn::Button::No);
    registerBrowseWindows(frame, session);
    const bool started = frame.startWindow("BrowseMsgNmbr");
    QVERIFY(channel.saw("Delete database?",
                        "This database is marked for deletion.\r\nDo you want to delete the "
                        "database with all its messages now?"));
    QVERIFY(!channel.windowShown);
    QCOMPARE(channel.rowsWhenAsked, 0);
    // startWindow succeeds only when the answer was No.
    QCOMPARE(started, !yes);
    QTest::qWait(30);
    if (yes) {
      QCOMPARE(frame.registry()->getId("BrowseMsgNmbr"), 0u);
      QTRY_COMPARE(archive.forumNumber, 0u);  // the frame handled 1318 and cleared the desk
      QVERIFY(!frame.action(23)->isEnabled());
    } else {
      QCOMPARE(browse::loadDatabaseStatus(archive), store::mark::kNormal);
      auto* w =
          qobject_cast<BrowseWindow*>(frame.registry()->window(frame.registry()->getId("BrowseMsgNmbr")));
      QVERIFY(w);
      QCOMPARE(w->model()->rowCount(), 1);
      QTRY_VERIFY(frame.action(23)->isEnabled());  // 1345 reached the frame
    }
  }

  // Newsgroup databases get four columns unless the target flag is set; Forum gets five. The title
  // counts the five messages.
  void titleAndColumnsFollowTheDatabase_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("target");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("columns");
    QTest::newRow("Forum") << 1 << false << " Forum database: Test Forum Messages [5]" << 5;
    QTest::newRow("Newsgroup") << 3 << false << " Newsgroup database: Test Forum Messages [5]" << 4;
    QTest::newRow("target Newsgroup") << 3 << true << " Newsgroup database: Test Forum Messages [5]" << 5;
  }
  void titleAndColumnsFollowTheDatabase() {
    QFETCH(int, type);
    QFETCH(bool, target);
    BrowseArchive f;
    // KindOf turns the raw type number into a kind; the second argument is the target flag.
    f.forumDatabase(vn::KindOf(uint8_t(type)), target);
    MessageBrowseWindow* w = openBrowse(f);
    QVERIFY(w);
    QFETCH(QString, title);
    QCOMPARE(w->windowTitle(), title);
    QFETCH(int, columns);
    QCOMPARE(w->model()->columnCount(), columns);
    QCOMPARE(w->model()->headerData(1, Qt::Horizontal).toString(), QString("Thread"));
    // Row 0 of the number view is the highest message, 105, in thread Beta from Bob Ek.
    QCOMPARE(w->model()->data(w->model()->index(0, 0)).toString(), QString("1998-03-05"));
    QCOMPARE(w->model()->data(w->model()->index(0, 1)).toString(), QString("Beta topic"));
    QCOMPARE(w->model()->data(w->model()->index(0, 2)).toString(), QString("Bob Ek"));
    // The section column, index 4, exists only with five columns.
    if (columns == 5) QCOMPARE(w->model()->data(w->model()->index(0, 4)).toString(), QString("General"));
    // Nine tabs: six key views and three set views, the ninth being the search result.
    QCOMPARE(w->tabs()->count(), 9);
    QCOMPARE(w->tabs()->tabToolTip(8), QString("Show search result set - right click to sort"));
  }

  // Views 1 to 6 are tabs 0 to 5, and each must list the five messages in its key order. The
  // highlight then keeps its record across a change of view, and the session's message context
  // stores both.
  void everyViewListsInItsKeyOrder() {
    BrowseArchive f;
    f.forumDatabase();
    MessageBrowseWindow* w = openBrowse(f);
    QVERIFY(w);
    const std::vector<std::vector<uint32_t>> expected{
        {105, 104, 103, 102, 101},  // number, descending
        {101, 102, 103, 105, 104},  // thread: Alpha, Beta, Gamma
        {101, 102, 103, 105, 104},  // section: General (Alpha, Beta), Help
        {103, 101, 104, 105, 102},  // sender: Berg, Dahl, Ek; newest number first
        {103, 104, 102, 105, 101},  // receiver: none, Berg, Dahl, Ek
        {105, 104, 103, 102, 101},  // date, newest first
    };
    // Tab index v-1 selects view v, and currentView must report it.
    for (int v = 1; v <= 6; ++v) {
      w->tabs()->setCurrentIndex(v - 1);
      QCOMPARE(w->currentView(), v);
      QCOMPARE(shown(*w), expected[std::size_t(v - 1)]);
    }
    // The highlight follows the record from view to view.
    w->list()->goToRow(4);  // 101 in the date view
    // The date view, shown last, lists 105 down to 101, so row 4 is 101; switching to the thread
    // view must keep it highlighted.
    w->setView(2);
    QCOMPARE(highlighted(*w), 101u);
    // The stored context must name the same message and the new view.
    QCOMPARE(f.session.contexts.loadMessage().row.msgNumber, 101u);
    QCOMPARE(int(f.session.contexts.loadMessage().view), 2);
    QCOMPARE(w->shownSubject(), std::string("Alpha topic"));
    QCOMPARE(w->shownText(), std::string("Text of message 101"));
  }

  // A limited view shows only the group of the current record; stepGroup moves to the next or
  // previous group and returns false at either end.
  void limitedViewsStepBetweenGroups() {
    BrowseArchive f;
    f.forumDatabase();
    MessageBrowseWindow* w = openBrowse(f);
    QVERIFY(w);
    w->setView(2);
    // Row 2 of the thread view is 103, so limiting shows thread Beta: 103 and 105.
    w->list()->goToRow(2);  // 103, thread Beta
    QVERIFY(!w->limitBox()->isHidden());
    QCOMPARE(w->limitBox()->toolTip(), QString("Limit view to chosen thread"));
    w->limitBox()->setChecked(true);
    QCOMPARE(shown(*w), (std::vector<uint32_t>{103, 105}));
    QCOMPARE(w->nextButton()->toolTip(), QString("Next Thread"));
    QVERIFY(w->stepGroup(true));
    QCOMPARE(shown(*w), (std::vector<uint32_t>{104}));
    // At the last thread stepGroup returns false and the view stays on Gamma.
    QVERIFY(!w->stepGroup(true));  // Gamma is the last thread
    QVERIFY(w->stepGroup(false));
    QVERIFY(w->stepGroup(false));
    // Two steps back from Gamma reach Alpha, and its first row, 101, is highlighted.
    QCOMPARE(shown(*w), (std::vector<uint32_t>{101, 102}));
    QCOMPARE(highlighted(*w), 101u);
    QVERIFY(f.session.contexts.loadMessage().limited);

    // The limited section view steps between the threads of the section.
    w->setView(3);
    // Changing the view clears the limit.
    QVERIFY(!w->limited());
    w->setLimited(true);
    // The limited section view shows the whole General section, 101, 102, 103 and 105; stepping
    // moves the highlight to the next thread within it instead of changing the rows.
    QCOMPARE(shown(*w), (std::vector<uint32_t>{101, 102, 103, 105}));
    QCOMPARE(w->previousButton()->toolTip(), QString("Previous Thread within Section"));
    QVERIFY(w->stepGroup(true));
    QCOMPARE(highlighted(*w), 103u);
    // After Beta there is no further thread within General, so the rows stay at four.
    QVERIFY(!w->stepGroup(true));
    QCOMPARE(shown(*w).size(), 4u);

    // The sender view: Berg's messages, then Dahl's.
    w->setView(4);
    // Row 0 of the sender view is 103 from Berg.
    w->list()->goToRow(0);
    w->setLimited(true);
    QCOMPARE(shown(*w), (std::vector<uint32_t>{103, 101}));
    QVERIFY(w->stepGroup(true));
    QCOMPARE(shown(*w), (std::vector<uint32_t>{104}));
    // Lifting the limit keeps the highlight on 104.
    w->setLimited(false);
    QCOMPARE(shown(*w).size(), 5u);
    QCOMPARE(highlighted(*w), 104u);
  }

  // Each status choice must change the mark of exactly one record and nothing else; when that
  // record is gone, the choice fails, is reported and changes nothing.
  void statusChoicesWriteExactlyOneField() {
    BrowseArchive f;
    f.forumDatabase();
    MessageBrowseWindow* w = openBrowse(f);
    QVERIFY(w);
    // The menu holds 15 entries with an empty one at index 3.
    QCOMPARE(w->statusMenuTexts().size(), 15);
    QCOMPARE(w->statusMenuTexts()[4], QString("Normal Thread"));
    QVERIFY(w->statusMenuTexts()[3].isEmpty());
    w->setView(1);
    // Row 3 of the number view (105, 104, 103, 102) is 102.
    w->list()->goToRow(3);  // 102, thread 21, section 11
    QCOMPARE(highlighted(*w), 102u);

    // Each lambda reads a record through its key, so the checks see what was written.
    auto msg = [&](uint32_t n) {
      store::MsgNmbrRecord k;
      k.msgNumber = n;
      return f.get(store::MsgNmbrRecord::kIdKey, k);
    };
    auto thread = [&](uint32_t n) {
      store::ThreadsRecord k;
      k.threadNumber = n;
      return f.get(store::ThreadsRecord::kThreadKey, k);
    };
    auto section = [&](uint32_t n) {
      store::SectionsRecord k;
      k.secSysId = n;
      return f.get(store::SectionsRecord::kSysIdKey, k);
    };
    const store::MsgNmbrRecord before = msg(102);
    QVERIFY(w->applyStatus(2));  // Delete Message
    store::MsgNmbrRecord after = msg(102);
    QCOMPARE(after.dummy, store::mark::kDelete);
    // Copying the old mark back lets sameRecord compare every other field, showing that only the
    // mark changed.
    after.dummy = before.dummy;
    QVERIFY(store::sameRecord(store::fileDesc<store::MsgNmbrRecord>(), &after, &before));
    QCOMPARE(msg(101).dummy, store::mark::kNormal);
    QCOMPARE(thread(21).dummy, store::mark::kNormal);
    // The deleted row now has a foreground colour.
    QVERIFY(w->model()->data(w->model()->index(3, 0), Qt::ForegroundRole).isValid());

    QVERIFY(w->applyStatus(4));  // Keep Thread
    QCOMPARE(thread(21).dummy, store::mark::kKeep);
    QCOMPARE(thread(22).dummy, store::mark::kNormal);
    QCOMPARE(msg(102).dummy, store::mark::kDelete);
    QVERIFY(w->applyStatus(8));  // Delete Section
    QCOMPARE(section(11).dummy, store::mark::kDelete);
    QCOMPARE(section(12).dummy, store::mark::kNormal);
    QCOMPARE(thread(21).dummy, store::mark::kKeep);
    QVERIFY(w->applyStatus(10));  // Keep Database
    // Keep Database writes both the archive's forumCheck and the stored database status.
    QCOMPARE(f.archive.forumCheck, store::mark::kKeep);
    QCOMPARE(browse::loadDatabaseStatus(f.archive), store::mark::kKeep);

    // A thread removed behind the browse: the change fails and is reported.
    store::opClose(f.archive, store::open_mode::kShared, {file::kThreads});
    store::ThreadsRecord k, t;
    k.threadNumber = 21;
    // get positions on thread 21, and remove() deletes the record just read.
    QCOMPARE(f.archive.file(file::kThreads)->get(store::ThreadsRecord::kThreadKey, &k, &t), 0);
    QCOMPARE(f.archive.file(file::kThreads)->remove(), 0);
    store::opClose(f.archive, store::open_mode::kRelease, {file::kThreads});
    // Cleared so that sawText sees only the report of the failing change.
    f.channel.entries.clear();
    QVERIFY(!w->applyStatus(3));  // Normal Thread
    QVERIFY(f.channel.sawText("deleted by another user"));
    // Message 102 and thread 22 keep their marks after the failure.
    QCOMPARE(msg(102).dummy, store::mark::kDelete);
    QCOMPARE(thread(22).dummy, store::mark::kNormal);
  }

  // Views 7 and 8 list the messages linked to the chosen code through SIndex records, and view 9
  // lists the search set in its stored order; sortSet reorders set views only and stores the order
  // in the message context.
  void setViewsReadTheirSetAndResort() {
    BrowseArchive f;
    f.forumDatabase();
    store::CodesRecord code;
    // Code type 1 feeds view 7 and type 2 feeds view 8, as the keyword and topic tooltips checked
    // below show.
    code.type = 1;
    code.index = "pointer";
    code.id = 31;
    f.add(code);
    code.type = 2;
    code.index = "Keepers";
    code.id = 32;
    f.add(code);
    // Messages 101 and 104 are linked to code 31, and 102 to code 32.
    for (auto [id, n] : {std::pair{31u, 101u}, {31u, 104u}, {32u, 102u}}) {
      store::SIndexRecord s;
      s.id = id;
      s.msgNumber = n;
      f.add(s);
    }
    // The search set keeps this order when first shown.
    f.searchSet({101, 104, 105, 103, 102});
    MessageBrowseWindow* w = openBrowse(f);
    QVERIFY(w);

    w->setView(7);
    QVERIFY(!w->lookup()->isHidden());
    QCOMPARE(w->lookup()->toolTip(), QString("Look up keyword"));
    QCOMPARE(w->lookup()->count(), 1);
    QCOMPARE(shown(*w), (std::vector<uint32_t>{104, 101}));
    w->setView(8);
    QCOMPARE(w->lookup()->toolTip(), QString("Look up topic"));
    QCOMPARE(w->lookup()->itemText(0), QString("Keepers"));
    QCOMPARE(shown(*w), (std::vector<uint32_t>{102}));

    w->setView(9);
    QCOMPARE(shown(*w), (std::vector<uint32_t>{101, 104, 105, 103, 102}));
    w->sortSet(browse::SetOrder::Date);
    // Newest first; 103 and 104 share a date and keep message-number order.
    QCOMPARE(shown(*w), (std::vector<uint32_t>{105, 103, 104, 102, 101}));
    // The "+" marks the sort in force.
    QCOMPARE(w->sortMenuTexts(), (QStringList{"+Sort by date", "Sort by thread", "Sort by section",
                                              "Sort by sender", "Sort by receiver"}));
    w->sortSet(browse::SetOrder::Sender);
    QCOMPARE(shown(*w), (std::vector<uint32_t>{103, 101, 104, 105, 102}));
    QCOMPARE(int(f.session.contexts.loadMessage().order), int(browse::SetOrder::Sender));
    // Sorting is for sets only.
    w->setView(1);
    w->sortSet(browse::SetOrder::Date);
    // The number view keeps its key order; sortSet leaves it as it was.
    QCOMPARE(shown(*w), (std::vector<uint32_t>{105, 104, 103, 102, 101}));
  }

  // Loading a context from another window switches the browse and sets a bookmark on the view it
  // left; pressBookmark returns there and clears it, or sets one when none exists.
  void bookmarkThroughLoadContext() {
    BrowseArchive f;
    f.forumDatabase();
    f.searchSet({104, 102});
    MessageBrowseWindow* w = openBrowse(f);
    QVERIFY(w);
    // Row 2 of the number view is 103.
    w->list()->goToRow(2);  // 103 in the number view
    QVERIFY(!w->hasBookmark());
    QCOMPARE(w->bookmarkButton()->toolTip(), QString("Set BookMark"));

    // Another window switches the browse to the search result.
    browse::MessageContext c;
    c.view = browse::MessageView::SearchResult;
    c.row.msgNumber = 102;
    // The stored context is what another window leaves: the search-result view at message 102.
    f.session.contexts.store(c);
    postNumbered(w, ev::kLoadContext);
    QTRY_COMPARE(w->currentView(), 9);
    QCOMPARE(highlighted(*w), 102u);
    QVERIFY(w->hasBookmark());
    QCOMPARE(w->bookmarkButton()->toolTip(), QString("Reset to BookMark"));

    w->pressBookmark();  // back to the view shown before
    QCOMPARE(w->currentView(), 1);
    QCOMPARE(highlighted(*w), 103u);
    QVERIFY(!w->hasBookmark());
    // With no bookmark, pressing sets one on view 1 at its current record.
    w->pressBookmark();  // set on the view shown
    QVERIFY(w->hasBookmark());
    w->setView(2);
    w->pressBookmark();
    // Pressing from view 2 returns to the bookmarked view 1.
    QCOMPARE(w->currentView(), 1);
  }

  // Find-dialog and tree events drive the browse: a started find disables the view controls until
  // it stops, hits and context rows move the highlight, list keys move it and update the context,
  // and kCurrentChanged reloads.
  void eventsOfTheFindDialogAndTheTree() {
    BrowseArchive f;
    f.forumDatabase();
    MessageBrowseWindow* w = openBrowse(f);
    QVERIFY(w);
    postNumbered(w, ev::kFindStarted);
    QTRY_VERIFY(!w->viewControlsEnabled());
    QVERIFY(!w->tabs()->isEnabled());
    w->setView(3);  // refused while the search runs
    // setView is refused while the search runs, so view 1 remains.
    QCOMPARE(w->currentView(), 1);

    // A hit: the browse shows the context's row and marks the hits.
    browse::MessageContext c = f.session.contexts.loadMessage();
    c.row.msgNumber = 102;
    f.session.contexts.store(c);
    // The stored mark is what the text pane highlights; it must find one hit in the text of
    // message 102.
    f.session.contexts.storeMark({"message", false, false, {}});
    postNumbered(w, ev::kFindHitText);
    QTRY_COMPARE(highlighted(*w), 102u);
    QCOMPARE(w->textPane()->hitCount(), 1);
    postNumbered(w, ev::kFindStopped);
    QTRY_VERIFY(w->viewControlsEnabled());

    c.row.msgNumber = 104;
    f.session.contexts.store(c);
    postNumbered(w, ev::kShowContextRow);
    QTRY_COMPARE(highlighted(*w), 104u);
    // Showing a context row without a find hit clears the hits.
    QCOMPARE(w->textPane()->hitCount(), 0);

    // The tree's keys move the list and the stored context follows.
    postNumbered(w, ev::kListKey, int(ListKey::Next));
    // In the number view, Next from 104 is 103.
    QTRY_COMPARE(highlighted(*w), 103u);
    QCOMPARE(f.session.contexts.loadMessage().row.msgNumber, 103u);
    postNumbered(w, ev::kListKey, int(ListKey::Last));
    // Last and First reach 101 and 105, the ends of the number view.
    QTRY_COMPARE(highlighted(*w), 101u);
    postNumbered(w, ev::kListKey, int(ListKey::First));
    QTRY_COMPARE(highlighted(*w), 105u);

    // Find MsgNo leaves a limited view that does not hold the message.
    w->setView(2);
    w->setLimited(true);
    // Message 102 lies outside the limited thread, so the limit is dropped to reach it.
    QVERIFY(w->findMessageNumber(102));
    QCOMPARE(highlighted(*w), 102u);
    QVERIFY(!w->findMessageNumber(999));
    QVERIFY(f.channel.saw(" Find MsgNo ", "Message number 999 cannot be found!"));
    // Find Date switches to the date view: the first message of day 2.
    QVERIFY(w->findDate(kDay0 + 2));
    QCOMPARE(w->currentView(), 6);
    QCOMPARE(highlighted(*w), 104u);
    // A date before any message finds nothing.
    QVERIFY(!w->findDate(kDay0 - 1));

    // New messages: 1330 refreshes title and list.
    store::MsgNmbrRecord m;
    m.msgNumber = 106;
    m.date = kDay0 + 9;
    f.add(m);
    // kCurrentChanged reloads the title count and the rows, and the highlight stays on 104.
    postNumbered(w, ev::kCurrentChanged);
    QTRY_COMPARE(w->windowTitle(), QString(" Forum database: Test Forum Messages [6]"));
    QCOMPARE(w->model()->rowCount(), 6);
    QCOMPARE(highlighted(*w), 104u);
  }

  // Closing the browse closes its find dialog first: the first closeAsUser returns false with the
  // browse alive, then the browse unregisters and the frame disables action 23.
  void closingTellsTheFrame() {
    BrowseArchive f;
    f.forumDatabase();
    MessageBrowseWindow* w = openBrowse(f);
    QVERIFY(w);
    QTRY_VERIFY(f.frame->action(23)->isEnabled());
    // A window in the find group stands for an open find dialog.
    auto* finder = new ThreadWindow(f.frame->registry(), kFindGroup, "FindText");
    // QPointer becomes null if the browse is deleted, so it shows the window survived the refused
    // close.
    QPointer<QWidget> guard(w);
    QVERIFY(!closeAsUser(w));  // the find dialog closes first
    QVERIFY(guard);
    QVERIFY(f.frame->registry()->query(kFindGroup).isEmpty());
    QTRY_VERIFY(f.frame->registry()->getId("BrowseMsgNmbr") == 0);
    QTRY_VERIFY(!f.frame->action(23)->isEnabled());
    delete finder;
  }
};

// QTEST_MAIN supplies main() and the application object.
QTEST_MAIN(TestMessageBrowse)
#include "store/sqlite/sqlite_factory.h"
#include "test_app_message_browse.moc"
