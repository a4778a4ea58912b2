// The main frame: title and menu state by database, command routing through
// the window registry, deferred commands, desk clearing and the exit rules.

#include <QAction>
#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QtTest>

#include "app/command_line.h"
#include "app/frame_commands.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "app/numbered_event.h"
#include "app/session.h"
#include "app/window_places.h"
#include "frame_fixture.h"
#include "support/recording_channel.h"

using namespace vn::app;

namespace {

// The exact title the frame must show when no database is active; QCOMPARE checks it character for
// character, so the leading space and the bracketed suffix are part of what is expected.
const QString kNoDatabase = " Varnolt Mail, Forum & Newsgroup Message Archiver [No Active Database]";

// Fills the session's archive fields so that the frame treats a Mail database as active. The
// description carries trailing blanks, yet the title checks expect "[Private Mail]", so the frame
// is required to drop them.
void makeMailActive(Session& s) {
  s.archive->forumNumber = 250001;
  s.archive->description = "Private Mail      ";
  s.archive->dirName = "F1";
  // Callers may overwrite the kind afterwards; the description and folder stay, so only the texts
  // that depend on the kind change.
  s.archive->forumType = vn::StoredKind(vn::DatabaseKind::Mail);
}

}  // namespace

class TestMainWindow : public QObject {
  Q_OBJECT
 private slots:
  // Builds the frame with no active database and checks every menu item and toolbar button of
  // every command. A control listed in expected must be enabled and any other must be disabled, so
  // a command that becomes enabled without a database fails here until the list is updated.
  void emptyCatalogueEnablesOnlyTheStatedCommands() {
    FrameArchive fa;
    Session& session = fa.session;
    vn::test::RecordingChannel& channel = fa.channel;
    MainWindow frame(&session, &channel);
    // Without registered windows, a command whose window is unknown is disabled for that reason
    // alone (see commandWithoutItsWindowIsDisabled), which would hide the database-driven state
    // this test is about.
    vn::test::registerStandIns(frame);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QCOMPARE(frame.windowTitle(), kNoDatabase);

    // Import, preferences, rebuild to word-index wizard (with the task
    // manager), exit, help; toolbar: import, preferences, exit.
    const QList<int> expected{2, 3, 6, 7, 8, 9, 10, 11, 12, 14, 39, 40, 41, 42, 44, 45, 46, 47, 49, 64};
    for (const Command& c : frameCommands()) {
      // Each command gives its menu item number and its toolbar button number, and both go through
      // the same check.
      for (int n : {c.item, c.button}) {
        QAction* a = frame.action(n);
        // Numbers for which the frame built no QAction are skipped, so only controls that exist
        // are compared.
        if (!a) continue;
        // The message names the failing control number, since one loop covers all controls.
        QVERIFY2(a->isEnabled() == expected.contains(n), qPrintable(QString("control %1").arg(n)));
      }
    }
  }

  // One row per database kind number (1, 2 and 3, named forum, mail and news by the rows) with the
  // person texts expected for that kind.
  void activeDatabaseSetsTitleAndPersonTexts_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("submenu");
    QTest::addColumn<QString>("browse");
    QTest::addColumn<QString>("mergeTip");
    QTest::newRow("forum") << 1 << "Forum Mem&bers"
                           << "&Browse Forum Members"
                           << "Merge duplicate Forum members";
    QTest::newRow("mail") << 2 << "Mail &Partners"
                          << "&Browse Mail Partners"
                          << "Merge duplicate mail partners";
    QTest::newRow("news") << 3 << "Newsgroup &Participants"
                          << "&Browse Newsgroup Participants"
                          << "Merge duplicate Newsgroup participants";
  }
  // The description stays "Private Mail" in every row, so the title is the same for all kinds and
  // only the person submenu (15), the browse command (16) and the merge tooltip (52) vary.
  void activeDatabaseSetsTitleAndPersonTexts() {
    QFETCH(int, kind);
    QFETCH(QString, submenu);
    QFETCH(QString, browse);
    QFETCH(QString, mergeTip);
    FrameArchive fa;
    Session& session = fa.session;
    vn::test::RecordingChannel& channel = fa.channel;
    makeMailActive(session);
    // The raw kind number from the data row replaces the Mail kind that makeMailActive just set.
    session.archive->forumType = static_cast<uint8_t>(kind);
    MainWindow frame(&session, &channel);
    vn::test::registerStandIns(frame);
    QCOMPARE(frame.windowTitle(),
             QString(" Varnolt Mail, Forum & Newsgroup Message Archiver [Private Mail]"));
    QCOMPARE(frame.action(15)->text(), submenu);
    QCOMPARE(frame.action(16)->text(), browse);
    QCOMPARE(frame.action(52)->toolTip(), mergeTip);
    // Everything is enabled except the message commands, which wait for a
    // browse window to report that it opened.
    QVERIFY(frame.action(1)->isEnabled());
    QVERIFY(frame.action(20)->isEnabled());
    QVERIFY(!frame.action(30)->isEnabled());
    QVERIFY(!frame.action(57)->isEnabled());
    // The event is posted, so the QTRY_ form keeps running the event loop until the frame has
    // handled it and enabled the message commands.
    postNumbered(&frame, ev::kBrowseOpened);
    QTRY_VERIFY(frame.action(32)->isEnabled());
    QVERIFY(frame.action(59)->isEnabled());
    // Closing the browse disables the message commands again; QTRY_ waits for the posted event
    // once more.
    postNumbered(&frame, ev::kBrowseClosed);
    QTRY_VERIFY(!frame.action(32)->isEnabled());
  }

  // A disabled control must explain itself: disabledReason gives a non-empty text that equals both
  // its tooltip and its status tip, and an enabled control reports an empty reason.
  void disabledCommandsSayWhy() {
    FrameArchive fa;
    MainWindow frame(&fa.session, &fa.channel);
    vn::test::registerStandIns(frame);
    frame.show();
    // Runs over every control of every command, skipping enabled controls and numbers without an
    // action.
    auto everyDisabledCarriesItsReason = [&frame] {
      for (const Command& c : frameCommands())
        for (int n : {c.item, c.button}) {
          QAction* a = frame.action(n);
          if (!a || a->isEnabled()) continue;
          const QString why = frame.disabledReason(n);
          QVERIFY2(!why.isEmpty(), qPrintable(QString("control %1").arg(n)));
          QCOMPARE(a->toolTip(), why);
          QCOMPARE(a->statusTip(), why);
        }
    };
    // One expectation: a control number and the reason it must report, where a null reason means
    // the control must be enabled.
    struct Case {
      int control;
      const char* reason;  // null: enabled
    };
    auto check = [&frame](std::initializer_list<Case> cases) {
      for (const Case& c : cases) {
        QCOMPARE(frame.action(c.control)->isEnabled(), c.reason == nullptr);
        // For the null case fromLatin1("") supplies the empty reason an enabled control must give.
        QCOMPARE(frame.disabledReason(c.control), QString::fromLatin1(c.reason ? c.reason : ""));
      }
    };
    everyDisabledCarriesItsReason();
    // With no database, controls 20, 32, 57 and 24 give kNoDatabase, while 2, 46 and 39 stay
    // enabled.
    check({{20, reason::kNoDatabase}, {32, reason::kNoDatabase}, {57, reason::kNoDatabase}, {24, reason::kNoDatabase},
           {2, nullptr}, {46, nullptr}, {39, nullptr}});

    makeMailActive(fa.session);
    // makeMailActive only changes session data; refresh() makes the frame work out its enabling
    // again, and without it the checks below would still see the no-database state.
    frame.refresh();
    // With a database but no browse, control 32 switches its reason to kNoBrowse and 20 becomes
    // enabled.
    check({{32, reason::kNoBrowse}, {20, nullptr}});
    postNumbered(&frame, ev::kBrowseOpened);
    QTRY_VERIFY(frame.action(32)->isEnabled());
    // The tooltip rule is checked again in the new state, where other controls may be disabled for
    // other reasons.
    everyDisabledCarriesItsReason();
    // Commands no browse carries out yet are disabled, never silent; the
    // Mail database has no thread tree.
    check({{30, nullptr}, {57, nullptr}, {31, nullptr}, {28, nullptr}, {24, nullptr},
           {27, nullptr}, {29, nullptr}, {32, nullptr}, {33, reason::kThreadTreeMail}, {23, nullptr}});
    // Switching the kind to Newsgroup and refreshing enables control 33, which the Mail database
    // kept disabled with kThreadTreeMail.
    fa.session.archive->forumType = vn::StoredKind(vn::DatabaseKind::Newsgroup);
    frame.refresh();
    check({{33, nullptr}});
    // The standard keys of the desktop.
    QCOMPARE(frame.action(39)->shortcut(), QKeySequence(QKeySequence::HelpContents));
    // StandardKey values map to the platform's usual keys, so these comparisons hold on any
    // desktop without naming the keys.
    QCOMPARE(frame.action(14)->shortcut(), QKeySequence(QKeySequence::Quit));
    QCOMPARE(frame.action(23)->shortcut(), QKeySequence(QKeySequence::Find));
    // Refresh and Ctrl+W are searched across all frame actions and all of their shortcuts, because
    // the test does not tie them to one control and either may be a secondary shortcut.
    QStringList frameKeys;
    for (QAction* a : frame.actions())
      for (const QKeySequence& k : a->shortcuts()) frameKeys << k.toString();
    QVERIFY(frameKeys.contains(QKeySequence(QKeySequence::Refresh).toString()));
    QVERIFY(frameKeys.contains("Ctrl+W"));
  }

  // A window created larger than the desk and placed outside it must end up inside it. The same
  // clamping keeps a free window on a screen and at least as wide as its controls need.
  void windowsOpenInsideTheDeskAndTheScreen() {
    FrameArchive fa;
    makeMailActive(fa.session);
    MainWindow frame(&fa.session, &fa.channel);
    frame.registerWindow("BrowseMail", [&frame](int) {
      // The factory ignores its int argument and makes a 5000x4000 window at 3000,3000, well
      // beyond the 640x480 frame, so the desk has to shrink it and move it.
      auto* w = new ThreadWindow(frame.registry(), kNotToolsGroup, "BrowseMail");
      w->resize(5000, 4000);  // larger than any desk
      w->move(3000, 3000);
      return w;
    });
    frame.resize(640, 480);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QVERIFY(frame.startWindow("BrowseMail"));
    QMdiSubWindow* sub = frame.desk()->subWindowList().value(0);
    QVERIFY(sub);
    // Either the viewport or the whole desk rectangle is accepted. On failure the message prints
    // the sub-window's position and size against its parent's size, so a wrong placement can be
    // read off directly.
    QVERIFY2(frame.desk()->viewport()->rect().contains(sub->geometry()) ||
                 frame.desk()->rect().contains(sub->geometry()),
             qPrintable(QString("%1,%2 %3x%4 in %5x%6")
                            .arg(sub->x())
                            .arg(sub->y())
                            .arg(sub->width())
                            .arg(sub->height())
                            .arg(sub->parentWidget()->width())
                            .arg(sub->parentWidget()->height())));

    // Ctrl+W closes the active window of the desk.
    frame.activateWindow();
    // The frame must be the active window before the key click, or the Ctrl+W shortcut would not
    // reach it.
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(&frame, Qt::Key_W, Qt::ControlModifier);
    // QTRY_ waits because the sub-window may leave the list only after events are processed.
    QTRY_VERIFY(frame.desk()->subWindowList().isEmpty());

    // A window of its own, saved on a larger screen far to the right.
    QWidget loose;
    // A top-level widget at 20000,15000 with a 9000x7000 size lies off any ordinary screen and is
    // larger than one; after clamping it must fit the available area of the screen it ends on.
    loose.setGeometry(20000, 15000, 9000, 7000);
    clampToVisibleArea(&loose);
    const QRect screen = loose.screen()->availableGeometry();
    QVERIFY(screen.contains(loose.geometry()));

    // A place smaller than the window's controls need is widened to them.
    QWidget tight;
    // The layout gives the widget a minimum size hint as wide as the long button text, far more
    // than the 20 pixel width set below.
    auto* layout = new QHBoxLayout(&tight);
    layout->addWidget(new QPushButton("Go back to previous step", &tight));
    tight.setGeometry(10, 10, 20, 20);
    clampToVisibleArea(&tight);
    // Clamping must not leave the widget narrower than its layout needs.
    QVERIFY(tight.width() >= tight.minimumSizeHint().width());
  }

  // informationRequest answers --help, -h and --version with text and gives an empty result for
  // the other argument lists here, which the ! checks rely on.
  void helpAndVersionAnswerWithoutWindows() {
    using Args = std::vector<std::string>;
    // find() == 0 requires the usage line to be the very start of the answer.
    QVERIFY(informationRequest(Args{"vrnolt", "--help"})->find("Usage: vrnolt") == 0);
    QVERIFY(informationRequest(Args{"vrnolt", "-h"})->find("--version") != std::string::npos);
    // The version answer is exactly the program name, a space, VN_VERSION and a newline.
    QCOMPARE(*informationRequest(Args{"vrnolt", "--version"}), std::string("vrnolt ") + VN_VERSION + "\n");
    QVERIFY(!informationRequest(Args{"vrnolt"}));
    // Here --help is the value of --data, so no help text is produced.
    QVERIFY(!informationRequest(Args{"vrnolt", "--data", "--help"}));  // a directory named so
    // Options taken by Qt itself, such as -platform, are not an information request either.
    QVERIFY(!informationRequest(Args{"vrnolt", "-platform", "offscreen"}));
  }

  // Without registerStandIns the frame knows no windows. A command that needs one is disabled
  // until its window is registered, and registering alone enables it, with no refresh() call.
  void commandWithoutItsWindowIsDisabled() {
    FrameArchive fa;
    Session& session = fa.session;
    vn::test::RecordingChannel& channel = fa.channel;
    makeMailActive(session);
    MainWindow frame(&session, &channel);
    QVERIFY(!frame.action(1)->isEnabled());  // no database selection window known
    // Printer set-up stays enabled because it needs no window of its own.
    QVERIFY(frame.action(13)->isEnabled());  // printer set-up needs no window of its own
    frame.registerWindow("ChangeForum", [&frame](int) {
      return new ThreadWindow(frame.registry(), kNotToolsGroup, "ChangeForum");
    });
    QVERIFY(frame.action(1)->isEnabled());
  }

  // Starting a window that is already open must not make a second one: the first keeps its
  // registry id, receives kRestore once and becomes the active sub-window again.
  void startingAWindowTwiceBringsTheFirstToTheFront() {
    FrameArchive fa;
    Session& session = fa.session;
    vn::test::RecordingChannel& channel = fa.channel;
    makeMailActive(session);
    MainWindow frame(&session, &channel);
    vn::test::registerStandIns(frame);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    frame.choose(20);  // Browse Messages in a Mail database
    const WindowRegistry::Id mail = frame.registry()->getId("BrowseMail");
    // getId gives 0 for a name with no open window, so a non-zero id shows the browse was opened.
    QVERIFY(mail != 0);
    frame.choose(26);  // Topics: another window in front
    QVERIFY(frame.registry()->getId("BrowseTopics") != 0);
    QCOMPARE(frame.desk()->activeSubWindow()->widget()->objectName(), QString("BrowseTopics"));

    auto* browse = qobject_cast<ThreadWindow*>(frame.registry()->window(mail));
    // The spy is attached only after the first start, so the single event it expects comes from
    // the second choose(20).
    QSignalSpy received(browse, &ThreadWindow::numberedEventReceived);
    frame.choose(20);
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toInt(), ev::kRestore);
    QCOMPARE(frame.registry()->getId("BrowseMail"), mail);
    // Still two sub-windows, the browse and the topics window, with no duplicate browse.
    QCOMPARE(frame.desk()->subWindowList().size(), 2);
    QCOMPARE(frame.desk()->activeSubWindow()->widget(), browse);
  }

  // A deferred command leaves choose() without having run; the preferences window appears and
  // commandRan fires once only after the event loop delivers the deferred event.
  void deferredCommandRunsOnItsEvent() {
    FrameArchive fa;
    Session& session = fa.session;
    vn::test::RecordingChannel& channel = fa.channel;
    MainWindow frame(&session, &channel);
    vn::test::registerStandIns(frame);
    QSignalSpy ran(&frame, &MainWindow::commandRan);
    frame.choose(3);  // Preferences: deferred
    QCOMPARE(ran.count(), 0);
    QCOMPARE(frame.registry()->getId("UserPanel"), 0u);
    QTRY_COMPARE(ran.count(), 1);
    QVERIFY(frame.registry()->getId("UserPanel") != 0);
    // No override cursor may remain once the deferred command has run.
    QVERIFY(!QApplication::overrideCursor());
  }

  // While a task is being processed (doTask), commands not allowed in tasks are dropped, while
  // Show Task Log still opens at once.
  void notInTasksCommandsAreIgnoredDuringTaskProcessing() {
    FrameArchive fa;
    Session& session = fa.session;
    vn::test::RecordingChannel& channel = fa.channel;
    session.doTask = true;
    MainWindow frame(&session, &channel);
    vn::test::registerStandIns(frame);
    frame.choose(3);
    // The wait gives a deferred Preferences event time to arrive, so the missing window checked
    // next means the command was ignored, not just late.
    QTest::qWait(50);
    QCOMPARE(frame.registry()->getId("UserPanel"), 0u);
    frame.choose(11);  // Show Task Log runs in tasks as well
    QVERIFY(frame.registry()->getId("ShowLog") != 0);
  }

  // A command that replaces the context first asks about the open browse. No keeps the browse; Yes
  // closes it, shows the no-database title and keeps database commands disabled until the
  // replacing window closes.
  void contextReplacingCommandClearsDeskAndRestoresTitle() {
    FrameArchive fa;
    Session& session = fa.session;
    vn::test::RecordingChannel& channel = fa.channel;
    makeMailActive(session);
    MainWindow frame(&session, &channel);
    vn::test::registerStandIns(frame);
    frame.show();
    frame.choose(20);  // a browse window of "NotToolsGroup"
    QVERIFY(frame.registry()->getId("BrowseMail") != 0);

    // The recording channel answers questions from this queue in order, so the first question gets
    // No.
    channel.answers.push_back(vn::Button::No);  // asked first: the browse stays
    frame.choose(2);
    QTRY_VERIFY(channel.sawText("Import Wizard needs the open browse"));
    // Waits so that a wrongly opened import window would have had time to register.
    QTest::qWait(30);
    QVERIFY(frame.registry()->getId("BrowseMail") != 0);
    QCOMPARE(frame.registry()->getId("ImportMeny"), 0u);

    // On the second attempt the queued Yes lets the import close the browse and open.
    channel.answers.push_back(vn::Button::Yes);
    frame.choose(2);  // Import Wizard: closes the browse first, then opens
    QTRY_VERIFY(frame.registry()->getId("ImportMeny") != 0);
    QCOMPARE(frame.registry()->getId("BrowseMail"), 0u);
    QCOMPARE(frame.windowTitle(), kNoDatabase);
    QVERIFY(!frame.action(20)->isEnabled());
    // Command 14, which carries the Quit shortcut, stays disabled while the import window is open.
    QVERIFY(!frame.action(14)->isEnabled());
    // A catalogue change while the import is open must not bring the database title back.
    postNumbered(&frame, ev::kCatalogueChanged);  // e.g. an import finished meanwhile
    QTest::qWait(30);
    QCOMPARE(frame.windowTitle(), kNoDatabase);

    // Closing the import window as the user would restores the database title and enables browsing
    // again.
    closeAsUser(frame.registry()->window(frame.registry()->getId("ImportMeny")));
    QTRY_COMPARE(frame.windowTitle(),
                 QString(" Varnolt Mail, Forum & Newsgroup Message Archiver [Private Mail]"));
    QVERIFY(frame.action(20)->isEnabled());
  }

  // Message commands reach a browse window as a numbered event. With none open nothing is created;
  // with a Mail browse and a forum browse open, only the Mail browse receives the event.
  void messageCommandsPostToTheOpenBrowseOnly() {
    FrameArchive fa;
    Session& session = fa.session;
    vn::test::RecordingChannel& channel = fa.channel;
    makeMailActive(session);
    MainWindow frame(&session, &channel);
    vn::test::registerStandIns(frame);
    frame.show();
    // Only the event is posted, with no real browse window, so action 32 becomes enabled while no
    // browse exists.
    postNumbered(&frame, ev::kBrowseOpened);
    QTRY_VERIFY(frame.action(32)->isEnabled());
    frame.choose(32);  // no browse window open: nothing happens
    // A registry size of 0 shows that choose(32) opened no window.
    QCOMPARE(frame.registry()->size(), 0);

    frame.choose(20);
    frame.startWindow("BrowseMsgNmbr");  // a forum browse open beside it
    auto* mail = qobject_cast<ThreadWindow*>(frame.registry()->window(frame.registry()->getId("BrowseMail")));
    auto* msgs =
        qobject_cast<ThreadWindow*>(frame.registry()->window(frame.registry()->getId("BrowseMsgNmbr")));
    QSignalSpy toMail(mail, &ThreadWindow::numberedEventReceived);
    QSignalSpy toMsgs(msgs, &ThreadWindow::numberedEventReceived);
    frame.choose(32);
    // In a Mail database command 33 posts nothing, so the Mail browse must end with exactly one
    // event.
    frame.choose(33);  // "Show Thread Tree" does nothing in a Mail database
    QTRY_COMPARE(toMail.count(), 1);
    QCOMPARE(toMail.at(0).at(0).toInt(), ev::kCopyToClipboard);
    // Gives a wrongly posted event time to reach the forum browse before its count is checked.
    QTest::qWait(30);
    QCOMPARE(toMsgs.count(), 0);
  }

  // The folders and the catalogue entry go too (test_app_maint, on a real
  // archive); here the frame's part: the desk is cleared first.
  void deletedDatabaseLeavesAfterTheDeskIsClear() {
    {
      FrameArchive fa;
      makeMailActive(fa.session);
      MainWindow frame(&fa.session, &fa.channel);
      vn::test::registerStandIns(frame);
      frame.choose(20);
      QVERIFY(frame.registry()->getId("BrowseMail") != 0);
      // The deletion event must clear the desk before the database goes: the browse is
      // unregistered, the title returns to no database, forumNumber is reset to 0 and import stays
      // enabled.
      postNumbered(&frame, ev::kDatabaseDeleted);
      QTRY_COMPARE(frame.windowTitle(), kNoDatabase);
      QCOMPARE(frame.registry()->getId("BrowseMail"), 0u);
      QCOMPARE(fa.archive.forumNumber, 0u);
      QVERIFY(frame.action(2)->isEnabled());
    }
  }

  void taskEndReturnsToTheUser() {
    FrameArchive fa;
    makeMailActive(fa.session);
    fa.session.doTask = true;
    MainWindow frame(&fa.session, &fa.channel);
    // Ending the tasks clears doTask and lets the active database go, so the title reads no
    // database although makeMailActive set one.
    postNumbered(&frame, ev::kTasksEnded);
    QTRY_VERIFY(!fa.session.doTask);
    QTRY_COMPARE(frame.windowTitle(), kNoDatabase);  // the task runner's database is let go
  }

  void exitRefusedWhileIndexing() {
    FrameArchive fa;
    Session& session = fa.session;
    vn::test::RecordingChannel& channel = fa.channel;
    // While indexing is in progress close() returns false, the frame stays visible and the channel
    // shows the refusal; once the flag is cleared the same close() succeeds.
    session.indexingInProgress = true;
    MainWindow frame(&session, &channel);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QVERIFY(!frame.close());
    QVERIFY(frame.isVisible());
    // The channel records caption and text as given, and this text joins its two sentences with |.
    QVERIFY(channel.saw("Exit Not Allowed",
                        "You May NOT Exit until Indexing Is Done.|This is to Avoid Corruption."));
    session.indexingInProgress = false;
    QVERIFY(frame.close());
  }

  void exitClosesTheGroupsFirst() {
    FrameArchive fa;
    Session& session = fa.session;
    vn::test::RecordingChannel& channel = fa.channel;
    makeMailActive(session);
    MainWindow frame(&session, &channel);
    vn::test::registerStandIns(frame);
    frame.show();
    frame.choose(20);
    frame.startWindow("ImportMeny");
    // Two open windows, the browse and the import window, in different groups.
    QCOMPARE(frame.registry()->size(), 2);
    // Exit is deferred and posted again until the windows of both groups are closed; only then
    // does the frame hide, leaving the registry empty.
    frame.choose(14);  // deferred; re-posted until both groups are empty
    QTRY_VERIFY(!frame.isVisible());
    QCOMPARE(frame.registry()->size(), 0);
  }

  // One window that refuses to close stops the exit: close() returns false and the exit is not
  // attempted again.
  void windowThatRefusesToCloseStopsTheExit() {
    FrameArchive fa;
    Session& session = fa.session;
    vn::test::RecordingChannel& channel = fa.channel;
    MainWindow frame(&session, &channel);
    frame.show();
    struct Stubborn : ThreadWindow {
      using ThreadWindow::ThreadWindow;
      // Ignoring the close event is what makes this window refuse.
      void closeEvent(QCloseEvent* e) override { e->ignore(); }
    };
    frame.registerWindow(
        "ImportMeny", [&frame](int) { return new Stubborn(frame.registry(), kImportGroup, "ImportMeny"); });
    frame.startWindow("ImportMeny");
    QVERIFY(!frame.close());
    // The wait covers many event-loop rounds, long enough for a repeating exit to show up as a
    // closed frame or an unregistered window.
    QTest::qWait(100);  // no re-post loop: the frame stays, asking nothing more
    QVERIFY(frame.isVisible());
    QVERIFY(frame.registry()->getId("ImportMeny") != 0);
  }

  // The date and time format codes go to the formatters unchanged; each row gives the text
  // expected for 9 March 2004 at 14:05.
  void statusBarFormats_data() {
    QTest::addColumn<int>("dateFormat");
    QTest::addColumn<int>("timeFormat");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    // Worked example: code 2 puts month first, giving 03-09-2004, while code 6 in the next row
    // puts the day first, giving 09-03-2004.
    QTest::newRow("mm-dd-yyyy hh:mm") << 2 << 1 << "03-09-2004"
                                      << "14:05";
    // With time code 3, 14:05 becomes "02:05PM": twelve-hour, zero-padded hour, suffix directly
    // after the minutes.
    QTest::newRow("dd-mm-yyyy hh:mmXM") << 6 << 3 << "09-03-2004"
                                        << "02:05PM";
    QTest::newRow("yyyy-mm-dd") << 10 << 1 << "2004-03-09"
                                << "14:05";
    // Date code 5 and time code 2 both give empty strings.
    QTest::newRow("no picture") << 5 << 2 << ""
                                << "";
  }
  // formatDate and formatTime are static, so no frame is built for this test.
  void statusBarFormats() {
    QFETCH(int, dateFormat);
    QFETCH(int, timeFormat);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QCOMPARE(MainWindow::formatDate(QDate(2004, 3, 9), dateFormat), date);
    QCOMPARE(MainWindow::formatTime(QTime(14, 5), timeFormat), time);
  }

  // "What is new?" must open a HelpWindow owned by the frame on its page, and every Help command's
  // topic must map to a page file that exists.
  void helpTopicsHavePages() {
    FrameArchive fa;
    Session& session = fa.session;
    vn::test::RecordingChannel& channel = fa.channel;
    MainWindow frame(&session, &channel);
    frame.choose(42);  // "What is new?" opens the help window on its page
    // findChild finds the help window only when the frame is its parent.
    auto* help = frame.findChild<HelpWindow*>();
    QVERIFY(help && help->isVisible());
    QVERIFY(help->browser()->source().toString().endsWith("What_s_new_in_Varnolt_4.6_.html"));
    // Each Help command's topic goes through pagePath; the failure message names the topic with no
    // file.
    for (const Command& c : frameCommands())
      if (c.action == CommandAction::Help)
        QVERIFY2(QFile::exists(HelpWindow::pagePath(c.helpTopic)), c.helpTopic);
  }
};

// QTEST_MAIN supplies main() and creates the application object these widget tests need.
QTEST_MAIN(TestMainWindow)
#include "test_app_main_window.moc"
