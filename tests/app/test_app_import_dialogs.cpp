// The windows around an import that do not need the archive: the directory
// dialogs of the import wizard and the path dialog of the start-up.

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QtTest>

#include "app/directory_dialog.h"
#include "app/new_path_dialog.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"

using namespace vn::app;

// Each slot builds its own dialog over a fresh temporary directory, so no test sees another's
// files or widgets.
class TestImportDialogs : public QObject {
  Q_OBJECT
 private slots:
  void extensionsAreRequired() {
    vn::test::TempDir dir;
    vn::test::RecordingChannel channel;
    // Tree selection with an empty mask string: the first save must warn through the channel and
    // leave the dialog open, and the second save accepts only because a mask was typed into the
    // masks field in between.
    DirectoryDialog d(SelectionMethod::Tree, "Eudora", QString::fromStdString(dir.path()), "", {}, &channel);
    QVERIFY(d.windowTitle() == "Directory Tree Selection Dialog - Eudora");
    d.show();
    d.save();
    QVERIFY(channel.saw("Warning!", "No file extension(s) specified"));
    QVERIFY(d.isVisible());
    d.masksEdit()->setText("*.MBX");
    d.save();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // An accepted dialog hands back the directory it was built with and the masks exactly as
    // typed.
    QCOMPARE(d.directory(), QString::fromStdString(dir.path()));
    QCOMPARE(d.masks(), QString("*.MBX"));
  }

  void onlyMatchingFilesAreListedAndOneMustBeChosen() {
    vn::test::TempDir dir;
    // Four files are written so the mask can be checked against a mixed-case extension, a
    // lower-case one, another extension and no extension.
    for (const char* name : {"IN.MBX", "out.mbx", "notes.txt", "README"})
      vn::test::writeFile(dir / name, "x");
    vn::test::RecordingChannel channel;
    DirectoryDialog d(SelectionMethod::Files, "Eudora", QString::fromStdString(dir.path()), "*.MBX", {},
                      &channel);
    QCOMPARE(d.windowTitle(), QString("File Selection Dialog - Eudora"));
    d.show();
    auto* list = d.findChild<QListView*>();
    // The list fills after show, so the row count is polled; "*.MBX" matching both IN.MBX and
    // out.mbx shows the mask ignores case.
    QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), 2);
    d.save();
    QVERIFY(channel.saw("Warning!", "No file(s) selected"));
    QVERIFY(d.isVisible());
    // Names are selected by file name in any order; both chosen names count, and save now accepts.
    d.selectFiles({"out.mbx", "IN.MBX"});
    QCOMPARE(d.files().size(), 2);
    d.save();
    QCOMPARE(d.result(), int(QDialog::Accepted));

    // Changing the mask refilters the same view: "*." keeps only names without an extension, which
    // leaves README alone.
    d.masksEdit()->setText("*.");
    QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), 1);
    QCOMPARE(list->model()->index(0, 0, list->rootIndex()).data().toString(), QString("README"));
  }

  void newPathNeedsAnAbsolutePath() {
    NewPathDialog d(NewPathDialog::DatabaseRoot, "");
    QCOMPARE(d.windowTitle(), QString(" Top directory for database files "));
    // Save stays disabled while the path is empty or relative and is enabled only by an absolute
    // path.
    QVERIFY(!d.saveButton()->isEnabled());
    d.pathEdit()->setText("relative/dir");
    QVERIFY(!d.saveButton()->isEnabled());
    d.pathEdit()->setText("/srv/archive/");
    QVERIFY(d.saveButton()->isEnabled());
    // The trailing slash typed above is dropped from the returned path.
    QCOMPARE(d.path(), QString("/srv/archive"));
    d.exitButton()->click();
    QCOMPARE(d.result(), int(QDialog::Rejected));

    // A dialog opened with a non-empty absolute path enables Save at once, without any typing.
    NewPathDialog w(NewPathDialog::WordIndexRoot, "/srv/index");
    QCOMPARE(w.windowTitle(), QString(" Top directory for WordSearch index files"));
    QVERIFY(w.saveButton()->isEnabled());
  }
};

QTEST_MAIN(TestImportDialogs)
#include "test_app_import_dialogs.moc"
