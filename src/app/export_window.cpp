/*
 * Builds the window for one of four modes, export, print, classify or status: scope buttons, the
 * mode's own options panel, a date range, a status line, a progress bar and the buttons. Only the
 * chosen mode's controls are created and the rest stay null, so request() and makeSink() test each
 * pointer before reading it. OK calls start(), which turns the controls into an ExportRequest,
 * checks and confirms it, then builds a store source, a sink and an ExportRun that a zero-interval
 * timer steps through tick(). When a step reports the end, end() keeps the result, releases the
 * run and everything it used, updates the status line, tells the browse and emits finished.
 */
#include "app/export_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "app/date_fields.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "app/numbered_event.h"
#include "app/record_text.h"
#include "base/date_serial.h"
#include "browse/status_marks.h"
#include "print/message_printer.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"

namespace vn::app {

using namespace exporting;

namespace {

// C strings become QString through Latin-1, std::string through fromStdString (UTF-8).
QString text(const char* s) { return QString::fromLatin1(s); }
QString text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

/// Shows the run's progress in the window.
class ExportWindow::Listener : public ExportListener {
 public:
  explicit Listener(QProgressBar* bar) : bar_(bar) {}
  // Maps the run's progress onto the bar's 0..1000 range, for example 3 of 7 done gives 3*1000/7 =
  // 428; done is clamped to total, so the bar never passes 1000.
  void progress(const ExportProgress& p) override {
    if (p.total > 0) {
      bar_->setRange(0, 1000);
      bar_->setValue(static_cast<int>(std::min<uint64_t>(p.done, p.total) * 1000 / p.total));
    } else {
      // A zero range makes the bar show busy; end() sets the 0..1000 range again.
      bar_->setRange(0, 0);  // busy: the size of the set is not known
    }
  }

 private:
  QProgressBar* bar_;
};

QString ExportWindow::threadNameOf(ExportMode mode) { return text(modeTexts(mode).thread); }

// kind_ is read once from the archive open at construction and picks the scope choices, formats,
// help topic and browse window for the window's lifetime.
ExportWindow::ExportWindow(Session& session, WindowRegistry* registry, ExportMode mode, MainWindow* frame,
                           TopicProvider topics, QWidget* parent)
    : ThreadWindow(registry, kFindGroup, threadNameOf(mode), parent),
      session_(session),
      mode_(mode),
      frame_(frame),
      topics_(std::move(topics)),
      kind_(currentKind(*session.archive)) {
  setWindowTitle(text(modeTexts(mode).title));
  auto* layout = new QVBoxLayout(this);

  // Must run before the scope group box is filled, since the box takes its radio buttons from
  // scope_.
  buildScope();
  auto* scopeBox = new QGroupBox(text(modeTexts(mode).scopeCaption), this);
  auto* scopeLayout = new QVBoxLayout(scopeBox);
  for (QAbstractButton* b : scope_->buttons()) scopeLayout->addWidget(b);

  QWidget* options = nullptr;
  // Each mode creates only its own controls; the others keep their null defaults.
  switch (mode) {
    case ExportMode::Export:
      options = buildExportOptions();
      break;
    case ExportMode::Print:
      options = buildPrintOptions();
      break;
    case ExportMode::Classify:
      options = buildClassifyOptions();
      break;
    case ExportMode::Status:
      options = buildStatusOptions();
      break;
  }
  auto* top = new QHBoxLayout;
  top->addWidget(scopeBox);
  top->addWidget(options, 1);
  layout->addLayout(top);

  // The date range, in every mode.
  dateRange_ = new QCheckBox(" Process messages in date range only", this);
  from_ = new QDateEdit(this);
  to_ = new QDateEdit(this);
  for (QDateEdit* d : {from_, to_}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(datePicture(session.dateFormat));
    // The date fields stay disabled until "Process messages in date range only" is checked,
    // through the toggled connections below.
    d->setEnabled(false);
  }
  // Default range: from 1 January of the current year to today.
  from_->setDate(QDate(QDate::currentDate().year(), 1, 1));
  to_->setDate(QDate::currentDate());
  connect(dateRange_, &QCheckBox::toggled, from_, &QWidget::setEnabled);
  connect(dateRange_, &QCheckBox::toggled, to_, &QWidget::setEnabled);
  auto* dates = new QHBoxLayout;
  dates->addWidget(dateRange_);
  dates->addWidget(new QLabel("From", this));
  dates->addWidget(from_);
  dates->addWidget(new QLabel("To", this));
  dates->addWidget(to_);
  dates->addStretch();
  layout->addLayout(dates);

  statusLine_ = new QLabel(this);
  progress_ = new QProgressBar(this);
  // The same 0..1000 range the Listener uses, so its values fit without scaling.
  progress_->setRange(0, 1000);
  progress_->setValue(0);
  layout->addWidget(statusLine_);
  layout->addWidget(progress_);

  okButton_ = new QPushButton("&OK", this);
  okButton_->setDefault(true);
  abortButton_ = new QPushButton("&Abort", this);
  // Abort is only enabled while a run exists; start() and end() switch OK and Abort.
  abortButton_->setEnabled(false);
  closeButton_ = new QPushButton("&Close", this);
  auto* help = new QPushButton("&Help", this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {okButton_, abortButton_, closeButton_, help}) buttons->addWidget(b);
  layout->addLayout(buttons);
  connect(okButton_, &QPushButton::clicked, this, &ExportWindow::start);
  connect(abortButton_, &QPushButton::clicked, this, &ExportWindow::abort);
  connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
  connect(help, &QPushButton::clicked, this, [this] {
    // The help window is created on first use; help_ is a QPointer, so it becomes null if that
    // window is deleted and is created again here.
    if (!help_) help_ = new HelpWindow(this);
    help_->showTopic(text(helpTopicOf(mode_, kind_)));
  });

  timer_ = new QTimer(this);
  // A zero interval fires at every pass of the event loop, so the run advances one step at a time
  // while the window keeps handling input.
  timer_->setInterval(0);
  connect(timer_, &QTimer::timeout, this, &ExportWindow::tick);
}

ExportWindow::~ExportWindow() = default;

void ExportWindow::buildScope() {
  scope_ = new QButtonGroup(this);
  for (const ScopeChoice& c : scopeChoices(kind_)) {
    auto* b = new QRadioButton(text(c.text), this);
    // The button id is the ExportScope value, which request() turns back into a scope through
    // checkedId().
    scope_->addButton(b, static_cast<int>(c.scope));
  }
  // The whole database when exporting or printing, the highlighted message
  // for classifying and recoding.
  const ExportScope initial =
      mode_ == ExportMode::Export || mode_ == ExportMode::Print ? ExportScope::Database : ExportScope::Message;
  // Checked only if the kind's choices include that scope.
  if (QAbstractButton* b = scope_->button(static_cast<int>(initial))) b->setChecked(true);
}

QWidget* ExportWindow::buildExportOptions() {
  auto* box = new QGroupBox(" Export options", this);
  auto* form = new QFormLayout(box);
  newFile_ = new QRadioButton(" Copy messages to new file ", box);
  append_ = new QRadioButton(" Append messages to existing file ", box);
  newFile_->setChecked(true);
  // The group belongs to the box and makes the two file modes exclusive; request() reads only
  // append_.
  auto* modes = new QButtonGroup(box);
  modes->addButton(newFile_);
  modes->addButton(append_);
  form->addRow(newFile_);
  form->addRow(append_);

  format_ = new QComboBox(box);
  // The item data holds the ExportFormat as an int, read back by formatChanged() and request().
  for (ExportFormat f : formatsFor(kind_))
    format_->addItem(text(std::string(formatInfo(f).name)), static_cast<int>(f));
  form->addRow(" Output message format", format_);

  firstLabel_ = new QLabel(" Name of file in \\TEMP directory ", box);
  firstFile_ = new QLineEdit(box);
  secondLabel_ = new QLabel("Outbox:", box);
  secondFile_ = new QLineEdit(box);
  form->addRow(firstLabel_, firstFile_);
  form->addRow(secondLabel_, secondFile_);

  store::Archive& a = *session_.archive;
  ansi_ = new QCheckBox("Convert ANSI to ASCII", box);
  ansi_->setChecked(preferredTextOptions(a).ansiToAscii);
  form->addRow(ansi_);
  addTextOptions(form, box);

  // The format last used for this kind of database.
  const auto stored = formatOfNumber(kind_, store::generalSetting(a, formatSettingOf(kind_)));
  // The format stored for this kind is restored before the signal is connected, so formatChanged()
  // runs once, on the line below, and not twice.
  if (stored) format_->setCurrentIndex(format_->findData(static_cast<int>(*stored)));
  connect(format_, &QComboBox::currentIndexChanged, this, &ExportWindow::formatChanged);
  // Fills the file names and mailbox labels for the current format.
  formatChanged();
  return box;
}

void ExportWindow::addTextOptions(QFormLayout* form, QWidget* box) {
  const TextOptions preferred = preferredTextOptions(*session_.archive);
  hardCRs_ = new QCheckBox("Use hard CRs", box);
  hardCRs_->setChecked(preferred.hardCRs);
  wrap_ = new QSpinBox(box);
  // The wrap column is limited to 20..999; a preferred value outside that range is clamped by the
  // spin box.
  wrap_->setRange(20, 999);
  wrap_->setValue(preferred.wrapColumn);
  auto* wrapRow = new QHBoxLayout;
  wrapRow->addWidget(new QLabel("Text wrap ", box));
  wrapRow->addWidget(wrap_);
  wrapRow->addWidget(new QLabel("column", box));
  wrapRow->addStretch();
  form->addRow(hardCRs_);
  form->addRow(wrapRow);
  // With hard CRs on, the wrap column is not used and is disabled.
  connect(hardCRs_, &QCheckBox::toggled, wrap_, [this](bool on) { wrap_->setEnabled(!on); });
  // toggled fires only on a change, so the starting state is set by hand.
  wrap_->setEnabled(!hardCRs_->isChecked());
}

QWidget* ExportWindow::buildPrintOptions() {
  auto* box = new QGroupBox(" Print options", this);
  auto* form = new QFormLayout(box);
  // Print shares the text options with export but has no ANSI box, so request() gives ansiToAscii
  // false here.
  addTextOptions(form, box);
  pdf_ = new QCheckBox(" Print to PDF file", box);
  pdfFile_ = new QLineEdit("Messages.pdf", box);
  pdfFile_->setEnabled(false);
  // The PDF name can only be edited while "Print to PDF file" is checked.
  connect(pdf_, &QCheckBox::toggled, pdfFile_, &QWidget::setEnabled);
  form->addRow(pdf_);
  form->addRow(" Name of file in \\TEMP directory ", pdfFile_);
  return box;
}

QWidget* ExportWindow::buildClassifyOptions() {
  auto* box = new QGroupBox(" Classify options", this);
  auto* form = new QFormLayout(box);
  attachTopic_ = new QRadioButton(" Attach topic ", box);
  removeTopic_ = new QRadioButton(" Remove topic ", box);
  attachTopic_->setChecked(true);
  auto* group = new QButtonGroup(box);
  group->addButton(attachTopic_);
  group->addButton(removeTopic_);
  form->addRow(attachTopic_);
  form->addRow(removeTopic_);
  topic_ = new QComboBox(box);
  // A blank first entry with id 0, so the box starts with no topic chosen.
  topic_->addItem(QString(), 0u);
  // Without a topics function the list holds only the blank entry.
  if (topics_.topics)
    for (const TopicChoice& t : topics_.topics()) topic_->addItem(t.name, t.id);
  form->addRow(" Topic ", topic_);
  return box;
}

QWidget* ExportWindow::buildStatusOptions() {
  auto* box = new QGroupBox(" Status options", this);
  auto* v = new QVBoxLayout(box);
  status_ = new QButtonGroup(box);
  const std::pair<const char*, int> choices[] = {
      {" Normal status ", store::mark::kNormal}, {" Keep status ", store::mark::kKeep}, {" Delete status ", store::mark::kDelete}};
  for (const auto& [label, code] : choices) {
    auto* b = new QRadioButton(label, box);
    // The button id is the mark code, which request() reads back as the status through
    // checkedId().
    status_->addButton(b, code);
    v->addWidget(b);
  }
  // Keep is the preselected status.
  status_->button(store::mark::kKeep)->setChecked(true);
  v->addStretch();
  return box;
}

void ExportWindow::formatChanged() {
  const auto f = static_cast<ExportFormat>(format_->currentData().toInt());
  // Each format change rewrites both file fields with the defaults for the format, the kind and
  // the database description, replacing anything typed before.
  const DefaultNames names = defaultFileNames(f, kind_, session_.archive->description);
  // Formats with two mailboxes label the first field "Inbox:" and show the second ("Outbox:"); the
  // others hide it.
  const bool two = hasTwoMailboxes(f, kind_);
  firstLabel_->setText(two ? "Inbox:" : " Name of file in \\TEMP directory ");
  firstFile_->setText(text(names.first));
  secondFile_->setText(text(names.second));
  secondLabel_->setVisible(two);
  secondFile_->setVisible(two);
}

ExportRequest ExportWindow::request() const {
  ExportRequest r;
  r.mode = mode_;
  r.kind = kind_;
  // The scope is the id of the checked scope button.
  r.scope = static_cast<ExportScope>(scope_->checkedId());
  if (format_) r.format = static_cast<ExportFormat>(format_->currentData().toInt());
  if (firstFile_) r.firstFile = toRecordText(firstFile_->text().trimmed());
  // The second file is set only for two-mailbox formats; otherwise it stays empty, which
  // confirmReplace() and makeSink() take as no second file.
  if (secondFile_ && hasTwoMailboxes(r.format, kind_)) r.secondFile = toRecordText(secondFile_->text().trimmed());
  // In print mode firstFile_ is null, so with PDF chosen the PDF name takes the first-file slot.
  if (pdf_ && pdf_->isChecked()) r.firstFile = toRecordText(pdfFile_->text().trimmed());
  r.append = append_ && append_->isChecked();
  r.text.ansiToAscii = ansi_ && ansi_->isChecked();
  r.text.hardCRs = hardCRs_ && hardCRs_->isChecked();
  // Modes without text options send a wrap column of 0.
  r.text.wrapColumn = wrap_ ? wrap_->value() : 0;
  r.dateRange = dateRange_->isChecked();
  // The dates are filled only when the range is on.
  if (r.dateRange) {
    r.fromDate = toSerial(from_->date());
    r.toDate = toSerial(to_->date());
  }
  if (topic_) r.topicId = topic_->currentData().toUInt();
  // attachTopic is true unless the Remove button exists and is checked, so it is true in every
  // mode except classify-with-remove.
  r.attachTopic = !removeTopic_ || !removeTopic_->isChecked();
  if (status_) r.status = static_cast<uint8_t>(status_->checkedId());
  return r;
}

std::string ExportWindow::pathOf(const std::string& name) const {
  // Joins the archive's temp directory and the name with a slash; the name is used as given.
  return session_.archive->tempDir + "/" + name;
}

// Returns true when nothing existing would be overwritten or the user agrees to replace it.
bool ExportWindow::confirmReplace(const ExportRequest& r) {
  // Appending overwrites nothing, so nothing is asked.
  if (r.append) return true;
  std::vector<std::string> paths;
  if (mode_ == ExportMode::Export) {
    const ExportTarget t{pathOf(r.firstFile), r.secondFile.empty() ? "" : pathOf(r.secondFile), false};
    paths = {t.first};
    if (!t.second.empty()) paths.push_back(t.second);
    // A format may write companion files next to its targets; they are checked too.
    for (const std::string& c : companionFiles(r.format, t)) paths.push_back(c);
  } else if (mode_ == ExportMode::Print && pdf_ && pdf_->isChecked()) {
    paths = {pathOf(r.firstFile)};
  }
  // Asks once, about the first path that already exists; that answer decides for all the paths,
  // and No is the default. Print without PDF, classify and status leave the list empty and pass.
  for (const std::string& p : paths)
    if (files_.exists(p))
      return session_.archive->channel().ask("File exists", "The file " + p + " exists already.\r\nReplace it?",
                                              {Button::Yes, Button::No}, Button::No) == Button::Yes;
  return true;
}

bool ExportWindow::confirmDatabaseDeletion() {
  store::Archive& a = *session_.archive;
  if (a.channel().ask(" Database marked for deletion!",
                      "Do you really want to delete all messages in this database? If you do, the entire database "
                      "directory will be removed.",
                      {Button::Yes, Button::No}, Button::No) != Button::Yes)
    return false;
  // Marks the whole database (target Database, id 0) with the delete mark; the frame is told only
  // when setStatus succeeds and a frame exists.
  if (browse::setStatus(a, browse::StatusTarget::Database, 0, store::mark::kDelete) && frame_)
    postNumbered(frame_, ev::kDatabaseDeleted);
  // Returns true once the user has said yes, whatever setStatus returned; start() then closes the
  // window.
  return true;
}

std::unique_ptr<MessageWriter> ExportWindow::makeSink(const ExportRequest& r) {
  store::Archive& a = *session_.archive;
  switch (mode_) {
    case ExportMode::Export:
      // The writer gets full paths and the append flag; an empty second name stays empty instead
      // of becoming the temp directory.
      return makeWriter(r.format, kind_,
                        {pathOf(r.firstFile), r.secondFile.empty() ? "" : pathOf(r.secondFile), r.append}, r.text,
                        files_);
    case ExportMode::Print: {
      if (pdf_->isChecked()) {
        auto pdf = std::make_unique<QPdfWriter>(QString::fromStdString(pathOf(r.firstFile)));
        pdf->setPageSize(QPageSize(QPageSize::A4));
        // A4 pages with 15 mm margins on each side.
        pdf->setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        pdf->setTitle(fromRecordText(a.description));
        pdf->setCreator("Varnolt");
        device_ = std::move(pdf);
      } else {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The printer starts from the frame printer's page layout before the print dialog opens.
        if (frame_) printer->setPageLayout(frame_->printer()->pageLayout());
        QPrintDialog dialog(printer.get(), this);
        // Cancelling the print dialog gives no sink, and start() stops without a run.
        if (dialog.exec() != QDialog::Accepted) return nullptr;
        device_ = std::move(printer);
      }
      // The printer paints on device_, which the window owns; end() therefore releases the sink
      // before the device.
      return std::make_unique<print::MessagePrinter>(*device_, r.text, fromRecordText(a.description));
    }
    case ExportMode::Classify:
      // start() already refuses classify without an action provider; this guards makeSink() on its
      // own.
      if (!topics_.action) return nullptr;
      action_ = topics_.action(r.topicId, r.attachTopic);
      break;
    case ExportMode::Status:
      action_ = makeStatusAction(a, r.status);
      break;
  }
  if (!action_) return nullptr;
  // Classify and status both wrap their SetAction in an ActionSink, which gets a failure message
  // chosen by mode.
  return std::make_unique<ActionSink>(*action_, mode_ == ExportMode::Status
                                                    ? "The status of a message could not be set."
                                                    : "The topic could not be changed for a message.");
}

void ExportWindow::start() {
  // A second OK while a run exists is ignored.
  if (run_) return;
  store::Archive& a = *session_.archive;
  const ExportRequest r = request();
  // checkRequest is given the request, the archive's channel and two values read from the archive;
  // when it returns false nothing is started.
  if (!checkRequest(r, true, store::callNeo(a, 35), store::callNeo(a, 36), a.channel())) return;
  if (mode_ == ExportMode::Classify && !topics_.action) {
    a.channel().message("Selection error", "Topics cannot be attached to message sets in this version.");
    return;
  }
  // Deleting the status of the whole database is not a run: it is confirmed, the database is
  // marked, and the window closes.
  if (mode_ == ExportMode::Status && r.scope == ExportScope::Database && r.status == store::mark::kDelete) {
    if (confirmDatabaseDeletion()) close();
    return;
  }
  // The source and sink are only built once any overwrite has been confirmed.
  if (!confirmReplace(r)) return;

  ScopeContext ctx;
  // Scopes such as the highlighted message follow the browse through the stored message and mail
  // contexts.
  ctx.message = session_.contexts.loadMessage();
  ctx.mail = session_.contexts.loadMail();
  source_ = makeStoreSource(a, r.scope, ctx);
  sink_ = makeSink(r);
  // With no sink (print dialog cancelled, no action) run_ stays null, so OK still works and tick()
  // is never started.
  if (!sink_) return;
  listener_ = std::make_unique<Listener>(progress_);
  // The run works on the window's source, sink, channel and listener, so these must live until
  // run_ is reset.
  run_ = std::make_unique<ExportRun>(r, *source_, *sink_, &a.channel(), listener_.get());
  statusLine_->setText(text(progressText(r)));
  progress_->setValue(0);
  okButton_->setEnabled(false);
  abortButton_->setEnabled(true);
  timer_->start();
}

void ExportWindow::abort() {
  // stop() does not end the run here: the timer keeps calling tick(), and end() follows when
  // step() returns false.
  if (run_) run_->stop();
}

void ExportWindow::tick() {
  // A timer without a run stops itself.
  if (!run_) return timer_->stop();
  // step() returns true while there is more to do; the first false ends the run.
  if (run_->step()) return;
  timer_->stop();
  end(run_->result());
}

void ExportWindow::end(const ExportResult& result) {
  result_ = result;  // `result` belongs to the run, which goes now
  const ExportResult& r = result_;
  // Let go of the files and the printer before anything else.
  run_.reset();
  sink_.reset();
  device_.reset();
  action_.reset();
  source_.reset();
  listener_.reset();
  progress_->setRange(0, 1000);
  // A completed run fills the bar; an aborted or failed one keeps its last value.
  progress_->setValue(r.outcome == ExportOutcome::Completed ? 1000 : progress_->value());
  QString line = fromRecordText(r.status);
  if (mode_ == ExportMode::Export && r.outcome == ExportOutcome::Completed) {
    // The paths are built through request(), from the file fields as they are now.
    line = "Messages exported to " + fromRecordText(pathOf(request().firstFile));
    if (!request().secondFile.empty()) line += " and " + fromRecordText(pathOf(request().secondFile));
  }
  // Adds how many messages were already in the file, for example " (12 already in the file)".
  if (r.present) line += QString(" (%1 already in the file)").arg(r.present);
  statusLine_->setText(line);
  okButton_->setEnabled(true);
  abortButton_->setEnabled(false);
  // The browse shows what changed (status marks, topic views).
  if (registry())
    registry()->post(registry()->getId(kind_ == DatabaseKind::Mail ? "BrowseMail" : "BrowseMsgNmbr"),
                     ev::kExportClosed);
  // closeEvent() uses this signal to close the window after a run stopped by a close.
  emit finished(line);
}

void ExportWindow::numberedEvent(int number, int param) { ThreadWindow::numberedEvent(number, param); }

void ExportWindow::closeEvent(QCloseEvent* e) {
  if (run_) {
    // A running job stops first; the window closes when it has ended.
    run_->stop();
    e->ignore();
    // Queued, so close() runs after end() has returned; UniqueConnection keeps repeated close
    // attempts from adding more connections.
    connect(this, &ExportWindow::finished, this, &QWidget::close,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
    return;
  }
  ThreadWindow::closeEvent(e);
}

void registerExportWindows(MainWindow& frame, Session& session, TopicProvider topics) {
  for (ExportMode m : {ExportMode::Export, ExportMode::Print, ExportMode::Classify, ExportMode::Status})
    frame.registerWindow(ExportWindow::threadNameOf(m), [&frame, &session, m, topics](int) {
      return new ExportWindow(session, frame.registry(), m, &frame, topics, &frame);
    });
}

}  // namespace vn::app
