// The export window over a small Forum database: export to a file in the
// temporary directory, the input checks, consent before replacing a file,
// printing to PDF, recoding the status of a thread, the abort, and a
// screenshot of each of the four modes.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include "app/export_window.h"
#include "base/date_serial.h"
#include "find_archive_fixture.h"

using namespace vn::app;
using namespace vn::exporting;
namespace store = vn::store;
namespace browse = vn::browse;

namespace {

constexpr uint32_t kThread = 500001;
constexpr uint32_t kOtherThread = 500002;

struct Forum : vn::test::FindArchive {
  Forum() {
    addThread(kThread, "Fruit talk");
    addThread(kOtherThread, "Vegetables");
    addPerson(7, "Jane", "Doe");
    for (uint32_t k = 0; k < 60; ++k)
      addMessage(1001 + k, k % 3 ? kThread : kOtherThread, vn::dateSerial(3, 2, 2001) + k, 7, 0,
                 "Text of message " + std::to_string(1001 + k));
    browse::MessageContext ctx;
    ctx.view = browse::MessageView::Number;
    store::MsgNmbrRecord key;
    key.msgNumber = 1002;
    file(store::file::kMsgNmbr).get(store::MsgNmbrRecord::kIdKey, &key, &ctx.row);
    session.contexts.store(ctx);
    QDir().mkpath(QString::fromStdString(archive.tempDir));
  }
  QString temp(const QString& name) const { return QString::fromStdString(archive.tempDir) + "/" + name; }
  std::string read(const QString& name) const {
    QFile f(temp(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
  }
};

bool waitUntilDone(const ExportWindow& w) {
  for (int i = 0; i < 1000 && w.running(); ++i) QTest::qWait(5);
  return !w.running();
}

void choose(QButtonGroup* g, int id) { g->button(id)->setChecked(true); }

}  // namespace

class TestExportWindow : public QObject {
  Q_OBJECT
 private slots:
  void exportsTheScopeToAFileInTheTemporaryDirectory() {
    Forum f;
    ExportWindow w(f.session, &f.registry, ExportMode::Export, nullptr);
    QCOMPARE(w.windowTitle(), QString("Export messages"));
    QCOMPARE(f.registry.getId("ExportProc", "FindGroup"), w.threadId());
    QCOMPARE(w.formatBox()->currentText(), QString("TAPCIS"));  // the stored format of forum exports
    w.formatBox()->setCurrentText("OzWin II");
    QCOMPARE(w.firstFileEdit()->text(), QString("Test bas.SAV"));
    w.formatBox()->setCurrentText("TAPCIS");
    QCOMPARE(w.firstFileEdit()->text(), QString("SaveMsg.Txt"));
    QVERIFY(!w.secondFileEdit()->isVisibleTo(&w));
    choose(w.scopeGroup(), static_cast<int>(ExportScope::Thread));
    w.start();
    QVERIFY(waitUntilDone(w));
    QCOMPARE(w.lastResult().written, 40u);  // the thread of message 1002
    QVERIFY(w.statusLine()->text().startsWith("Messages exported to "));
    const std::string out = f.read("SaveMsg.Txt");
    QVERIFY(out.find("Sb: Fruit talk\r\nFm: Jane Doe\r\n") != std::string::npos);
    QVERIFY(out.find("Vegetables") == std::string::npos);

    // A path in the file name is refused before anything starts.
    w.firstFileEdit()->setText("/tmp/x.txt");
    w.start();
    QVERIFY(!w.running());
    QVERIFY(f.channel.saw("Filename error", "Do not include the path, just the filename!"));
  }

  void asksBeforeReplacingAFile() {
    Forum f;
    {
      QFile old(f.temp("SaveMsg.Txt"));
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("keep me");
    }
    ExportWindow w(f.session, &f.registry, ExportMode::Export, nullptr);
    w.formatBox()->setCurrentText("TAPCIS");
    f.channel.answers = {vn::Button::No};
    w.start();
    QVERIFY(!w.running());
    QCOMPARE(f.read("SaveMsg.Txt"), std::string("keep me"));
    w.appendButton()->setChecked(true);  // appending needs no consent
    w.start();
    QVERIFY(waitUntilDone(w));
    QVERIFY(f.read("SaveMsg.Txt").rfind("keep me#: ", 0) == 0);
  }

  void printsToPdf() {
    Forum f;
    ExportWindow w(f.session, &f.registry, ExportMode::Print, nullptr);
    QCOMPARE(w.windowTitle(), QString("Print Messages"));
    w.pdfBox()->setChecked(true);
    w.pdfFileEdit()->setText("forum.pdf");
    w.dateRangeBox()->setChecked(true);
    w.fromDate()->setDate(QDate(2001, 2, 3));
    w.toDate()->setDate(QDate(2001, 2, 12));
    w.start();
    QVERIFY(waitUntilDone(w));
    QCOMPARE(w.lastResult().written, 10u);
    QCOMPARE(w.lastResult().outOfRange, 50u);
    QCOMPARE(w.statusLine()->text(), QString("Messages printed!"));
    QVERIFY(f.read("forum.pdf").rfind("%PDF", 0) == 0);
  }

  void recodesTheStatusOfAThreadAndAsksBeforeMarkingTheDatabase() {
    Forum f;
    ExportWindow w(f.session, &f.registry, ExportMode::Status, nullptr);
    QCOMPARE(w.windowTitle(), QString("Set Message Status"));
    choose(w.scopeGroup(), static_cast<int>(ExportScope::Thread));
    choose(w.statusGroup(), store::mark::kDelete);
    w.start();
    QVERIFY(waitUntilDone(w));
    QCOMPARE(w.statusLine()->text(), QString("Message status recoded!"));
    int marked = 0;
    store::MsgNmbrRecord m;
    store::RecordFile& msgs = f.file(store::file::kMsgNmbr);
    msgs.setStart(store::MsgNmbrRecord::kIdKey);
    while (msgs.next(&m) == 0) {
      QCOMPARE(m.dummy, m.threadNumber == kThread ? store::mark::kDelete : store::mark::kNormal);
      marked += m.dummy == store::mark::kDelete;
    }
    QCOMPARE(marked, 40);

    choose(w.scopeGroup(), static_cast<int>(ExportScope::Database));
    f.channel.answers = {vn::Button::No};
    w.start();
    QVERIFY(!w.running());
    QVERIFY(f.channel.saw(" Database marked for deletion!",
                          "Do you really want to delete all messages in this database? If you do, the entire "
                          "database directory will be removed."));
    QCOMPARE(int(f.archive.forumCheck), int(store::mark::kNormal));
  }

  void abortKeepsWhatWasWritten() {
    Forum f;
    ExportWindow w(f.session, &f.registry, ExportMode::Export, nullptr);
    w.formatBox()->setCurrentText("TAPCIS");
    w.start();
    QVERIFY(w.running());
    w.abort();
    QVERIFY(waitUntilDone(w));
    QCOMPARE(w.statusLine()->text(), QString("Process aborted!"));
    QVERIFY(w.lastResult().written < 60u);
  }

  void classifyWithoutTopicIsRefused() {
    Forum f;
    TopicProvider topics;
    topics.topics = [] { return std::vector<TopicChoice>{{900001, "Recipes"}, {900002, "Travel"}}; };
    ExportWindow w(f.session, &f.registry, ExportMode::Classify, nullptr, topics);
    QCOMPARE(w.topicBox()->count(), 3);
    w.start();
    QVERIFY(f.channel.saw("Selection error", "No topic selected!"));
  }

  void screenshots() {
    const QByteArray target = qgetenv("VN_SCREENSHOT_DIR");
    vn::test::TempDir tmp;
    const QString dir = target.isEmpty() ? QString::fromStdString(tmp.path()) : QString::fromLocal8Bit(target);
    Forum f;
    TopicProvider topics;
    topics.topics = [] { return std::vector<TopicChoice>{{900001, "Recipes"}, {900002, "Travel"}}; };
    const std::pair<ExportMode, const char*> modes[] = {{ExportMode::Export, "export_window_export.png"},
                                                        {ExportMode::Print, "export_window_print.png"},
                                                        {ExportMode::Classify, "export_window_classify.png"},
                                                        {ExportMode::Status, "export_window_status.png"}};
    for (const auto& [mode, name] : modes) {
      ExportWindow w(f.session, &f.registry, mode, nullptr, topics);
      w.resize(w.sizeHint());
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      const QImage img = w.grab().toImage();
      QVERIFY(img.width() > 200 && img.height() > 150);
      QVERIFY(img.save(dir + "/" + name));
    }
  }
};

QTEST_MAIN(TestExportWindow)
#include "test_app_export_window.moc"
