/*
 * Runs queued import jobs one at a time in a progress window belonging to the import group. A
 * zero-interval timer drives ImportProcess::step, and the process reports back through progress
 * and finished on this window, which is passed to it as its listener. After each job, a deferred
 * call drops the finished process, gives back the user's active database and starts the next
 * queued job. Stop and close both go through the process's stop, which may leave the import
 * running when the user chooses to go on.
 */
#include "app/import_processing_window.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/numbered_event.h"
#include "app/session.h"
#include "store/catalogue/catalogue.h"

namespace vn::app {

ImportProcessingWindow::ImportProcessingWindow(Session& session, WindowRegistry* registry, QObject* frame,
                                               QWidget* parent)
    : ThreadWindow(registry, kImportGroup, "ImportProcess", parent),
      session_(session),
      frame_(frame),
      state_(new QLabel(this)),
      file_(new QLabel(this)),
      target_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      imported_(new QLabel("0", this)),
      skipped_(new QLabel("0", this)),
      report_(new QLabel(this)),
      log_(new QPushButton("Log", this)),
      found_(new QLabel("0", this)),
      stop_(new QPushButton("Stop", this)),
      close_(new QPushButton("Close", this)) {
  setWindowTitle(" Import Processing ");
  QFont big = state_->font();
  big.setBold(true);
  state_->setFont(big);
  file_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* counters = new QFormLayout;
  counters->addRow("File:", file_);
  counters->addRow("Database:", target_);
  counters->addRow("Messages found:", found_);
  counters->addRow("Messages imported:", imported_);
  counters->addRow("Duplicates or unreadable, skipped:", skipped_);
  counters->addRow("Report:", report_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(log_);
  buttons->addStretch(1);
  buttons->addWidget(stop_);
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(state_);
  layout->addLayout(counters);
  layout->addWidget(bar_);
  layout->addStretch(1);
  layout->addLayout(buttons);
  // Close and Log stay disabled until finished has run for the current job.
  close_->setEnabled(false);
  log_->setEnabled(false);
  log_->setToolTip("Opens the log of the import: every file's counts and each malformed message");
  // Opens the log file for the archive's file directory in the desktop's default viewer.
  connect(log_, &QPushButton::clicked, this, [this] {
    QDesktopServices::openUrl(QUrl::fromLocalFile(
        QString::fromStdString(import::ImportReport::LogPath(session_.archive->fileDir))));
  });
  connect(stop_, &QPushButton::clicked, this, &ImportProcessingWindow::stop);
  connect(close_, &QPushButton::clicked, this, [this] { closeAsUser(this); });
  // A zero interval runs one import step on each pass of the event loop, so the window stays
  // responsive between steps.
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &ImportProcessingWindow::tick);
  resize(560, 280);
}

ImportProcessingWindow::~ImportProcessingWindow() {
  timer_.stop();
  // An import still running ends here; ImportProcess releases its files and
  // commits what is done when it goes.
  process_.reset();
}

void ImportProcessingWindow::enqueue(const import::ImportJob& job) {
  queue_.push_back(job);
  // A job added while another runs only waits in the queue; finished's deferred call starts it
  // later.
  if (!process_) startNext();
}

void ImportProcessingWindow::startNext() {
  if (queue_.empty()) return;
  // The job is copied before pop_front destroys the queued element.
  const import::ImportJob job = queue_.front();
  queue_.pop_front();
  setWindowTitle(fromRecordText(job.formatName) + " Import Processing");
  for (QLabel* l : {found_, imported_, skipped_}) l->setText("0");
  file_->clear();
  target_->clear();
  // A 0..0 range shows a busy bar until progress reports a known total.
  bar_->setRange(0, 0);
  stop_->setEnabled(true);
  close_->setEnabled(false);
  log_->setEnabled(false);
  report_->clear();
  // Remembers the active database, because filing can select other databases; keepActiveDatabase
  // restores it.
  activeBefore_ = session_.archive->forumNumber;
  process_ = std::make_unique<import::ImportProcess>(*session_.archive, job,
                                                     static_cast<import::ImportListener*>(this));
  timer_.start();
}

void ImportProcessingWindow::tick() {
  if (!process_) {
    timer_.stop();
    return;
  }
  // step returning false stops the timer. The process object is kept, because finished clears it
  // only when done.
  if (!process_->step()) timer_.stop();
}

void ImportProcessingWindow::stop() {
  if (!process_) return;
  // The import asks the user itself where stopping would leave wrong counts.
  timer_.stop();
  process_->stop();
  if (process_ && !process_->done()) timer_.start();
}

void ImportProcessingWindow::progress(const import::ImportProgress& p) {
  state_->setText(fromRecordText(p.line));
  file_->setText(QFileInfo(fromRecordText(p.file)).fileName());
  target_->setText(fromRecordText(p.target));
  showCounters(p.imported, p.skipped);
  if (p.total > 0) {
    bar_->setRange(0, 1000);
    // Scales to tenths of a percent: done 250 of total 1000 gives 250. The min clamps a done count
    // above total to a full bar.
    bar_->setValue(static_cast<int>(std::min<uint64_t>(1000, p.done * 1000 / p.total)));
  } else {
    bar_->setRange(0, 0);
  }
}

void ImportProcessingWindow::finished(const import::ImportResult& r) {
  last_ = r;
  // Counts every job that has finished since the window was created.
  ++finished_;
  state_->setText(fromRecordText(r.status));
  showCounters(r.imported, r.skipped);
  bar_->setRange(0, 1);
  bar_->setValue(1);
  stop_->setEnabled(false);
  close_->setEnabled(true);
  report_->setText(QString::fromStdString(r.report.summary()));
  // The Log button is enabled only if the log file could be written.
  log_->setEnabled(r.report.writeLog(import::ImportReport::LogPath(session_.archive->fileDir)));
  // The archive changed: the frame refreshes its title, menus and browse.
  postNumbered(frame_, ev::kCatalogueChanged);
  // The import wizard is told as well, but only when its window is open (a non-zero id).
  if (WindowRegistry::Id wizard = registry()->getId("ImportMeny"))
    registry()->post(wizard, ev::kCatalogueChanged);
  emit importFinished(r);
  // The process object goes once its step has returned.
  QTimer::singleShot(0, this, [this] {
    // A process that is not done is left in place, and the active database is then not restored.
    if (process_ && process_->done()) process_.reset();
    if (!process_) keepActiveDatabase();
    startNext();
  });
}

void ImportProcessingWindow::showCounters(uint64_t imported, uint64_t skipped) {
  // Every message found is either imported or skipped, so the three lines
  // always add up.
  found_->setText(QString::number(imported + skipped));
  imported_->setText(QString::number(imported));
  skipped_->setText(QString::number(skipped));
}

void ImportProcessingWindow::keepActiveDatabase() {
  // Filing selects each target database in turn; the user's active database
  // is given back. Where there was none, the last target stays active, and
  // the frame's title says which it is.
  store::Archive& a = *session_.archive;
  // Zero means no database was active before the job; an unchanged number needs no action.
  if (activeBefore_ == 0 || a.forumNumber == activeBefore_) return;
  // If the earlier database can no longer be selected, the archive is left with no current
  // database instead.
  if (!store::selectDatabase(a, activeBefore_)) clearCurrentDatabase(a);
  postNumbered(frame_, ev::kCatalogueChanged);
}

void ImportProcessingWindow::closeEvent(QCloseEvent* e) {
  // Closing during an import first tries to stop it. If the process is still not done afterwards,
  // the close is refused.
  if (process_ && !process_->done()) {
    stop();
    if (process_ && !process_->done()) {
      e->ignore();  // the user chose to go on
      return;
    }
  }
  // Queued jobs that have not started yet are dropped when the window closes.
  queue_.clear();
  ThreadWindow::closeEvent(e);
}

}  // namespace vn::app
