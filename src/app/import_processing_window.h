#pragma once
// The import processing window (thread "ImportProcess", group
// "ImportGroup"): drives one import (import/import_process.h) with a
// zero-interval timer, one step per tick, so the window stays live and the
// Stop button is honoured between steps. It shows the state line, the file
// and database at work, a progress bar and the counters. Jobs handed to it
// while an import runs are run after it, in order. The questions (free
// space, stopping) and the completion message come from the import itself
// through the user channel.

#include <QTimer>
#include <deque>
#include <memory>

#include "app/thread_window.h"
#include "import/import_process.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vn::app {

struct Session;

class ImportProcessingWindow : public ThreadWindow, private import::ImportListener {
  Q_OBJECT
 public:
  /// `frame` is told when an import has changed the archive (refresh).
  ImportProcessingWindow(Session& session, WindowRegistry* registry, QObject* frame,
                         QWidget* parent = nullptr);
  ~ImportProcessingWindow() override;

  /// Runs `job` now, or after the imports before it.
  void enqueue(const import::ImportJob& job);
  bool running() const { return process_ != nullptr; }
  /// The result of the import that ended last.
  const import::ImportResult& lastResult() const { return last_; }
  int finishedImports() const { return finished_; }

  QLabel* stateLine() const { return state_; }
  QLabel* foundCount() const { return found_; }
  QLabel* importedCount() const { return imported_; }
  QLabel* skippedCount() const { return skipped_; }
  QPushButton* stopButton() const { return stop_; }
  QLabel* reportLine() const { return report_; }
  QPushButton* logButton() const { return log_; }

 signals:
  void importFinished(const vn::import::ImportResult& result);

 public slots:
  /// The Stop button: asks the import to stop (it may ask the user first).
  void stop();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void keepActiveDatabase();
  /// The counter lines, from the figures of a progress report or a result.
  void showCounters(uint64_t imported, uint64_t skipped);
  void startNext();
  void tick();
  void progress(const import::ImportProgress& p) override;
  void finished(const import::ImportResult& r) override;

  Session& session_;
  QObject* frame_;
  std::deque<import::ImportJob> queue_;
  std::unique_ptr<import::ImportProcess> process_;
  import::ImportResult last_;
  int finished_ = 0;
  uint32_t activeBefore_ = 0;  // the active database when the import started
  QTimer timer_;
  QLabel* state_;
  QLabel* file_;
  QLabel* target_;
  QProgressBar* bar_;
  QLabel* imported_;
  QLabel* skipped_;
  QLabel* report_;
  QPushButton* log_;
  QLabel* found_;
  QPushButton* stop_;
  QPushButton* close_;
};

}  // namespace vn::app
