// The text pane: pages of a long text, the subject line, and the hit
// marks, which must sit on the hit text on every page even after the line
// breaks and the continuation mark.

#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest>

#include "app/text_pane.h"

using namespace vn::app;

namespace {

/// The texts under the marks of the page shown.
QStringList markedTexts(const TextPane& pane) {
  QStringList out;
  for (const QTextEdit::ExtraSelection& s : pane.findChild<QPlainTextEdit*>()->extraSelections())
    out << s.cursor.selectedText();
  return out;
}

}  // namespace

class TestTextPane : public QObject {
  Q_OBJECT
 private slots:
  void pagesAndSubject() {
    TextPane pane;
    pane.showMessage("Greetings  ", "Line one\r\nLine two  ");
    QCOMPARE(pane.pageCount(), 1);
    QCOMPARE(pane.pageText(), QString("Subject: Greetings\r\n\r\nLine one\r\nLine two"));
    QCOMPARE(pane.findChild<QPlainTextEdit*>()->toPlainText(),
             QString("Subject: Greetings\n\nLine one\nLine two"));

    pane.showMessage("", std::string(30000, 'x'));
    QCOMPARE(pane.pageCount(), 2);
    QCOMPARE(pane.currentPage(), 1);
    QVERIFY(pane.pageText().endsWith(" ..........<MORE>>"));
    pane.showPage(2);
    QCOMPARE(pane.currentPage(), 2);
    QVERIFY(pane.pageText().startsWith("<CONTINUED>> \r\n"));
    pane.showPage(3);  // no such page
    QCOMPARE(pane.currentPage(), 2);

    pane.showMessage("", "\xe9t\xe9");  // Windows-1252 shown decoded
    QCOMPARE(pane.pageText(), QString::fromUtf8("été"));
    QCOMPARE(pane.pageCount(), 1);
  }

  void hitsAcrossPages() {
    TextPane pane;
    std::string text = "Ana\r\nthe ana\r\n" + std::string(30000, '-') + " banana ana";
    pane.showMessage("About ana", text);
    pane.markHits({"ana", false, true, {}});
    QCOMPARE(pane.hitCount(), 4);  // subject, "Ana", "ana", the last word; not inside "banana"
    QCOMPARE(pane.currentPage(), 1);
    QCOMPARE(markedTexts(pane), (QStringList{"ana", "Ana", "ana"}));
    QVERIFY(pane.nextHit());
    QVERIFY(pane.nextHit());
    QCOMPARE(pane.currentPage(), 1);
    QVERIFY(pane.nextHit());
    QCOMPARE(pane.currentPage(), 2);
    QCOMPARE(markedTexts(pane), (QStringList{"ana"}));
    QVERIFY(!pane.nextHit());
    QVERIFY(pane.previousHit());
    QCOMPARE(pane.currentPage(), 1);

    pane.clearHits();
    QCOMPARE(pane.hitCount(), 0);
    QVERIFY(markedTexts(pane).isEmpty());
    QVERIFY(!pane.nextHit() && !pane.previousHit());

    pane.markHits({"ana", false, false, {}});
    QCOMPARE(pane.hitCount(), 5);  // "banana" holds one more
    pane.showMessage("x", "y");
    QCOMPARE(pane.hitCount(), 0);
  }

  void buttonsHaveTheirTooltips() {
    TextPane pane;
    QStringList tips;
    for (QToolButton* b : pane.findChildren<QToolButton*>()) tips << b->toolTip();
    QVERIFY(tips.contains("Locate next search hit instance"));
    QVERIFY(tips.contains("Locate previous search hit instance"));
  }
};

QTEST_MAIN(TestTextPane)
#include "test_app_text_pane.moc"
