// Smoke test of the main frame on the offscreen platform.

#include <QMdiArea>
#include <QtTest>

#include "app/main_window.h"

class TestMainWindow : public QObject {
  Q_OBJECT
 private slots:
  void opensAndCloses() {
    vn::app::MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QString("Varnolt - [No Active Database]"));
    QVERIFY(w.desk() != nullptr);
    QVERIFY(w.close());
    QVERIFY(!w.isVisible());
  }
};

QTEST_MAIN(TestMainWindow)
#include "test_app_main_window.moc"
