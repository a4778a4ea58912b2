#pragma once
// The find window of the browses (standard search): thread "FindText" for
// the message browse, "MailFind" for the mail browse, group "FindGroup".
// It searches the browse's current view for a text in the subjects and
// texts, one slice of records per 10-millisecond timer tick, and tells the
// browse about the start, each hit and the end through numbered events; the
// hit record and the search travel in the context store.

#include <QElapsedTimer>
#include <memory>

#include "app/session.h"
#include "app/thread_window.h"
#include "browse/find_run.h"
#include "browse/own_files.h"

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace vn::app {

class FindDialog : public ThreadWindow {
  Q_OBJECT
 public:
  /// `mail`: the dialog of the mail browse ("MailFind").
  FindDialog(Session& session, WindowRegistry* registry, bool mail, QWidget* parent = nullptr);
  ~FindDialog() override;

  /// Starts a search with the options shown (the "Find" button).
  void startSearch();
  /// Stops a running search; the browse is told (1303).
  void stopSearch();
  bool running() const;

  // Controls, for tests.
  QLineEdit* textEdit() const { return text_; }
  QRadioButton* oldestButton() const { return oldest_; }
  QRadioButton* newestButton() const { return newest_; }
  QCheckBox* matchCaseBox() const { return matchCase_; }
  QCheckBox* wordsOnlyBox() const { return wordsOnly_; }
  QCheckBox* findNextBox() const { return findNext_; }
  QRadioButton* subjectOnlyButton() const { return subjectOnly_; }
  QDateEdit* fromDate() const { return from_; }
  QDateEdit* toDate() const { return to_; }
  QProgressBar* progress() const { return progress_; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void tick();
  void finish(browse::FindState state);
  void postToBrowse(int number) const;
  browse::FindOptions options() const;
  /// Date of the oldest message (0: it has none), -1 when there is no message.
  int32_t oldestDate();

  Session& session_;
  bool mail_;
  browse::OwnFiles files_;
  std::unique_ptr<browse::FindRun> run_;
  QElapsedTimer elapsed_;
  QTimer* timer_;
  QLineEdit* text_;
  QRadioButton* oldest_;
  QRadioButton* newest_;
  QCheckBox* matchCase_;
  QCheckBox* wordsOnly_;
  QCheckBox* findNext_;
  QRadioButton* subjectOnly_;
  QRadioButton* subjectAndText_;
  QDateEdit* from_;
  QDateEdit* to_;
  QGroupBox* optionsBox_;
  QPushButton* findButton_;
  QProgressBar* progress_;
};

}  // namespace vn::app
