// The mail browse over a small Mail database: title and columns, the key
// order of its views, the limited partner view, the status choices of
// mail, partner and mailbox, "Find Date" and the re-sorted search set.

#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include <QClipboard>
#include <QGuiApplication>
#include <QIcon>

#include "app/browse_windows.h"
#include "app/mail_browse_window.h"
#include "app/numbered_event.h"
#include "app/record_list_model.h"
#include "app/record_list_view.h"
#include "browse/status_marks.h"
#include "browse_fixture.h"

using namespace vn::app;
using vn::test::BrowseArchive;
using vn::test::kDay0;
namespace store = vn::store;
namespace browse = vn::browse;

namespace {

// Collects the mail ids of the model's rows in display order, with 0 for any row whose record
// cannot be read.
std::vector<uint32_t> shown(BrowseWindow& w) {
  std::vector<uint32_t> ids;
  store::MailRecord r;
  for (int row = 0; row < w.model()->rowCount(); ++row)
    ids.push_back(w.model()->recordAt(row, &r) ? r.mailId : 0);
  return ids;
}

// Returns the mail id of the highlighted record, or 0 when there is none.
uint32_t highlighted(BrowseWindow& w) {
  store::MailRecord r;
  return w.currentRecord(&r) ? r.mailId : 0;
}

// Registers the browse windows on the fixture's frame and starts "BrowseMail"; returns nullptr if
// the start fails, otherwise the window found in the registry by that name.
MailBrowseWindow* openBrowse(BrowseArchive& f) {
  registerBrowseWindows(*f.frame, f.session);
  if (!f.frame->startWindow("BrowseMail")) return nullptr;
  return qobject_cast<MailBrowseWindow*>(
      f.frame->registry()->window(f.frame->registry()->getId("BrowseMail")));
}

}  // namespace

class TestMailBrowse : public QObject {
  Q_OBJECT
 private slots:
  void titleColumnsAndViews() {
    BrowseArchive f;
    f.mailDatabase();
    MailBrowseWindow* w = openBrowse(f);
    QVERIFY(w);
    // The title shows the database description followed by its message count in brackets.
    QCOMPARE(w->windowTitle(), QString(" Mail database: Private Mail [3]"));
    QStringList headers;
    for (int c = 0; c < w->model()->columnCount(); ++c)
      headers << w->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"Date", "Time", "Subject", "Sender", "Receiver"}));
    QCOMPARE(w->model()->data(w->model()->index(0, 1)).toString(), QString("12:00"));
    QCOMPARE(w->model()->data(w->model()->index(0, 3)).toString(), QString("Me Myself <me@example.com>"));
    QCOMPARE(w->tabs()->count(), 8);
    QCOMPARE(w->tabs()->tabToolTip(5), QString("Filter by key word string"));
    const std::vector<std::vector<uint32_t>> expected{
        {203, 202, 201},  // date and time, newest first
        {202, 201, 203},  // subject
        {203, 201, 202},  // partner: Berg, Ek
        {201, 202, 203},  // sender: Berg, Ek, Myself
        {203, 202, 201},  // receiver: Berg, Myself (newest first)
    };
    // Views 1 to 5 are checked against expected[v - 1]; two of them list newest first, so ties
    // within a key show the later mail first.
    for (int v = 1; v <= 5; ++v) {
      w->setView(v);
      QCOMPARE(shown(*w), expected[std::size_t(v - 1)]);
    }
    QCOMPARE(w->shownSubject(), std::string("Re: Lunch"));
    QCOMPARE(w->shownText(), std::string("Mail Re: Lunch"));
    // Date, time and subject are shown whole; the receiver takes the rest.
    const QFontMetrics fm = w->list()->fontMetrics();
    for (int c : {0, 1, 2})
      QVERIFY2(w->list()->columnWidth(c) > fm.horizontalAdvance(w->model()->data(w->model()->index(0, c)).toString()),
               qPrintable(headers[c]));
    // Copy to Clip-board puts the shown message there.
    QGuiApplication::clipboard()->clear();
    // The copy request is posted as a numbered event and handled by the event loop, so the
    // clipboard is polled.
    postNumbered(w, ev::kCopyToClipboard);
    QTRY_VERIFY(QGuiApplication::clipboard()->text().contains("Mail Re: Lunch"));

    w->setView(3);
    w->setLimited(true);
    // The limited partner view shows one partner's mails at a time, here 203 and 201.
    QCOMPARE(shown(*w), (std::vector<uint32_t>{203, 201}));
    QCOMPARE(w->nextButton()->toolTip(), QString("Next Mail Partner"));
    QVERIFY(w->stepGroup(true));
    // Stepping to the next partner shows its only mail, 202, and the session's mail context
    // follows that row.
    QCOMPARE(shown(*w), (std::vector<uint32_t>{202}));
    QCOMPARE(f.session.contexts.loadMail().row.mailId, 202u);

    QVERIFY(w->findDate(kDay0));
    // findDate switches back to view 1 and highlights the mail of that day, 201.
    QCOMPARE(w->currentView(), 1);
    QCOMPARE(highlighted(*w), 201u);
  }

  void statusOfMailPartnerAndMailbox() {
    BrowseArchive f;
    f.mailDatabase();
    MailBrowseWindow* w = openBrowse(f);
    QVERIFY(w);
    // The empty entries separate the message, partner and mailbox groups.
    QCOMPARE(w->statusMenuTexts(), (QStringList{"Normal Message", "Keep Message", "Delete Message", "",
                                                "Normal Partner", "Keep Partner", "Delete Partner", "",
                                                "Normal MailBox", "Keep MailBox", "Delete MailBox"}));
    // Row 1 is mail 202, whose partner is person 2, as the checks below show.
    w->list()->goToRow(1);  // 202, partner Bob
    // Both helpers fetch a record by key and return its dummy field, which holds the status mark.
    auto person = [&](uint32_t id) {
      store::PersonRecord k;
      k.personId = id;
      return f.get(store::PersonRecord::kPersonKey, k).dummy;
    };
    auto mail = [&](uint32_t id) {
      store::MailRecord k;
      k.mailId = id;
      return f.get(store::MailRecord::kIdKey, k).dummy;
    };
    // applyStatus counts menu entries without the separators: 1 is Keep Message, 5 is Delete
    // Partner and 8 is Delete MailBox.
    QVERIFY(w->applyStatus(5));  // Delete Partner
    QCOMPARE(person(2), store::mark::kDelete);
    QCOMPARE(person(1), store::mark::kNormal);
    QCOMPARE(mail(202), store::mark::kNormal);
    QVERIFY(w->applyStatus(1));  // Keep Message
    QCOMPARE(mail(202), store::mark::kKeep);
    QCOMPARE(mail(203), store::mark::kNormal);
    // The mark shows as an icon and a tooltip, not by colour alone.
    auto cell = [w](int row, int role) { return w->model()->data(w->model()->index(row, 0), role); };
    QVERIFY(!cell(1, Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(cell(1, Qt::ToolTipRole).toString(), QString("Marked Keep"));
    // A normal row has no icon at all.
    QVERIFY(!cell(0, Qt::DecorationRole).isValid());
    QVERIFY(w->applyStatus(8));  // Delete MailBox
    // Delete MailBox sets the archive's forumCheck and the database status stored in the archive.
    QCOMPARE(f.archive.forumCheck, store::mark::kDelete);
    QCOMPARE(browse::loadDatabaseStatus(f.archive), store::mark::kDelete);
  }

  void emptyMailboxShowsNothingAndChangesNothing() {
    BrowseArchive f;
    store::NewDatabase db;
    db.type = vn::DatabaseKind::Mail;
    db.description = "Empty";
    db.personId = 9;
    QVERIFY(store::registerDatabase(f.archive, db));
    MailBrowseWindow* w = openBrowse(f);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString(" Mail database: Empty [0]"));
    // Every view of the empty database is empty, and sorting an empty set in either order is
    // allowed.
    for (int v = 1; v <= 8; ++v) {
      w->setView(v);
      QCOMPARE(w->model()->rowCount(), 0);
      for (auto order : {browse::SetOrder::Date, browse::SetOrder::Partner}) w->sortSet(order);
    }
    w->setView(3);
    w->setLimited(true);
    // With no partner to limit to, the limited mode is not taken, and stepping, status, find date
    // and the shown text all do nothing.
    QVERIFY(!w->limited());
    QVERIFY(!w->stepGroup(true));
    QVERIFY(!w->applyStatus(1));
    QVERIFY(!w->findDate(kDay0));
    QVERIFY(w->shownText().empty());
    QCOMPARE(f.session.contexts.loadMail().row.mailId, 0u);
  }

  void searchSetSortsByDateAndTime() {
    BrowseArchive f;
    f.mailDatabase();
    f.searchSet({201, 203, 202});
    MailBrowseWindow* w = openBrowse(f);
    QVERIFY(w);
    w->setView(8);
    // View 8 shows the search set in the order it was given.
    QCOMPARE(shown(*w), (std::vector<uint32_t>{201, 203, 202}));
    w->sortSet(browse::SetOrder::Date);
    // Sorting by date puts 203 first, because 203 and 202 share a day and 203 has the later time.
    QCOMPARE(shown(*w), (std::vector<uint32_t>{203, 202, 201}));  // same day: the later time first
    w->sortSet(browse::SetOrder::Subject);
    QCOMPARE(shown(*w), (std::vector<uint32_t>{202, 201, 203}));
    QCOMPARE(w->sortMenuTexts().last(), QString("+Sort by subject"));
  }
};

QTEST_MAIN(TestMailBrowse)
#include "test_app_mail_browse.moc"
