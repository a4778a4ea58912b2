/*
 * Runs maintenance jobs from two windows. MaintWindow keeps a deque of maint::MaintJob and builds
 * one maint::MaintProcess at a time in startNext. A zero-interval timer calls step() once per
 * tick, and the process reports back through the progress and finished listener overrides, which
 * fill three figure rows, the disk-space line and the bar. After each job the process is released
 * on the next event-loop turn and the frame hears that the catalogue changed; then the next queued
 * job starts, or the window re-enables its controls and either closes (queue window) or reports
 * the outcome. RebuildWindow drives one maint::Rebuild the same way with a log, and the two free
 * functions create the windows by thread name and feed them jobs.
 */
#include "app/maint_windows.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/main_window.h"
#include "app/numbered_event.h"
#include "app/session.h"
#include "store/catalogue/catalogue.h"

namespace vn::app {

namespace {

// Locale digit grouping, so 1234567 reads "1,234,567" in an English locale.
QString number(uint64_t n) { return QLocale().toString(qulonglong(n)); }

// Decimal megabytes with one fraction digit: 2,500,000 bytes gives "2.5 MB".
QString megabytes(uint64_t bytes) { return QLocale().toString(double(bytes) / 1e6, 'f', 1) + " MB"; }

}  // namespace

// --- MaintWindow -------------------------------------------------------------------------

MaintWindow::MaintWindow(Session& session, WindowRegistry* registry, QObject* frame, const QString& threadName,
                         bool closeWhenDone, QWidget* parent)
    : ThreadWindow(registry, kImportGroup, threadName, parent),
      session_(session),
      frame_(frame),
      closeWhenDone_(closeWhenDone),
      state_(new QLabel(this)),
      space_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      end_(new QPushButton("End this session", this)),
      close_(new QPushButton("Close", this)),
      mark_(new QPushButton(this)),
      weeks_(new QSpinBox(this)) {
  QFont bold = state_->font();
  bold.setBold(true);
  state_->setFont(bold);
  auto* figures = new QFormLayout;
  // Captions start empty because startNext sets them per job: counts and purges show different
  // figures in the same three rows.
  for (int i = 0; i < 3; ++i) {
    captions_[i] = new QLabel(this);
    figures_[i] = new QLabel("0", this);
    figures_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figures->addRow(captions_[i], figures_[i]);
  }
  figures->addRow("Disk space:", space_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(mark_);
  buttons->addWidget(weeks_);
  buttons->addStretch(1);
  buttons->addWidget(end_);
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(state_);
  layout->addLayout(figures);
  layout->addWidget(bar_);
  layout->addStretch(1);
  layout->addLayout(buttons);
  // Close stays disabled while a run is active; the deferred part of finished enables it once the
  // queue is empty.
  close_->setEnabled(false);
  // Age in weeks from 1 to 5200, 52 by default; it is read only when the mark button is clicked.
  weeks_->setRange(1, 5200);
  weeks_->setValue(52);
  weeks_->setSuffix(" weeks");
  weeks_->setToolTip("Threads with no message newer than this are marked for deletion and purged");
  // Both controls stay off until a job finishes, so a further job cannot be added while one runs.
  mark_->setEnabled(false);
  weeks_->setEnabled(false);
  // The mark job is a copy of the last job, so it keeps that job's database and section and
  // changes only the request and the age. Disabling the controls before enqueueing stops a second
  // click from queuing the same job again.
  connect(mark_, &QPushButton::clicked, this, [this] {
    maint::MaintJob job = job_;
    store::DatabaseInfo db;
    store::findDatabase(*session_.archive, job_.databaseId, &db);
    // A Mail database gets duplicate marking; every other type ages threads by the spin-box value.
    job.request = db.type == DatabaseKind::Mail ? maint::MaintRequest::MarkDuplicates : maint::MaintRequest::AgeThreads;
    job.weeks = weeks_->value();
    mark_->setEnabled(false);
    weeks_->setEnabled(false);
    enqueue(job);
  });
  end_->setToolTip("Ends the run after the current step; what is done is kept");
  connect(end_, &QPushButton::clicked, this, &MaintWindow::endSession);
  connect(close_, &QPushButton::clicked, this, [this] { closeAsUser(this); });
  // With interval 0 the timer fires whenever the event loop is idle, so each step runs between
  // user events and the window stays responsive.
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &MaintWindow::tick);
  resize(520, 260);
}

MaintWindow::~MaintWindow() {
  // The timer stops first so no tick can reach the process while it is being destroyed.
  timer_.stop();
  process_.reset();  // commits what is done and releases the files
}

void MaintWindow::enqueue(const maint::MaintJob& job) {
  queue_.push_back(job);
  // A job starts at once only when nothing runs; otherwise it waits until the deferred callback in
  // finished calls startNext.
  if (!process_) startNext();
}

void MaintWindow::startNext() {
  // An empty queue leaves the window as it is, controls included.
  if (queue_.empty()) return;
  job_ = queue_.front();
  queue_.pop_front();
  store::DatabaseInfo db;
  store::findDatabase(*session_.archive, job_.databaseId, &db);
  const bool count = job_.request == maint::MaintRequest::Count;
  setWindowTitle(QString::fromStdString(maint::maintWindowTitle(job_.request, db.description)));
  if (count) {
    captions_[0]->setText("Number of messages in database");
    captions_[1]->setText("Number of threads in database");
    captions_[2]->setText(QString::fromStdString(maint::personCountCaption(StoredKind(db.type))));
  } else {
    captions_[0]->setText("Messages before purging");
    captions_[1]->setText("Deleted during this session");
    captions_[2]->setText("Messages after purging");
  }
  for (QLabel* l : figures_) l->setText("0");
  space_->clear();
  // A 0..0 range makes the bar a busy indicator until progress reports a total.
  bar_->setRange(0, 0);
  end_->setEnabled(true);
  close_->setEnabled(false);
  mark_->setEnabled(false);
  weeks_->setEnabled(false);
  mark_->setText(db.type == DatabaseKind::Mail ? "Mark duplicate mails" : "Purge aged threads");
  // Queue windows hide the mark controls, and the weeks box appears only for non-Mail databases.
  mark_->setVisible(!closeWhenDone_);
  weeks_->setVisible(!closeWhenDone_ && db.type != DatabaseKind::Mail);
  // Saved for finished: only a non-count job on a database whose own status is kDelete can lead to
  // the whole-database deletion event.
  deletedWholeDatabase_ = !count && db.status == store::mark::kDelete;
  // The process reports through this window's MaintListener overrides, which are called from
  // inside step.
  process_ = std::make_unique<maint::MaintProcess>(*session_.archive, job_, static_cast<maint::MaintListener*>(this));
  timer_.start();
}

void MaintWindow::tick() {
  if (!process_) {
    timer_.stop();
    return;
  }
  // Once step returns false no further ticks reach the process; the object itself is released
  // later by finished.
  if (!process_->step()) timer_.stop();
}

void MaintWindow::endSession() {
  // The queue is cleared first so the finishing job starts nothing further; stop ends the run
  // after the current step.
  queue_.clear();
  if (process_) process_->stop();
}

void MaintWindow::progress(const maint::MaintProgress& p) {
  state_->setText(fromRecordText(p.line));
  if (job_.request == maint::MaintRequest::Count) {
    figures_[0]->setText(number(p.messagesAfter));
    figures_[1]->setText(number(p.threads));
    figures_[2]->setText(number(p.persons));
  } else {
    figures_[0]->setText(number(p.messagesBefore));
    figures_[1]->setText(number(p.deleted));
    figures_[2]->setText(number(p.messagesAfter));
  }
  // The space line appears once the state is GiveSpaceBack or a size after the run is known, and
  // gains its "after" part only when bytesAfter is non-zero.
  if (p.state == maint::MaintState::GiveSpaceBack || p.bytesAfter)
    space_->setText(megabytes(p.bytesBefore) + " before" + (p.bytesAfter ? ", " + megabytes(p.bytesAfter) + " after" : QString()));
  if (p.total > 0) {
    bar_->setRange(0, 1000);
    // Per-mille progress: 250 done of 1000 gives 250, a quarter of the bar; if done exceeds total,
    // the value is capped at 1000.
    bar_->setValue(int(std::min<uint64_t>(1000, p.done * 1000 / p.total)));
  } else {
    bar_->setRange(0, 0);
  }
}

void MaintWindow::finished(const maint::MaintResult& r) {
  last_ = r;
  // A 1-of-1 range fills the bar whatever the last progress said.
  bar_->setRange(0, 1);
  bar_->setValue(1);
  // The last figures and the marked count are taken now, while the process still exists.
  if (process_) {
    progress(process_->progress());
    marked_ = process_->progress().marked;
  }
  // A completed run shows its status, a cancelled one a fixed text, and anything else the error.
  state_->setText(r.outcome == maint::MaintOutcome::Completed ? fromRecordText(r.status)
                  : r.outcome == maint::MaintOutcome::Cancelled ? "Ended; what was done is kept"
                                                                : fromRecordText(r.error));
  emit runFinished(r);
  // The process is in its last call; it goes on the next turn of the loop.
  QTimer::singleShot(0, this, [this] {
    process_.reset();
    // Sent after every job, even when more jobs are queued.
    if (frame_) postNumbered(frame_, ev::kCatalogueChanged);
    if (!queue_.empty()) {
      startNext();
      return;
    }
    end_->setEnabled(false);
    close_->setEnabled(true);
    mark_->setEnabled(true);
    weeks_->setEnabled(true);
    // A queue window closes without showing any message.
    if (closeWhenDone_) {
      closeAsUser(this);
      return;
    }
    // Only a completed run in a window with a frame is reported.
    if (last_.outcome != maint::MaintOutcome::Completed || !frame_) return;
    const QString title = job_.request == maint::MaintRequest::Count ? " Count Messages " : " Obsolete Message Purging ";
    // For duplicate marking the count comes first; for example, 12 gives "12 duplicate mails are
    // marked for deletion." followed by the status.
    const std::string text = job_.request == maint::MaintRequest::MarkDuplicates
                                 ? std::to_string(marked_) + " duplicate mails are marked for deletion.\r\n" + last_.status
                                 : last_.status;
    // The whole-database event also requires the third figure, messages after purging, to read
    // exactly "0".
    session_.archive->channel().message(title.toStdString(), text);
    // A database marked for deletion as a whole goes with its folder; else
    // its browse opens again.
    if (deletedWholeDatabase_ && last_.outcome == maint::MaintOutcome::Completed && figures_[2]->text() == "0")
      postNumbered(frame_, ev::kDatabaseDeleted);
    else
      postNumbered(frame_, ev::kDeferredCommand, 20);
  });
}

// --- RebuildWindow ------------------------------------------------------------------------

RebuildWindow::RebuildWindow(Session& session, WindowRegistry* registry, QObject* frame, QWidget* parent)
    : ThreadWindow(registry, kImportGroup, "RebuildMeny", parent),
      session_(session),
      frame_(frame),
      state_(new QLabel(this)),
      log_(new QPlainTextEdit(this)),
      rebuild_(new QPushButton("Rebuild", this)),
      nextId_(new QPushButton("NextID", this)),
      close_(new QPushButton("Close", this)) {
  setWindowTitle(" Rebuild Utility ");
  log_->setReadOnly(true);
  log_->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont mono("Monospace");
  mono.setStyleHint(QFont::TypeWriter);
  log_->setFont(mono);
  rebuild_->setToolTip("Check the database folders against the database list, attach unlisted folders and "
                       "reset the next identifier");
  nextId_->setToolTip("Only set the next identifier above every identifier in use");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(rebuild_);
  buttons->addWidget(nextId_);
  buttons->addStretch(1);
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(state_);
  layout->addWidget(log_, 1);
  layout->addLayout(buttons);
  // "Rebuild" runs the full check, while "NextID" passes true to reset identifiers only.
  connect(rebuild_, &QPushButton::clicked, this, [this] { start(false); });
  connect(nextId_, &QPushButton::clicked, this, [this] { start(true); });
  connect(close_, &QPushButton::clicked, this, [this] { closeAsUser(this); });
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &RebuildWindow::tick);
  resize(640, 420);
}

RebuildWindow::~RebuildWindow() {
  timer_.stop();
  run_.reset();
}

void RebuildWindow::start(bool identifiersOnly) {
  // One run at a time; the buttons are disabled during a run anyway.
  if (run_) return;
  log_->clear();
  // Close is disabled as well, so the window cannot be closed with its button during a run.
  for (QPushButton* b : {rebuild_, nextId_, close_}) b->setEnabled(false);
  run_ = std::make_unique<maint::Rebuild>(*session_.archive, identifiersOnly,
                                          static_cast<maint::RebuildListener*>(this));
  timer_.start();
}

void RebuildWindow::tick() {
  if (!run_) return timer_.stop();
  // True means more work is left; the timer keeps ticking.
  if (run_->step()) return;
  timer_.stop();
  // The result is copied before run_ is reset, since it comes from the run object.
  const maint::RebuildResult r = run_->result();
  run_.reset();
  for (QPushButton* b : {rebuild_, nextId_, close_}) b->setEnabled(true);
  // Only a failure replaces the state line; otherwise the last stepLine text stays.
  if (r.outcome == maint::RebuildOutcome::Failed) state_->setText(fromRecordText(r.error));
  emit runFinished(r);
  if (frame_) postNumbered(frame_, ev::kCatalogueChanged);
}

// Log lines accumulate, while step lines replace the state line.
void RebuildWindow::logLine(const std::string& line) { log_->appendPlainText(fromRecordText(line)); }

void RebuildWindow::stepLine(const std::string& line) { state_->setText(fromRecordText(line)); }

// --- registration -----------------------------------------------------------------------

void registerMaintWindows(MainWindow& frame) {
  Session& s = *frame.session();
  frame.registerWindow("PurgeMess", [&frame, &s](int request) -> QWidget* {
    // With no active database (number 0) no window is created.
    if (s.archive->forumNumber == 0) return nullptr;
    auto* w = new MaintWindow(s, frame.registry(), &frame, "PurgeMess", false);
    maint::MaintJob job;
    // Request 2 counts; any other request value purges.
    job.request = request == 2 ? maint::MaintRequest::Count : maint::MaintRequest::Purge;
    job.databaseId = s.archive->forumNumber;
    w->enqueue(job);
    return w;
  });
  // The queue window starts empty and closes itself when its queue runs out.
  frame.registerWindow("PurgeQueue", [&frame, &s](int) {
    return new MaintWindow(s, frame.registry(), &frame, "PurgeQueue", true);
  });
  frame.registerWindow("RebuildMeny", [&frame, &s](int) { return new RebuildWindow(s, frame.registry(), &frame); });
}

bool enqueueSectionTask(MainWindow& frame, uint32_t databaseId, int task, uint32_t sectionId) {
  WindowRegistry* reg = frame.registry();
  // If the queue window is not registered it is started; false when it cannot be started or is not
  // a MaintWindow.
  if (!reg->getId("PurgeQueue") && !frame.startWindow("PurgeQueue")) return false;
  auto* w = qobject_cast<MaintWindow*>(reg->window(reg->getId("PurgeQueue")));
  if (!w) return false;
  maint::MaintJob job;
  // Task 2 removes a section; any other value counts.
  job.request = task == 2 ? maint::MaintRequest::RemoveSection : maint::MaintRequest::Count;
  job.databaseId = databaseId;
  job.sectionId = sectionId;
  w->enqueue(job);
  return true;
}

}  // namespace vn::app
