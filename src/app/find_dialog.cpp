/*
 * Runs a text search over the message or the mail database, one step at a time, from a small
 * window whose options are hidden until "Options" is pressed. Find builds a FindRun over the
 * record files opened at construction, starts it from the browse's stored context and lets a 10 ms
 * timer step it while the bar shows how much of the view has been read. A hit stores the row and
 * the mark in the session's contexts and posts an event to the browse; the end of the view or a
 * read failure is reported to the user instead. The browse is told when a search starts, stops,
 * hits and when the window closes.
 */
#include "app/find_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/date_fields.h"
#include "app/numbered_event.h"
#include "app/record_text.h"
#include "base/date_serial.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"
#include "base/user_channel.h"

namespace vn::app {
namespace {

using browse::FindState;

/// The lowest date of the "from" field: no lower limit.
const QDate kOpenFrom(1800, 12, 28);

}  // namespace

// The record files the search needs are opened once for the window's lifetime; file() may still
// return null, which oldestDate() checks.
FindDialog::FindDialog(Session& session, WindowRegistry* registry, bool mail, QWidget* parent)
    : ThreadWindow(registry, kFindGroup, mail ? "MailFind" : "FindText", parent),
      session_(session),
      mail_(mail),
      files_(*session.archive, {store::file::kMsgNmbr, store::file::kMail, store::file::kMsgText,
                                store::file::kThreads, store::file::kSIndex, store::file::kSearch}) {
  setWindowTitle(tr(" Standard Search "));
  timer_ = new QTimer(this);
  // Each tick runs one step of the search; the timer being active is what running() reports.
  timer_->setInterval(10);
  connect(timer_, &QTimer::timeout, this, &FindDialog::tick);

  text_ = new QLineEdit(this);
  // The search text is limited to 20 characters.
  text_->setMaxLength(20);
  text_->setToolTip("Text string to find");

  oldest_ = new QRadioButton(tr("Oldest first"), this);
  newest_ = new QRadioButton(tr("Newest first"), this);
  oldest_->setToolTip(mail ? "Start search with oldest mail message" : "Start search with oldest message");
  newest_->setToolTip(mail ? "Start search with newest mail message" : "Start search with newest message");
  // Newest first is the default; options() sets backward when Oldest first is checked.
  newest_->setChecked(true);
  auto* direction = new QButtonGroup(this);
  direction->addButton(oldest_);
  direction->addButton(newest_);

  matchCase_ = new QCheckBox(tr("Match case"), this);
  matchCase_->setToolTip("Text with matching character case only");
  wordsOnly_ = new QCheckBox(tr("Whole words"), this);
  wordsOnly_->setToolTip("Matching words only");
  findNext_ = new QCheckBox(tr("Find next"), this);
  findNext_->setToolTip("Find next occurance of text");

  subjectOnly_ = new QRadioButton(tr("Subject only"), this);
  subjectAndText_ = new QRadioButton(tr("Subject and text"), this);
  subjectAndText_->setChecked(true);
  auto* scope = new QButtonGroup(this);
  scope->addButton(subjectOnly_);
  scope->addButton(subjectAndText_);

  from_ = new QDateEdit(this);
  to_ = new QDateEdit(this);
  for (QDateEdit* d : {from_, to_}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(datePicture(session.dateFormat));
    d->setToolTip("Search Date");
  }
  // The lowest "from" date stands for no limit, so that messages without a
  // date (serial 0, the oldest in date order) are searched too.
  from_->setMinimumDate(kOpenFrom);
  // oldestDate() gives a positive date, 0 for an undated oldest record, or -1 when it cannot read
  // one.
  const int32_t oldest = oldestDate();
  const QDate today = toQDate(todaySerial());
  // A positive date is used as is, 0 becomes the open lower limit, and -1 falls back to today.
  from_->setDate(oldest > 0 ? toQDate(oldest) : (oldest == 0 ? kOpenFrom : today));
  to_->setDate(today);

  progress_ = new QProgressBar(this);
  progress_->setRange(0, 100);
  progress_->setValue(0);

  findButton_ = new QPushButton(tr("&Find"), this);
  findButton_->setDefault(true);
  auto* closeButton = new QPushButton(tr("&Close"), this);
  auto* showOptions = new QPushButton(tr("&Options"), this);
  showOptions->setToolTip("Show search options");
  showOptions->setCheckable(true);

  optionsBox_ = new QGroupBox(tr("Options"), this);
  auto* opts = new QFormLayout(optionsBox_);
  auto* dirRow = new QHBoxLayout;
  dirRow->addWidget(newest_);
  dirRow->addWidget(oldest_);
  opts->addRow(tr("Direction"), dirRow);
  auto* checks = new QHBoxLayout;
  checks->addWidget(matchCase_);
  checks->addWidget(wordsOnly_);
  opts->addRow(QString(), checks);
  auto* scopeRow = new QHBoxLayout;
  scopeRow->addWidget(subjectAndText_);
  scopeRow->addWidget(subjectOnly_);
  opts->addRow(tr("Search in"), scopeRow);
  auto* dates = new QHBoxLayout;
  dates->addWidget(from_);
  dates->addWidget(new QLabel(tr("to"), this));
  dates->addWidget(to_);
  opts->addRow(tr("Search Date"), dates);
  optionsBox_->setVisible(false);
  connect(showOptions, &QPushButton::toggled, this, [this](bool on) {
    optionsBox_->setVisible(on);
    // Grow or shrink with the options, inside the desk too.
    layout()->activate();
    // Without activating the layout first, sizeHint() would still reflect the old visibility of
    // the options.
    resize(width(), sizeHint().height());
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->adjustSize();
  });

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(tr("Find:"), this));
  top->addWidget(text_, 1);
  top->addWidget(findNext_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(showOptions);
  buttons->addStretch(1);
  buttons->addWidget(findButton_);
  buttons->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(optionsBox_);
  layout->addWidget(progress_);
  layout->addLayout(buttons);

  // The Find button doubles as Stop while a search runs.
  connect(findButton_, &QPushButton::clicked, this, [this] { running() ? stopSearch() : startSearch(); });
  connect(text_, &QLineEdit::returnPressed, this, [this] {
    // Return only starts a search; it never stops one.
    if (!running()) startSearch();
  });
  connect(closeButton, &QPushButton::clicked, this, [this] { closeAsUser(this); });
  // The window is at least 380 pixels wide.
  resize(sizeHint().expandedTo(QSize(380, 0)));
}

FindDialog::~FindDialog() = default;

// A run that has finished or been stopped still exists in run_, but it does not count as running.
bool FindDialog::running() const {
  return timer_->isActive();
}

int32_t FindDialog::oldestDate() {
  // The date order lists the newest first: its last record is the oldest.
  store::RecordFile* f = files_.file(mail_ ? store::file::kMail : store::file::kMsgNmbr);
  // -1 when the file is missing or when either call reports a failure (a nonzero result).
  if (!f) return -1;
  if (mail_) {
    store::MailRecord m;
    if (f->setStart(store::MailRecord::kDateKey) || f->previous(&m)) return -1;
    return m.date;
  }
  store::MsgNmbrRecord m;
  if (f->setStart(store::MsgNmbrRecord::kDateKey) || f->previous(&m)) return -1;
  return m.date;
}

browse::FindOptions FindDialog::options() const {
  browse::FindOptions o;
  o.text = toRecordText(text_->text());
  o.matchCase = matchCase_->isChecked();
  o.wordsOnly = wordsOnly_->isChecked();
  o.subjectOnly = subjectOnly_->isChecked();
  o.backward = oldest_->isChecked();
  // Find next makes the search start from the current row.
  o.fromRow = findNext_->isChecked();
  // The lowest "from" date means no lower limit and becomes 0; every other date becomes its
  // serial.
  o.dateFrom = from_->date() == kOpenFrom ? 0 : toSerial(from_->date());
  o.dateTo = toSerial(to_->date());
  return o;
}

void FindDialog::postToBrowse(int number) const {
  if (!registry()) return;
  registry()->post(registry()->getId(mail_ ? "BrowseMail" : "BrowseMsgNmbr"), number);
}

void FindDialog::startSearch() {
  if (running()) return;
  const browse::FindOptions o = options();
  // An empty or all-space search text starts nothing.
  if (o.text.find_first_not_of(' ') == std::string::npos) return;  // nothing to look for
  browse::FindFiles files;
  files.records = files_.file(mail_ ? store::file::kMail : store::file::kMsgNmbr);
  files.threads = files_.file(store::file::kThreads);
  files.text = files_.file(store::file::kMsgText);
  files.sindex = files_.file(store::file::kSIndex);
  files.search = files_.file(store::file::kSearch);
  // How much the run does per step comes from a speed setting of the archive.
  const int perStep = store::speedValue(*session_.archive, 29);
  run_ = std::make_unique<browse::FindRun>(files, o, perStep);

  FindState state;
  if (mail_) {
    browse::MailContext ctx = session_.contexts.loadMail();
    // Without a stored view the search runs in date order for mail and in number order for
    // messages.
    if (ctx.view == browse::MailView::None) ctx.view = browse::MailView::Date;
    state = run_->start(ctx);
  } else {
    browse::MessageContext ctx = session_.contexts.loadMessage();
    if (ctx.view == browse::MessageView::None) ctx.view = browse::MessageView::Number;
    state = run_->start(ctx);
  }
  // The browse is told before the state is checked, so it always gets the start event ahead of the
  // hit or stop that follows.
  postToBrowse(ev::kFindStarted);
  elapsed_.start();
  progress_->setValue(0);
  // start() may already report a hit or the end; finish() then handles it without the timer ever
  // running.
  if (state != FindState::Running) {
    finish(state);
    return;
  }
  findButton_->setText(tr("&Stop"));
  text_->setEnabled(false);
  optionsBox_->setEnabled(false);
  timer_->start();
}

void FindDialog::stopSearch() {
  if (!running()) return;
  timer_->stop();
  findButton_->setText(tr("&Find"));
  text_->setEnabled(true);
  optionsBox_->setEnabled(true);
  postToBrowse(ev::kFindStopped);
}

void FindDialog::tick() {
  if (!run_) return;
  const FindState state = run_->step();
  // Percentage of the view read, for example 250 of 1000 records gives 25, capped at 100; skipped
  // when the view count is 0 so there is no division by zero.
  if (run_->recordsInView() > 0)
    progress_->setValue(
        static_cast<int>(std::min<uint64_t>(100, run_->recordsRead() * 100 / run_->recordsInView())));
  if (state != FindState::Running) finish(state);
}

void FindDialog::finish(FindState state) {
  timer_->stop();
  findButton_->setText(tr("&Find"));
  text_->setEnabled(true);
  optionsBox_->setEnabled(true);
  // A hit moves the browse's stored row to the found record and stores the run's mark, then tells
  // the browse which part matched; no message is shown.
  if (state == FindState::HitSubject || state == FindState::HitText) {
    if (mail_) {
      browse::MailContext ctx = session_.contexts.loadMail();
      ctx.row = run_->mail();
      session_.contexts.store(ctx);
    } else {
      browse::MessageContext ctx = session_.contexts.loadMessage();
      ctx.row = run_->message();
      session_.contexts.store(ctx);
    }
    session_.contexts.storeMark(run_->options().mark());
    findNext_->setChecked(true);  // a further "Find" continues after this hit
    postToBrowse(state == FindState::HitSubject ? ev::kFindHitSubject : ev::kFindHitText);
    return;
  }
  // Otherwise the search reached the end of the view or failed.
  progress_->setValue(100);
  UserChannel& user = session_.archive->channel();
  if (state == FindState::Failed) {
    user.message("Warning!",
                 "The search could not read the messages.|Error " + std::to_string(run_->error()));
  } else {
    store::Archive& a = *session_.archive;
    int32_t timing = 0;
    // The completion time is shown only when that display setting exists and is nonzero;
    // milliseconds become seconds with two decimals, for example 1234 ms gives 1.23.
    if (store::displaySetting(a, store::kShowCompletionTime, &timing) && timing != 0)
      user.message(" Standard Search  ",
                   "The time for completion was: " +
                       QString::number(elapsed_.elapsed() / 1000.0, 'f', 2).toStdString() + " seconds");
    // Every search that ends without a hit or a failure ends with this message.
    user.message(" End of File!", "No more messages in this direction!");
  }
  postToBrowse(ev::kFindStopped);
}

void FindDialog::closeEvent(QCloseEvent* e) {
  // Stops a running search (a no-op when idle), so the browse hears that the search stopped before
  // it hears that the window closed.
  stopSearch();
  postToBrowse(ev::kFindClosed);
  ThreadWindow::closeEvent(e);
}

}  // namespace vn::app
