#pragma once
// The word-index administration windows of the indexing menu:
//   IndexingWindow   thread "AutoIndex": recommendation, partial or full run
//                    with progress and a safe stop, recount; unattended when
//                    a scheduled task starts it
//   WordListWindow   thread "WordList": the indexed words in two orders,
//                    marking words for removal
//   IgnoreListWindow thread "StopList": the words that are never indexed
//   IndexSetupWizard thread "SearchWz": options and rules for forming words
// The logic lives in wordindex (index_job.h, index_admin.h, admin_store.h);
// these windows add the controls.

#include <QDialog>
#include <optional>
#include <memory>

#include "app/session.h"
#include "app/thread_window.h"
#include "wordindex/admin_store.h"
#include "wordindex/database_index.h"
#include "wordindex/index_admin.h"
#include "wordindex/index_job.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class QTimer;
class QTreeWidget;

namespace vn::app {

class MainWindow;

/// Request code of the indexing window when a scheduled task starts it.
inline constexpr int kUnattendedIndexing = 2;

class IndexingWindow : public ThreadWindow {
  Q_OBJECT
 public:
  /// `request` 1: started by the user; kUnattendedIndexing: by a task (the
  /// recommendation is taken and the window closes by itself).
  IndexingWindow(Session& session, WindowRegistry* registry, int request, QWidget* parent = nullptr);
  ~IndexingWindow() override;

  bool ready() const { return ready_; }
  void startPartial();
  void startFull();
  void recount();
  /// "Stop": ends the run safely after the current step.
  void stop();
  bool running() const { return job_ && job_->running(); }

  const wordindex::IndexingJob& job() const { return *job_; }
  QLabel* adviceLabel() const { return advice_; }
  QPushButton* partialButton() const { return partial_; }
  QPushButton* fullButton() const { return full_; }
  QPushButton* stopButton() const { return stop_; }
  QProgressBar* progressBar() const { return progress_; }
  QLabel* timeLeftLabel() const { return timeLeft_; }

 signals:
  /// The run ended (finished, stopped or failed).
  void runEnded(int result);

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void start(wordindex::IndexingJob::Choice choice);
  void tick();
  void showAdvice();
  void updateControls();

  Session& session_;
  std::unique_ptr<wordindex::IndexingJob> job_;
  bool ready_ = false;
  bool unattended_ = false;
  bool closeWhenDone_ = false;
  QTimer* timer_ = nullptr;
  QLabel* advice_ = nullptr;
  QLabel* phase_ = nullptr;
  QLabel* timeLeft_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* partial_ = nullptr;
  QPushButton* full_ = nullptr;
  QPushButton* recount_ = nullptr;
  QPushButton* stop_ = nullptr;
  QPushButton* close_ = nullptr;
};

class WordListWindow : public ThreadWindow {
  Q_OBJECT
 public:
  WordListWindow(Session& session, WindowRegistry* registry, QWidget* parent = nullptr);
  ~WordListWindow() override;

  bool ready() const { return ready_; }
  void setOrder(wordindex::WordOrder order);
  /// "Mark highlighted word for deletion".
  void toggleMark();
  const wordindex::WordListMarks& marks() const { return marks_; }
  QTreeWidget* list() const { return list_; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void fill();

  Session& session_;
  std::unique_ptr<wordindex::DatabaseIndex> index_;
  wordindex::WordListMarks marks_;
  wordindex::WordOrder order_ = wordindex::WordOrder::Alphabetical;
  bool ready_ = false;
  bool saved_ = false;
  QTreeWidget* list_ = nullptr;
  QRadioButton* alphabetical_ = nullptr;
  QRadioButton* byCount_ = nullptr;
};

/// The form for one non index word: adding, updating or confirming a
/// deletion.
class IgnoreWordForm : public QDialog {
  Q_OBJECT
 public:
  enum class Mode { Add, Update, Delete };
  IgnoreWordForm(Mode mode, const QString& word, QWidget* parent = nullptr);
  QString word() const;
  QLineEdit* field() const { return field_; }
  QPushButton* acceptButton() const { return accept_; }

 private:
  QLineEdit* field_;
  QPushButton* accept_;
};

class IgnoreListWindow : public ThreadWindow {
  Q_OBJECT
 public:
  IgnoreListWindow(Session& session, WindowRegistry* registry, QWidget* parent = nullptr);
  ~IgnoreListWindow() override;

  /// The three buttons without their form (the form's word given).
  bool addWord(const QString& word);
  bool updateHighlighted(const QString& word);
  bool deleteHighlighted();
  QListWidget* list() const { return list_; }

 private:
  void fill(const QString& select = {});
  /// Opens the form; empty when it was cancelled.
  std::optional<QString> askWord(IgnoreWordForm::Mode mode, const QString& word);

  Session& session_;
  std::unique_ptr<wordindex::StoreIgnoreList> file_;
  QListWidget* list_ = nullptr;
};

class IndexSetupWizard : public ThreadWindow {
  Q_OBJECT
 public:
  IndexSetupWizard(Session& session, WindowRegistry* registry, QWidget* parent = nullptr);
  ~IndexSetupWizard() override;

  bool ready() const { return ready_; }
  /// Page 0 to 5 (databases, numbers, footers, common words, search pause,
  /// rules).
  void showPage(int page);
  int currentPage() const;
  static constexpr int kPages = 6;

  // Pages and controls, for the frame and the tests.
  QListWidget* databaseList() const { return databases_; }
  QCheckBox* numbersBox() const { return numbers_; }
  QCheckBox* forumFootersBox() const { return forumFooters_; }
  QCheckBox* newsFootersBox() const { return newsFooters_; }
  QCheckBox* forumCommonBox() const { return forumCommon_; }
  QCheckBox* newsCommonBox() const { return newsCommon_; }
  QCheckBox* mailCommonBox() const { return mailCommon_; }
  QLineEdit* pauseEdit() const { return pause_; }
  QTableWidget* rulesTable() const { return rules_; }
  QComboBox* setChoice() const { return sets_; }

  /// Corrects the search pause as typed (below 1,000: 1,000).
  void correctPause();
  /// A click on a rules cell (column 2 Start, 3 Inside, 4 End).
  void toggleRule(int character, int column);
  /// Loads the named set into the table ("Current Selection": the stored
  /// tables).
  void chooseSet(const QString& name);
  /// Stores the table as the named set.
  bool saveSet(const QString& name);
  /// Saves the table as the current word definition (with its questions).
  bool saveAsCurrent();
  /// "Save all the options on ALL the pages and exit.".
  bool saveOptions();
  const wordindex::CharRules& rules() const { return working_; }

 private:
  QWidget* page(const QString& title, const QString& text);
  void fillRules();
  void fillRuleRow(int c);

  Session& session_;
  bool ready_ = false;
  QStackedWidget* pages_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* next_ = nullptr;
  wordindex::WordIndexOptions options_;
  wordindex::CharTables tables_;
  wordindex::CharRules stored_{};
  wordindex::CharRules working_{};
  std::unique_ptr<wordindex::StoreCharSets> sets_file_;
  std::vector<store::DatabaseInfo> indexed_;
  QListWidget* databases_ = nullptr;
  QCheckBox* numbers_ = nullptr;
  QCheckBox* forumFooters_ = nullptr;
  QCheckBox* newsFooters_ = nullptr;
  QCheckBox* forumCommon_ = nullptr;
  QCheckBox* newsCommon_ = nullptr;
  QCheckBox* mailCommon_ = nullptr;
  QLineEdit* pause_ = nullptr;
  QTableWidget* rules_ = nullptr;
  QComboBox* sets_ = nullptr;
};

/// Makes the four windows startable from the frame.
void registerIndexWindows(MainWindow& frame, Session& session);

}  // namespace vn::app
