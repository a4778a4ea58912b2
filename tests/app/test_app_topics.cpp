// The topic windows and the address export window over the in-memory code
// files and address source: the topics list recounts and follows the form,
// the form stays open on a refused name, the classification tree follows the
// browse and toggles marks and counts, the window keys move the browse, and
// the address export asks before it touches an existing file.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "app/address_export_window.h"
#include "app/numbered_event.h"
#include "app/session.h"
#include "app/topic_windows.h"
#include "app/window_registry.h"
#include "find_archive_fixture.h"
#include "support/memory_address_source.h"
#include "support/memory_code_files.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"

using namespace vn::app;
namespace browse = vn::browse;
namespace exporting = vn::exporting;
using vn::test::MemoryCodeFiles;

namespace {

// Short name for the topic code type, used in every add and get call below.
constexpr uint8_t kTopic = browse::code_type::kTopic;

/// An installation without a record store: the windows read only the code
/// files and the address source they are given.
struct Desk {
  vn::test::TempDir dir;
  vn::test::RecordingChannel user;
  // The archive reports through `user`, so the messages the windows show can be checked with
  // sawText and saw.
  vn::store::Archive archive{user, vn::store::EngineFactory{}, dir.path()};
  Session session{archive};
  WindowRegistry registry;

  // The kind defaults to Forum; the address export test passes Mail.
  explicit Desk(uint8_t kind = vn::StoredKind(vn::DatabaseKind::Forum)) {
    archive.forumType = kind;
    // The trailing blanks are kept on purpose: the expected titles show "Garden club" without
    // them, so the windows must trim the description.
    archive.description = "Garden club   ";
    // The temp directory is the test directory, the same place the export test later reads
    // book.txt from.
    archive.tempDir = dir.path();
  }
  /// A code-file twin the test keeps a pointer to while a window owns it.
  std::unique_ptr<MemoryCodeFiles> codes(MemoryCodeFiles** keep) {
    // Ownership goes to the caller, usually a window, while `keep` receives a raw pointer; that
    // pointer is valid only while the owner lives.
    auto f = std::make_unique<MemoryCodeFiles>();
    *keep = f.get();
    return f;
  }
  // Only the view and the message number are set; the classify window picks this context up
  // asynchronously, which is why the test waits with QTRY.
  void showMessage(uint32_t number) {
    browse::MessageContext c;
    c.view = browse::MessageView::Date;
    c.row.msgNumber = number;
    session.contexts.store(c);
  }
};

// Reads only top-level items, in the tree's current order, from the chosen column.
QStringList rows(QTreeWidget* t, int column = 0) {
  QStringList out;
  for (int i = 0; i < t->topLevelItemCount(); ++i) out << t->topLevelItem(i)->text(column);
  return out;
}

}  // namespace

class TestTopics : public QObject {
  Q_OBJECT
 private slots:
  void topicsListRecountsAndFollowsTheForm() {
    Desk d;
    MemoryCodeFiles* files;
    auto owned = d.codes(&files);
    // The count column below shows "1", not 9, so the list recounts from the links instead of
    // trusting the stored count.
    const browse::Code roses = files->add(kTopic, "Roses", 9);  // wrong count: one link
    files->add(kTopic, "Apples", 0);
    files->links = {{roses.id, 1}};
    vn::test::StandInBrowse classify(&d.registry, "ClassifyTopics");

    TopicsWindow w(d.session, &d.registry, std::move(owned));
    // The number in brackets is the number of topics in the list.
    QCOMPARE(w.windowTitle(), QString(" Garden club Topics [2]"));
    QCOMPARE(rows(w.list()), QStringList({"Apples", "Roses"}));
    QCOMPARE(rows(w.list(), 1), QStringList({"0", "1"}));

    // The callback stands in for the user filling in the form; runForm returns true here because
    // the form saved.
    QVERIFY(w.runForm(browse::CodeRequest::Insert, [](CodeForm& f) {
      QCOMPARE(f.windowTitle(), QString(" Add New Topic"));
      QCOMPARE(f.acceptButton()->toolTip(), QString(" Accept new Topic"));
      QVERIFY(!f.matchCase()->isVisibleTo(&f));  // flags belong to key words
      f.nameEdit()->setText("Pears");
      QVERIFY(f.save());
    }));
    QCOMPARE(rows(w.list()), QStringList({"Apples", "Pears", "Roses"}));
    QCOMPARE(w.current()->name, std::string("Pears"));
    QCOMPARE(w.windowTitle(), QString(" Garden club Topics [3]"));
    // Adding a topic posts kTopicsChanged to the window registered as "ClassifyTopics".
    QTRY_VERIFY(classify.received(ev::kTopicsChanged));

    // Row 2 is Roses, since the list is sorted by name: Apples, Pears, Roses.
    w.list()->setCurrentItem(w.list()->topLevelItem(2));
    QVERIFY(w.runForm(browse::CodeRequest::Delete, [](CodeForm& f) {
      QCOMPARE(f.windowTitle(), QString(" Delete Topic"));
      QVERIFY(f.nameEdit()->isReadOnly());
      QVERIFY(f.save());
    }));
    QCOMPARE(rows(w.list()), QStringList({"Apples", "Pears"}));
    // Deleting Roses also removes its only link.
    QVERIFY(files->links.empty());

    // Show turns the open browse to the topic's messages.
    QVERIFY(!w.showMessages());
    vn::test::StandInBrowse browseWindow(&d.registry, "BrowseMsgNmbr");
    w.list()->setCurrentItem(w.list()->topLevelItem(0));
    QVERIFY(w.showMessages());
    QTRY_VERIFY(browseWindow.received(ev::kLoadContext));
    const browse::MessageContext shown = d.session.contexts.loadMessage();
    QCOMPARE(shown.view, browse::MessageView::Topic);
    // Row 0 is Apples, so the context carries the id of Apples.
    QCOMPARE(shown.codeId, w.topics()[0].id);
  }

  void formStaysOpenWithTheNameSelectedWhenRefused() {
    Desk d;
    MemoryCodeFiles files;
    files.add(kTopic, "Roses");
    browse::Code apples = files.add(kTopic, "Apples");
    CodeForm f(files, d.user, browse::CodeRequest::Change, apples);
    QCOMPARE(f.acceptButton()->toolTip(), QString(" Accept updated Topic"));
    f.nameEdit()->setText("Roses");
    // A refused save keeps the form open: its result stays 0, the clashing name is selected for
    // editing, and Apples keeps its name.
    QVERIFY(!f.save());
    QVERIFY(d.user.sawText("A record with identical key already exists!"));
    QCOMPARE(f.result(), 0);
    QCOMPARE(f.nameEdit()->selectedText(), QString("Roses"));
    QCOMPARE(files.get(kTopic, "Apples").name, std::string("Apples"));
  }

  void classifyTreeFollowsTheBrowseAndTogglesMarks() {
    Desk d;
    MemoryCodeFiles* files;
    auto owned = d.codes(&files);
    const browse::Code a = files->add(kTopic, "Apples");
    const browse::Code r = files->add(kTopic, "Roses", 1);
    const browse::Code k = files->add(browse::code_type::kKeyWord, "aphid");
    // Message 1001 is linked to Roses and to the key word, so Roses alone starts marked.
    files->links = {{r.id, 1001}, {k.id, 1001}};
    vn::test::StandInBrowse browseWindow(&d.registry, "BrowseMsgNmbr");
    vn::test::StandInBrowse topicsList(&d.registry, "BrowseTopics");
    d.showMessage(1001);

    ClassifyWindow w(d.session, &d.registry, std::move(owned));
    // The classify window registers under "ClassifyTopics" in the find group.
    QCOMPARE(d.registry.getId("ClassifyTopics", kFindGroup), w.threadId());
    QCOMPARE(rows(w.tree()), QStringList({"Apples", "Roses"}));  // no line for the key word
    QVERIFY(!w.lines()[0].classified && w.lines()[1].classified);

    // Toggling Apples on adds the link (Apples, 1001), raises its count from 0 to 1, and notifies
    // the topics list.
    QVERIFY(w.toggle(0));
    QVERIFY(w.lines()[0].classified);
    QCOMPARE(files->get(kTopic, "Apples").count, 1u);
    QVERIFY(files->links.count({a.id, 1001}));
    QTRY_VERIFY(topicsList.received(ev::kTopicsChanged));

    // The browse moves on: the marks follow its new message.
    d.showMessage(1002);
    // The window follows the stored context asynchronously, hence QTRY; neither topic is linked to
    // 1002.
    QTRY_COMPARE(w.message(), 1002u);
    QVERIFY(!w.lines()[0].classified && !w.lines()[1].classified);

    // Keys move the browse; the tree keeps the focus.
    QTest::keyClick(w.tree(), Qt::Key_Down);
    // Ctrl+PageDown is passed on as ListKey::Last, and Down as ListKey::Next.
    QTest::keyClick(w.tree(), Qt::Key_PageDown, Qt::ControlModifier);
    QTRY_VERIFY(browseWindow.received(ev::kListKey, static_cast<int>(ListKey::Next)));
    QTRY_VERIFY(browseWindow.received(ev::kListKey, static_cast<int>(ListKey::Last)));

    // A right click takes a line out of this window only.
    w.hideLine(0);
    QCOMPARE(rows(w.tree()), QStringList({"Roses"}));
    // All three codes are still in the code files after the line is hidden.
    QCOMPARE(files->codes.size(), 3u);
    // A reload rebuilds the tree from the files, so the hidden line comes back.
    w.reload();
    QCOMPARE(rows(w.tree()), QStringList({"Apples", "Roses"}));

    w.close();
    // Closing the window posts kClassifyClosed to the browse.
    QTRY_VERIFY(browseWindow.received(ev::kClassifyClosed));
  }

  void classifyModeAttachesAndRemovesATopicOverASet() {
    Desk d;
    // Each call opens the code files anew, as the export window does per
    // run; they start from the links of the last run.
    std::set<std::pair<uint32_t, uint32_t>> links;
    MemoryCodeFiles* open = nullptr;
    uint32_t rosesId = 0;
    // Each run of the factory builds new files seeded from `links`, with the Roses count set to
    // links.size(); the second run therefore starts with the two links and a count of 2 left by
    // the first.
    const TopicProvider p = classifyTopicProvider(d.session, [&] {
      auto f = std::make_unique<MemoryCodeFiles>();
      rosesId = f->add(kTopic, "Roses", uint32_t(links.size())).id;
      f->add(kTopic, "Apples", 0);
      f->add(browse::code_type::kKeyWord, "spade", 0);
      f->links = links;
      open = f.get();
      return std::unique_ptr<browse::CodeFiles>(std::move(f));
    });
    const std::vector<TopicChoice> topics = p.topics();
    // The key word "spade" is left out, and the topics are sorted by name, so Apples comes first.
    QCOMPARE(topics.size(), std::size_t(2));  // topics only, by name
    QCOMPARE(topics[0].name, QString("Apples"));
    QCOMPARE(topics[1].id, rosesId);

    std::unique_ptr<vn::exporting::SetAction> attach = p.action(rosesId, true);
    QVERIFY(attach);
    // Message 11 is applied twice, but the count ends at 2, not 3, and only two links are stored:
    // a duplicate is not added again.
    QVERIFY(attach->apply(11) && attach->apply(12) && attach->apply(11));
    QVERIFY(attach->finish());
    // The links and the stored count are read through `open` before `attach` is reset; the next
    // action starts from the copied links.
    links = open->links;
    browse::Code stored;
    QCOMPARE(open->findCode(kTopic, "Roses", &stored), 0);
    QCOMPARE(stored.count, 2u);
    attach.reset();
    QCOMPARE(links, (std::set<std::pair<uint32_t, uint32_t>>{{rosesId, 11}, {rosesId, 12}}));

    std::unique_ptr<vn::exporting::SetAction> remove = p.action(rosesId, false);
    // The remove run starts from {11, 12} and takes 12 away, leaving only 11.
    QVERIFY(remove && remove->apply(12) && remove->finish());
    QCOMPARE(open->links, (std::set<std::pair<uint32_t, uint32_t>>{{rosesId, 11}}));
    remove.reset();
    // An id with no matching topic gives a null action instead of one that would fail later.
    QVERIFY(!p.action(999, true));  // a topic deleted meanwhile
  }

  void codeListShowsTheColumnsOfItsKind() {
    Desk d;
    MemoryCodeFiles files;
    browse::Code k = files.add(browse::code_type::kKeyWord, "aphid", 4);
    // `add` returned a copy, so the changed charCase is written back into the map for the list to
    // show "Yes".
    k.charCase = 1;
    files.codes[{browse::code_type::kKeyWord, "aphid"}] = k;
    CodeListDialog words(d.session, files, browse::code_type::kKeyWord);
    QCOMPARE(words.windowTitle(), QString(" Garden club List of Key Words [1]"));
    QCOMPARE(words.list()->headerItem()->text(2), QString("Match case"));
    QCOMPARE(words.list()->topLevelItem(0)->text(2), QString("Yes"));
    QCOMPARE(words.list()->topLevelItem(0)->text(3), QString("No"));
    CodeListDialog topics(d.session, files, kTopic);
    QCOMPARE(topics.windowTitle(), QString(" Garden club List of Topics [0]"));
    // Topics show only two columns; the match-case column belongs to key words only.
    QCOMPARE(topics.list()->columnCount(), 2);
    browse::Code none;
    // With an empty list, chosen() returns false.
    QVERIFY(!topics.chosen(&none));
  }

  void addressExportAsksBeforeTouchingAnExistingFile() {
    Desk d(vn::StoredKind(vn::DatabaseKind::Mail));
    auto source = std::make_unique<vn::test::MemoryAddressSource>();
    source->persons = {{1, "Ann", "Lee", "ann@example.org"}, {2, "John", "Smith", "12345,678"}};
    MemoryCodeFiles* files;
    auto codes = d.codes(&files);
    files->add(kTopic, "Roses");
    AddressExportWindow w(d.session, &d.registry, std::move(source), std::move(codes));
    QCOMPARE(w.windowTitle(), QString(" Export Address Book "));
    // Picking a format changes the default file name: Eudora gives Address.Txt, and dBase III
    // gives Address.Dbf.
    QCOMPARE(w.formatBox()->count(), 7);
    QCOMPARE(w.formatBox()->itemText(0), QString("Eudora"));
    QCOMPARE(w.fileEdit()->text(), QString("Address.Txt"));
    w.formatBox()->setCurrentIndex(w.formatBox()->findText("dBase III"));
    QCOMPARE(w.fileEdit()->text(), QString("Address.Dbf"));
    w.formatBox()->setCurrentIndex(0);
    QCOMPARE(w.topicBox()->count(), 1);

    // A path in the name is refused before anything else.
    w.fileEdit()->setText("sub/book.txt");
    // The path check runs before any file is touched.
    QVERIFY(!w.startExport());
    QVERIFY(d.user.saw("Filename error", "Do not include the path, just the filename!"));

    w.fileEdit()->setText("book.txt");
    QVERIFY(w.startExport());
    // The export runs without blocking the test, so the test waits for the Done state.
    QTRY_COMPARE(w.lastState(), exporting::AddressExport::State::Done);
    QVERIFY(d.user.saw(" Address export", "2 addresses written to file."));
    const std::string once = vn::test::readFile(d.dir / "book.txt");
    QCOMPARE(once, std::string("alias \"Ann Lee\" ann@example.org\r\nalias \"John Smith\" 12345.678@compuserve.com\r\n"));

    // Each run takes the next queued answer: Cancel leaves the file as it was, Yes appends a
    // second copy (once + once), and No overwrites it, leaving a single copy.
    d.user.answers = {vn::Button::Cancel};
    QVERIFY(!w.startExport());
    QCOMPARE(vn::test::readFile(d.dir / "book.txt"), once);
    d.user.answers = {vn::Button::Yes};
    QVERIFY(w.startExport());
    QTRY_VERIFY(!w.running());
    QCOMPARE(vn::test::readFile(d.dir / "book.txt"), once + once);
    d.user.answers = {vn::Button::No};
    QVERIFY(w.startExport());
    QTRY_VERIFY(!w.running());
    QCOMPARE(vn::test::readFile(d.dir / "book.txt"), once);
  }
};

QTEST_MAIN(TestTopics)
#include "test_app_topics.moc"
