#pragma once
// The maintenance windows: purge and count of the active database (thread
// "PurgeMess"), the section-removal queue (thread "PurgeQueue") and the
// rebuild utility (thread "RebuildMeny"), all in group "ImportGroup". Each
// drives a core step machine (maint/maint_process.h, maint/rebuild.h) from a
// zero-interval timer, one step per tick, shows its figures and writes
// nothing itself.

#include <QTimer>
#include <deque>
#include <memory>

#include "app/thread_window.h"
#include "maint/maint_process.h"
#include "maint/rebuild.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace vn::app {

class MainWindow;
struct Session;

/// One purge or count, or a queue of section removals and counts: the
/// figures of the database at work, the pass, a progress bar and "End this
/// session". When the queue is empty the window says how long it took; a
/// queue window closes itself.
class MaintWindow : public ThreadWindow, private maint::MaintListener {
  Q_OBJECT
 public:
  MaintWindow(Session& session, WindowRegistry* registry, QObject* frame, const QString& threadName,
              bool closeWhenDone, QWidget* parent = nullptr);
  ~MaintWindow() override;

  /// Runs `job` now, or after the jobs before it.
  void enqueue(const maint::MaintJob& job);
  bool running() const { return process_ != nullptr; }
  const maint::MaintResult& lastResult() const { return last_; }

  QLabel* stateLine() const { return state_; }
  QLabel* figure(int row) const { return figures_[row]; }
  QLabel* figureCaption(int row) const { return captions_[row]; }
  QPushButton* endButton() const { return end_; }
  /// "Mark duplicate mails" in a Mail database, "Purge aged threads" with
  /// the age in weeks in the others: each runs as a further job.
  QPushButton* markButton() const { return mark_; }
  QSpinBox* weeks() const { return weeks_; }

 signals:
  void runFinished(const vn::maint::MaintResult& result);

 public slots:
  /// "End this session": ends the run after the current step.
  void endSession();

 private:
  void startNext();
  void tick();
  void progress(const maint::MaintProgress& p) override;
  void finished(const maint::MaintResult& r) override;

  Session& session_;
  QObject* frame_;
  bool closeWhenDone_;
  QLabel* state_;
  QLabel* captions_[3];
  QLabel* figures_[3];
  QLabel* space_;
  QProgressBar* bar_;
  QPushButton* end_;
  QPushButton* close_;
  QPushButton* mark_;
  QSpinBox* weeks_;
  QTimer timer_;
  std::deque<maint::MaintJob> queue_;
  std::unique_ptr<maint::MaintProcess> process_;
  maint::MaintJob job_;
  maint::MaintResult last_;
  bool deletedWholeDatabase_ = false;
  uint64_t marked_ = 0;
};

/// The rebuild utility: "Rebuild" (check and rebuild the database list,
/// attach unlisted folders, reset the identifiers) and "NextID" (the
/// identifier reset alone), with the log as it is written.
class RebuildWindow : public ThreadWindow, private maint::RebuildListener {
  Q_OBJECT
 public:
  RebuildWindow(Session& session, WindowRegistry* registry, QObject* frame, QWidget* parent = nullptr);
  ~RebuildWindow() override;

  QPushButton* rebuildButton() const { return rebuild_; }
  QPushButton* nextIdButton() const { return nextId_; }
  QPlainTextEdit* log() const { return log_; }
  QLabel* stateLine() const { return state_; }
  bool running() const { return run_ != nullptr; }

 signals:
  void runFinished(const vn::maint::RebuildResult& result);

 private:
  void start(bool identifiersOnly);
  void tick();
  void logLine(const std::string& line) override;
  void stepLine(const std::string& line) override;

  Session& session_;
  QObject* frame_;
  QLabel* state_;
  QPlainTextEdit* log_;
  QPushButton* rebuild_;
  QPushButton* nextId_;
  QPushButton* close_;
  QTimer timer_;
  std::unique_ptr<maint::Rebuild> run_;
};

/// Registers the three windows with the frame. Request 1 of "PurgeMess"
/// purges the active database, request 2 counts it.
void registerMaintWindows(MainWindow& frame);

/// Hands a section removal (task 2) or a count (task 5) to the queue window,
/// starting it when it is not open.
bool enqueueSectionTask(MainWindow& frame, uint32_t databaseId, int task, uint32_t sectionId);

}  // namespace vn::app
