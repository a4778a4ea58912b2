// The find dialog over a small Forum database: its defaults, hits reported
// to a stand-in browse through the context store and numbered events,
// continuing after a hit, the end of the view, the timing message and the
// closing event; and the mail variant.

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include "app/find_dialog.h"
#include "app/find_windows.h"
#include "app/main_window.h"
#include "app/thread_tree_window.h"
#include "find_archive_fixture.h"
#include "base/date_serial.h"

using namespace vn::app;
namespace store = vn::store;
namespace browse = vn::browse;

namespace {

constexpr uint32_t kThread = 500001;

struct Forum : vn::test::FindArchive {
  Forum() {
    addThread(kThread, "Fruit talk");
    first = addMessage(1001, kThread, vn::dateSerial(3, 2, 2001), 0, 0, "ana at the start");
    addMessage(1002, kThread, vn::dateSerial(4, 2, 2001), 0, 0, "banana only");
    last = addMessage(1003, kThread, vn::dateSerial(5, 2, 2001), 0, 0, "and ana again");
    browse::MessageContext ctx;
    ctx.view = browse::MessageView::Number;  // newest first: 1003, 1002, 1001
    ctx.row = last;
    session.contexts.store(ctx);
  }
  store::MsgNmbrRecord first, last;
};

/// Waits until the browse received `number` (the dialog runs on a timer).
bool waitFor(const vn::test::StandInBrowse& b, int number) {
  for (int i = 0; i < 500 && !b.received(number); ++i) QTest::qWait(10);
  return b.received(number);
}

}  // namespace

class TestFindDialog : public QObject {
  Q_OBJECT
 private slots:
  void defaults() {
    Forum f;
    FindDialog d(f.session, &f.registry, false);
    QCOMPARE(f.registry.getId("FindText", kFindGroup), d.threadId());
    QCOMPARE(d.textEdit()->maxLength(), 20);
    QCOMPARE(d.textEdit()->toolTip(), QString("Text string to find"));
    QCOMPARE(d.oldestButton()->toolTip(), QString("Start search with oldest message"));
    QCOMPARE(d.findNextBox()->toolTip(), QString("Find next occurance of text"));
    QCOMPARE(d.wordsOnlyBox()->toolTip(), QString("Matching words only"));
    QCOMPARE(d.fromDate()->date(), QDate(2001, 2, 3));  // the oldest message
    QCOMPARE(d.toDate()->date(), QDate::currentDate());
  }

  void hitsThenEndOfView() {
    Forum f;
    vn::test::StandInBrowse browse(&f.registry, "BrowseMsgNmbr");
    FindDialog d(f.session, &f.registry, false);
    d.textEdit()->setText("ANA");
    d.wordsOnlyBox()->setChecked(true);

    d.startSearch();
    QVERIFY(waitFor(browse, ev::kFindHitText));
    QCOMPARE(browse.numbers(), (std::vector<int>{ev::kFindStarted, ev::kFindHitText}));
    QCOMPARE(f.session.contexts.loadMessage().row.msgNumber, 1003u);
    QCOMPARE(f.session.contexts.loadMessage().view, browse::MessageView::Number);
    QCOMPARE(f.session.contexts.mark().text, std::string("ANA"));
    QVERIFY(f.session.contexts.mark().wordsOnly);
    QVERIFY(d.findNextBox()->isChecked());

    // Find again continues after the record shown: 1002 ("banana") is passed over.
    browse.events.clear();
    d.startSearch();
    QVERIFY(waitFor(browse, ev::kFindHitText));
    QCOMPARE(f.session.contexts.loadMessage().row.msgNumber, 1001u);

    browse.events.clear();
    d.startSearch();
    QVERIFY(waitFor(browse, ev::kFindStopped));
    QVERIFY(f.channel.saw(" End of File!", "No more messages in this direction!"));
    QVERIFY(!browse.received(ev::kFindHitText));
    QVERIFY(!d.running());

    d.close();
    QTRY_VERIFY(browse.received(ev::kFindClosed));
  }

  void towardTheOldestFromTheFirstRowStopsAtOnceWithTiming() {
    Forum f;
    int32_t on = 1;
    QVERIFY(store::konfig(f.archive, store::konfig_op::kSetDisplay, 32, &on));
    vn::test::StandInBrowse browse(&f.registry, "BrowseMsgNmbr");
    FindDialog d(f.session, &f.registry, false);
    d.textEdit()->setText("ana");
    d.oldestButton()->setChecked(true);
    d.findNextBox()->setChecked(true);
    d.startSearch();
    QVERIFY(waitFor(browse, ev::kFindStopped));
    QVERIFY(!browse.received(ev::kFindHitText) && !browse.received(ev::kFindHitSubject));
    QCOMPARE(f.channel.entries.size(), size_t(2));
    QCOMPARE(f.channel.entries[0].caption, std::string(" Standard Search  "));
    QVERIFY(f.channel.entries[0].text.starts_with("The time for completion was: "));
    QCOMPARE(f.channel.entries[1].caption, std::string(" End of File!"));
  }

  void dateRangeLimitsTheSearch() {
    Forum f;
    vn::test::StandInBrowse browse(&f.registry, "BrowseMsgNmbr");
    FindDialog d(f.session, &f.registry, false);
    d.textEdit()->setText("ana");
    d.wordsOnlyBox()->setChecked(true);
    d.toDate()->setDate(QDate(2001, 2, 4));  // 1003 is later
    d.startSearch();
    QVERIFY(waitFor(browse, ev::kFindHitText));
    QCOMPARE(f.session.contexts.loadMessage().row.msgNumber, 1001u);
  }

  void undatedMessagesAreSearchedByDefault() {
    Forum f;
    f.addMessage(1000, kThread, 0, 0, 0, "undated ana");
    vn::test::StandInBrowse browse(&f.registry, "BrowseMsgNmbr");
    FindDialog d(f.session, &f.registry, false);
    QCOMPARE(d.fromDate()->date(), d.fromDate()->minimumDate());  // no lower limit
    d.textEdit()->setText("undated");
    d.startSearch();
    QVERIFY(waitFor(browse, ev::kFindHitText));
    QCOMPARE(f.session.contexts.loadMessage().row.msgNumber, 1000u);
  }

  void startedByTheFrame() {
    Forum f;
    MainWindow frame(&f.session, &f.channel);
    registerFindWindows(frame, f.session);
    for (const char* name : {"FindText", "MailFind", "ThreadTree"}) {
      QVERIFY(frame.startWindow(name));
      QVERIFY(frame.registry()->getId(name, kFindGroup) != 0);
    }
    QVERIFY(qobject_cast<FindDialog*>(frame.registry()->window(frame.registry()->getId("MailFind"))));
    QVERIFY(qobject_cast<ThreadTreeWindow*>(frame.registry()->window(frame.registry()->getId("ThreadTree"))));
    QVERIFY(frame.startWindow("FindText"));  // already open: brought to the front
    QCOMPARE(frame.registry()->query(kFindGroup).size(), 3);
  }

  void mailSubjectHit() {
    vn::test::FindArchive f(vn::DatabaseKind::Mail);
    f.addMail(260001, vn::dateSerial(1, 3, 2002), "Lunch on Friday", "see you");
    browse::MailContext ctx;
    ctx.view = browse::MailView::Date;
    ctx.row = f.addMail(260002, vn::dateSerial(2, 3, 2002), "Report", "numbers");
    f.session.contexts.store(ctx);
    vn::test::StandInBrowse browse(&f.registry, "BrowseMail");
    FindDialog d(f.session, &f.registry, true);
    QCOMPARE(d.threadName(), QString("MailFind"));
    QCOMPARE(d.newestButton()->toolTip(), QString("Start search with newest mail message"));
    d.textEdit()->setText("friday");
    d.startSearch();
    QVERIFY(waitFor(browse, ev::kFindHitSubject));
    QCOMPARE(f.session.contexts.loadMail().row.mailId, 260001u);
  }
};

QTEST_MAIN(TestFindDialog)
#include "test_app_find_dialog.moc"
