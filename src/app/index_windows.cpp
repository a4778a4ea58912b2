/*
 * Provides the Qt windows that maintain the word index of the session's archive: an indexing
 * window that drives a wordindex::IndexingJob one step per zero-interval timer shot, a word list
 * where indexed words are marked for deletion, an editor for the list of non-indexed words with
 * its small add/update/delete dialog, and a six-page wizard for index options and per-character
 * word-forming rules. All of them reach storage through session.archive and report problems
 * through its channel. The indexing, word-list and wizard constructors set ready_ only when their
 * prerequisites hold, and registerIndexWindows deletes such a window and returns null when ready()
 * is false. The ignore-list window has no such check and is always returned.
 */
#include "app/index_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/main_window.h"
#include "app/numbered_event.h"
#include "app/record_text.h"
#include "store/catalogue/catalogue.h"
#include "store/settings/settings.h"

namespace vn::app {

namespace {

// Removes trailing spaces only; leading spaces stay. For example "Forum A   " becomes "Forum A",
// and an empty or all-space string becomes empty.
std::string clipped(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A negative count means the job has no estimate yet. Hours appear only when nonzero, and minutes
// are zero-padded only after an hour. For example 3725 gives h=1, m=2, s=5, shown as "Time left:
// 1:02:05", while 125 gives "Time left: 2:05".
QString timeLeftText(int64_t seconds) {
  if (seconds < 0) return "Time left: estimating ...";
  const int64_t h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
  return h > 0 ? QString("Time left: %1:%2:%3").arg(h).arg(m, 2, 10, QChar('0')).arg(s, 2, 10, QChar('0'))
               : QString("Time left: %1:%2").arg(m).arg(s, 2, 10, QChar('0'));
}

}  // namespace

// =====================================================================================
// Indexing window
// =====================================================================================

IndexingWindow::IndexingWindow(Session& session, WindowRegistry* registry, int request, QWidget* parent)
    : ThreadWindow(registry, kNotToolsGroup, "AutoIndex", parent),
      session_(session),
      unattended_(request == kUnattendedIndexing) {
  store::Archive& a = *session.archive;
  // The job gets the archive, its message channel and the address of the session's
  // indexingInProgress flag, so it can share its running state with the rest of the session.
  job_ = std::make_unique<wordindex::IndexingJob>(a, a.channel(), &session.indexingInProgress);
  setWindowTitle(QString::fromStdString(wordindex::indexingTitle(a.forumType, clipped(a.description))));
  // Without a forum number, an engine or an opened job, the constructor stops before building any
  // widget. ready_ stays false, and the registered factory then deletes the window.
  if (a.forumNumber == 0 || !a.hasEngine() || !job_->open()) return;
  ready_ = true;

  advice_ = new QLabel(this);
  QFont f = advice_->font();
  f.setBold(true);
  advice_->setFont(f);
  phase_ = new QLabel(this);
  progress_ = new QProgressBar(this);
  progress_->setFormat("%v / %m messages");
  // The bar uses a placeholder range of 0..1 until the job reports a total. tick only replaces it
  // once total() is above zero.
  progress_->setRange(0, 1);
  progress_->setValue(0);
  timeLeft_ = new QLabel(this);
  partial_ = new QPushButton("&Partial", this);
  partial_->setToolTip("Index only the messages that are not indexed yet");
  full_ = new QPushButton("&Full", this);
  full_->setToolTip("Index every message of the database again");
  recount_ = new QPushButton("&Recount", this);
  recount_->setToolTip("Count the indexed messages again and give a new recommendation");
  stop_ = new QPushButton("&Stop", this);
  stop_->setToolTip("Stop after the current step; what was indexed is kept");
  close_ = new QPushButton("&Close", this);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {partial_, full_, recount_, stop_}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Recommended Action:", this));
  layout->addWidget(advice_);
  layout->addSpacing(8);
  layout->addWidget(phase_);
  layout->addWidget(progress_);
  layout->addWidget(timeLeft_);
  layout->addStretch();
  layout->addLayout(buttons);

  timer_ = new QTimer(this);
  // With a zero interval the timer fires whenever the event loop is idle. Each job step therefore
  // runs between UI events, and the window stays responsive while indexing.
  timer_->setInterval(0);
  connect(timer_, &QTimer::timeout, this, &IndexingWindow::tick);
  connect(partial_, &QPushButton::clicked, this, &IndexingWindow::startPartial);
  connect(full_, &QPushButton::clicked, this, &IndexingWindow::startFull);
  connect(recount_, &QPushButton::clicked, this, &IndexingWindow::recount);
  connect(stop_, &QPushButton::clicked, this, &IndexingWindow::stop);
  connect(close_, &QPushButton::clicked, this, [this] { closeAsUser(this); });
  showAdvice();
  updateControls();
  resize(460, 240);

  // The single-shot calls run from the event loop after the constructor has returned. Closing or
  // starting therefore happens on a fully built window rather than in the middle of construction.
  if (unattended_) {
    // A task takes the recommendation without asking.
    if (job_->advice() == wordindex::kNoIndexing)
      QTimer::singleShot(0, this, [this] { closeAsUser(this); });
    else
      QTimer::singleShot(0, this, [this] { start(wordindex::IndexingJob::Choice::Recommended); });
  }
}

IndexingWindow::~IndexingWindow() = default;

void IndexingWindow::showAdvice() {
  advice_->setText(wordindex::adviceText(job_->advice()));
}

// Partial is also gated by the job's own partialAllowed(). While a run is active only Stop is
// enabled, so the user cannot start a second run or close through the button.
void IndexingWindow::updateControls() {
  const bool run = running();
  partial_->setEnabled(!run && job_->partialAllowed());
  full_->setEnabled(!run);
  recount_->setEnabled(!run);
  stop_->setEnabled(run);
  close_->setEnabled(!run);
}

void IndexingWindow::startPartial() { start(wordindex::IndexingJob::Choice::Partial); }
void IndexingWindow::startFull() { start(wordindex::IndexingJob::Choice::Full); }

// The archive is marked unattended before the job starts. That flag is cleared again either here
// on failure or in tick when the run ends. After a failed unattended start the window closes
// itself; an interactive window stays open.
void IndexingWindow::start(wordindex::IndexingJob::Choice choice) {
  if (running()) return;
  if (unattended_) session_.archive->setUnattended(true);
  if (!job_->start(choice, unattended_)) {
    if (unattended_) {
      session_.archive->setUnattended(false);
      closeAsUser(this);
    }
    return;
  }
  // Resets the bar and the time text left over from a previous run before the first step.
  progress_->setRange(0, 1);
  progress_->setValue(0);
  timeLeft_->setText(timeLeftText(-1));
  updateControls();
  timer_->start();
}

// Each timer shot performs one job step; step() returns false once the run has finished or been
// stopped.
void IndexingWindow::tick() {
  const bool more = job_->step();
  phase_->setText(QString::fromStdString(job_->progressText()));
  const uint64_t total = job_->total();
  if (total > 0) {
    // QProgressBar takes int values, so the 64-bit totals are clamped to INT32_MAX before the
    // cast.
    progress_->setRange(0, static_cast<int>(std::min<uint64_t>(total, INT32_MAX)));
    progress_->setValue(static_cast<int>(std::min<uint64_t>(job_->done(), INT32_MAX)));
  }
  if (more) {
    timeLeft_->setText(timeLeftText(job_->secondsLeft()));
    return;
  }
  // Reached only once the run has ended. Stopping the timer first ensures no further step() is
  // issued.
  timer_->stop();
  if (unattended_) session_.archive->setUnattended(false);
  // A result of 1 is reported as a completed run; any other result is shown as stopped, with the
  // count indexed so far.
  timeLeft_->setText(job_->result() == 1 ? QString("Indexed %1 messages").arg(job_->messagesIndexed())
                                         : QString("Stopped: %1 messages indexed").arg(job_->messagesIndexed()));
  showAdvice();
  updateControls();
  // Posts kRefreshList to each of the two browse windows whose id getId returns as nonzero, so
  // their lists reflect the new index.
  if (WindowRegistry* reg = registry())
    for (const char* browse : {"BrowseMsgNmbr", "BrowseMail"})
      if (WindowRegistry::Id id = reg->getId(browse)) reg->post(id, ev::kRefreshList);
  emit runEnded(job_->result());
  // A close requested during the run (closeWhenDone_) or an unattended run closes the window only
  // now, after the run has ended.
  if (unattended_ || closeWhenDone_) closeAsUser(this);
}

void IndexingWindow::recount() {
  if (running()) return;
  job_->recount();
  showAdvice();
  updateControls();
}

// Only asks the job to stop. The run actually ends on a later tick, when step() returns false.
void IndexingWindow::stop() {
  if (running()) job_->stop();
}

// While a run is active the close is ignored and remembered in closeWhenDone_. tick then closes
// the window after the job has stopped.
void IndexingWindow::closeEvent(QCloseEvent* e) {
  if (running()) {
    // Never leave a run half way: stop it safely and close when it ends.
    job_->stop();
    closeWhenDone_ = true;
    e->ignore();
    return;
  }
  ThreadWindow::closeEvent(e);
}

// =====================================================================================
// Word-list window
// =====================================================================================

WordListWindow::WordListWindow(Session& session, WindowRegistry* registry, QWidget* parent)
    : ThreadWindow(registry, kNotToolsGroup, "WordList", parent), session_(session) {
  store::Archive& a = *session.archive;
  setWindowTitle(QString::fromStdString(" Word List [" + clipped(a.description) + "]"));
  // Without a forum or engine the window stays not ready and has no widgets, and the factory
  // deletes it.
  if (a.forumNumber == 0 || !a.hasEngine()) return;
  index_ = std::make_unique<wordindex::DatabaseIndex>(a);
  // WOR:by_WordCount is not kept up to date by the writes: rebuild it first
  // when the catalogue says so.
  wordindex::IndexState state;
  // The rebuild flag is cleared and written back only when the rebuild returns 0. After a failure
  // the flag stays set, so the next opening tries the rebuild again.
  if (wordindex::readIndexState(a, a.forumNumber, &state) && state.wordListNeedsKeyRebuild) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int rc = index_->files().buildWordCountKey();
    QApplication::restoreOverrideCursor();
    if (rc == 0) {
      state.wordListNeedsKeyRebuild = false;
      wordindex::writeIndexState(a, a.forumNumber, state);
    }
  }
  // A nonzero code from load means the word list cannot be shown. The index is released and ready_
  // stays false.
  if (int rc = marks_.load(index_->files())) {
    a.channel().message("Warning!", "The word list cannot be read:|error " + std::to_string(rc) + ".");
    index_.reset();
    return;
  }
  ready_ = true;

  alphabetical_ = new QRadioButton("Sort alphabetically by word", this);
  byCount_ = new QRadioButton("Sort by number of related messages", this);
  alphabetical_->setChecked(true);
  list_ = new QTreeWidget(this);
  list_->setHeaderLabels({"Indexed Word", "Count"});
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  auto* mark = new QPushButton("Mark highlighted word for deletion", this);
  mark->setToolTip("Marked words are removed from the index by the next indexing run and added to the ignore "
                   "list");
  auto* close = new QPushButton("&Close", this);
  auto* orders = new QHBoxLayout;
  orders->addWidget(alphabetical_);
  orders->addWidget(byCount_);
  orders->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(mark);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(orders);
  layout->addWidget(list_, 1);
  // The word count is taken once here. Marking words changes only their display, not this total.
  layout->addWidget(new QLabel(QString("%1 words").arg(marks_.size()), this));
  layout->addLayout(buttons);
  // toggled fires on both radio buttons when the choice changes. Only the one turning on acts, so
  // the list is refilled once per change.
  connect(alphabetical_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) setOrder(wordindex::WordOrder::Alphabetical);
  });
  connect(byCount_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) setOrder(wordindex::WordOrder::ByCount);
  });
  connect(mark, &QPushButton::clicked, this, &WordListWindow::toggleMark);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, &WordListWindow::toggleMark);
  connect(close, &QPushButton::clicked, this, [this] { closeAsUser(this); });
  fill();
  resize(420, 520);
}

WordListWindow::~WordListWindow() = default;

// Keeps the radio buttons in step when the order is set from code. When called from a toggled
// handler, the button is already checked and setChecked emits nothing further. The alphabetical_
// check covers a window whose widgets were never built.
void WordListWindow::setOrder(wordindex::WordOrder order) {
  order_ = order;
  if (alphabetical_) (order == wordindex::WordOrder::ByCount ? byCount_ : alphabetical_)->setChecked(true);
  fill();
}

void WordListWindow::fill() {
  // Remembers the current word's id, stored in UserRole, so the same word can be selected again
  // after the rebuild. 0 stands for no selection.
  const uint32_t current = list_->currentItem() ? list_->currentItem()->data(0, Qt::UserRole).toUInt() : 0;
  list_->clear();
  QList<QTreeWidgetItem*> items;
  QTreeWidgetItem* select = nullptr;
  for (const auto& w : marks_.words(order_)) {
    auto* item = new QTreeWidgetItem({fromRecordText(w.word), QString::number(w.count)});
    item->setData(0, Qt::UserRole, w.id);
    item->setTextAlignment(1, Qt::AlignRight);
    // Marked words are shown struck out in red. The marks live in marks_ until closeEvent saves
    // them.
    if (marks_.marked(w.id)) {
      QFont f = item->font(0);
      f.setStrikeOut(true);
      item->setFont(0, f);
      item->setForeground(0, QColor(Qt::red));
      item->setToolTip(0, "Marked for deletion");
    }
    if (w.id == current) select = item;
    items.append(item);
  }
  // Items are added in one batch rather than one by one. If the remembered word is gone, the first
  // row is selected, if there is one.
  list_->addTopLevelItems(items);
  if (select) list_->setCurrentItem(select);
  else if (!items.isEmpty()) list_->setCurrentItem(items.first());
  list_->resizeColumnToContents(0);
}

// Serves both the button and a double-click. It toggles the mark of the current word by its id and
// redraws the whole list.
void WordListWindow::toggleMark() {
  QTreeWidgetItem* item = list_ ? list_->currentItem() : nullptr;
  if (!item) return;
  marks_.toggle(item->data(0, Qt::UserRole).toUInt());
  fill();
}

// Saving happens only after the base class has accepted the close. saved_ makes the purge list be
// written at most once even if close events repeat.
void WordListWindow::closeEvent(QCloseEvent* e) {
  ThreadWindow::closeEvent(e);
  if (!e->isAccepted() || !ready_ || saved_) return;
  saved_ = true;
  if (int rc = marks_.save(index_->files())) {
    // The purge list is half written: stop rather than leave the user
    // thinking the marks were kept.
    session_.archive->channel().halt("Program Failure!", "The words marked for deletion could not be written "
                                                         "to the purge list:|error " +
                                                             std::to_string(rc) + ".");
  }
  // The index is released after saving, because marks_.save needs its files.
  index_.reset();
}

// =====================================================================================
// Ignore-list window
// =====================================================================================

IgnoreWordForm::IgnoreWordForm(Mode mode, const QString& word, QWidget* parent) : QDialog(parent) {
  // Mode picks both the title and the accept button text. In Delete mode the field is read-only,
  // so accepting confirms exactly the word shown.
  const char* title = mode == Mode::Add      ? " Add New Non Index Word"
                      : mode == Mode::Update ? " Update Non Index Word"
                                             : " Delete Non Index Word";
  const char* action = mode == Mode::Add      ? " Accept New Non Index Word"
                       : mode == Mode::Update ? " Accept update of Non Index Word"
                                              : " Confirm deletion of Non Index Word";
  setWindowTitle(title);
  field_ = new QLineEdit(word, this);
  field_->setMaxLength(40);
  field_->setReadOnly(mode == Mode::Delete);
  accept_ = new QPushButton(action, this);
  accept_->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  auto* form = new QFormLayout;
  form->addRow("Non Index Word", field_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(accept_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  connect(accept_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString IgnoreWordForm::word() const { return field_->text(); }

// Without an engine file_ stays null. The list then stays empty, and add, update and delete all
// return false.
IgnoreListWindow::IgnoreListWindow(Session& session, WindowRegistry* registry, QWidget* parent)
    : ThreadWindow(registry, kNotToolsGroup, "StopList", parent), session_(session) {
  store::Archive& a = *session.archive;
  setWindowTitle(QString::fromStdString(" Ignore List [" + clipped(a.description) + "]"));
  if (a.hasEngine()) file_ = std::make_unique<wordindex::StoreIgnoreList>(a);
  list_ = new QListWidget(this);
  auto* add = new QPushButton("Add a new non index word", this);
  auto* update = new QPushButton("Update highlighted non index word", this);
  auto* remove = new QPushButton("Delete highlighted non index word", this);
  auto* close = new QPushButton("&Close", this);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {add, update, remove}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Non Index Words", this));
  layout->addWidget(list_, 1);
  layout->addWidget(new QLabel("Words on this list are never indexed, in any database.", this));
  layout->addLayout(buttons);
  connect(add, &QPushButton::clicked, this, [this] {
    if (auto w = askWord(IgnoreWordForm::Mode::Add, {})) addWord(*w);
  });
  connect(update, &QPushButton::clicked, this, [this] {
    if (!list_->currentItem()) return;
    if (auto w = askWord(IgnoreWordForm::Mode::Update, list_->currentItem()->text())) updateHighlighted(*w);
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    if (!list_->currentItem()) return;
    if (askWord(IgnoreWordForm::Mode::Delete, list_->currentItem()->text())) deleteHighlighted();
  });
  // A double-click on a word acts like the update button.
  connect(list_, &QListWidget::itemDoubleClicked, update, &QPushButton::click);
  connect(close, &QPushButton::clicked, this, [this] { closeAsUser(this); });
  fill();
  resize(380, 460);
}

IgnoreListWindow::~IgnoreListWindow() = default;

// A read error is shown as a warning, and whatever was read is still listed. The wanted word is
// uppercased and matched exactly, so it is found only where the entry is written in capitals;
// otherwise the first row is selected.
void IgnoreListWindow::fill(const QString& select) {
  list_->clear();
  std::vector<std::string> words;
  if (file_) {
    if (int rc = file_->list(&words))
      session_.archive->channel().message("Warning!",
                                          "The list of non-indexed words cannot be read:|error " + std::to_string(rc) + ".");
  }
  for (const auto& w : words) list_->addItem(fromRecordText(w));
  const auto found = list_->findItems(select.toUpper(), Qt::MatchExactly);
  if (!found.isEmpty()) list_->setCurrentItem(found.first());
  else if (list_->count() > 0) list_->setCurrentRow(0);
}

// Returns nullopt when the dialog is cancelled, and otherwise the field's text. In Delete mode
// that text is only the word that was shown.
std::optional<QString> IgnoreListWindow::askWord(IgnoreWordForm::Mode mode, const QString& word) {
  IgnoreWordForm form(mode, word, this);
  if (form.exec() != QDialog::Accepted) return std::nullopt;
  return form.word();
}

bool IgnoreListWindow::addWord(const QString& word) {
  // The list is refilled only after addIgnoreWord succeeds, with the new word, trimmed, as the
  // wanted selection.
  if (!file_ || !wordindex::addIgnoreWord(*file_, toRecordText(word), session_.archive->channel())) return false;
  fill(word.trimmed());
  return true;
}

bool IgnoreListWindow::updateHighlighted(const QString& word) {
  if (!file_ || !list_->currentItem()) return false;
  // The old word is read from the highlighted row before the call, because fill clears the list
  // afterwards.
  if (!wordindex::updateIgnoreWord(*file_, toRecordText(list_->currentItem()->text()), toRecordText(word),
                                   session_.archive->channel()))
    return false;
  fill(word.trimmed());
  return true;
}

bool IgnoreListWindow::deleteHighlighted() {
  if (!file_ || !list_->currentItem()) return false;
  // The row is kept so that the selection stays at the same position after deletion. For example,
  // deleting row 5 of 6 leaves 5 rows, and min(5, 4) selects row 4.
  const int row = list_->currentRow();
  if (!wordindex::deleteIgnoreWord(*file_, toRecordText(list_->currentItem()->text()), session_.archive->channel()))
    return false;
  fill();
  if (list_->count() > 0) list_->setCurrentRow(std::min(row, list_->count() - 1));
  return true;
}

// =====================================================================================
// Word-index setup wizard
// =====================================================================================

IndexSetupWizard::IndexSetupWizard(Session& session, WindowRegistry* registry, QWidget* parent)
    : ThreadWindow(registry, kImportGroup, "SearchWz", parent), session_(session) {
  setWindowTitle("Word Index Setup Wizard");
  store::Archive& a = *session.archive;
  const auto loaded = wordindex::loadIndexOptions(a);
  // If the options cannot be loaded, the wizard stays not ready with no pages, and the factory
  // deletes it.
  if (!loaded) {
    a.channel().message("Config Problem", "Unable to read configuration file.");
    return;
  }
  ready_ = true;
  options_ = *loaded;
  tables_ = wordindex::loadIndexTables(a);
  // stored_ holds the rules of the saved tables and working_ is the copy the table edits. The two
  // differ only until saveAsCurrent succeeds or a set is chosen.
  stored_ = working_ = wordindex::rulesOf(tables_);
  // The set file and the list of indexed databases exist only with an engine. Otherwise indexed_
  // is empty and the first page reports that nothing is indexed.
  if (a.hasEngine()) {
    sets_file_ = std::make_unique<wordindex::StoreCharSets>(a);
    indexed_ = wordindex::indexedDatabases(a);
  }

  pages_ = new QStackedWidget(this);

  // 1. Databases.
  {
    // Pages are added in order, so their indexes are fixed: the search pause page is index 4,
    // which showPage relies on.
    QWidget* p = page("Mail, Forum and Newsgroup databases",
                      indexed_.empty()
                          ? "No database is indexed for word search yet: every setting may change without "
                            "consequence."
                          : "These databases are currently indexed for word search. A change of the rules for "
                            "forming words empties their word indexes; each then needs a full indexing run.");
    databases_ = new QListWidget(p);
    for (const auto& db : indexed_) databases_->addItem(fromRecordText(clipped(db.description)));
    p->layout()->addWidget(databases_);
  }
  // 2. Numbers.
  {
    QWidget* p = page("Numbers", "Numbers, dates and times can be indexed like words, or left out of the index.");
    numbers_ = new QCheckBox("Index numbers", p);
    numbers_->setChecked(options_.indexNumbers);
    p->layout()->addWidget(numbers_);
  }
  // 3. Footers.
  {
    QWidget* p = page("Footers", "Signature blocks and footers repeat in many messages and add little to a search.");
    auto* box = new QGroupBox("Do not index signature blocks/footers", p);
    forumFooters_ = new QCheckBox("Forum databases", box);
    newsFooters_ = new QCheckBox("Newsgroup databases", box);
    // The boxes ask "do not index", so they show the negation of the stored footer flags;
    // saveOptions negates them back.
    forumFooters_->setChecked(!options_.forumFooters);
    newsFooters_->setChecked(!options_.newsFooters);
    auto* l = new QVBoxLayout(box);
    l->addWidget(forumFooters_);
    l->addWidget(newsFooters_);
    p->layout()->addWidget(box);
  }
  // 4. Common words.
  {
    QWidget* p = page("Common words",
                      "A word that stands in more than a quarter of over 10,000 messages finds too much to be of "
                      "use; it can be moved to the non-indexed word list during indexing.");
    auto* box = new QGroupBox("Automatically add common words to the non-indexed word list", p);
    forumCommon_ = new QCheckBox("Forum databases", box);
    newsCommon_ = new QCheckBox("Newsgroup databases", box);
    mailCommon_ = new QCheckBox("Mail databases", box);
    forumCommon_->setChecked(options_.forumAutoIgnore);
    newsCommon_->setChecked(options_.newsAutoIgnore);
    mailCommon_->setChecked(options_.mailAutoIgnore);
    auto* l = new QVBoxLayout(box);
    l->addWidget(forumCommon_);
    l->addWidget(newsCommon_);
    l->addWidget(mailCommon_);
    p->layout()->addWidget(box);
  }
  // 5. Search pause.
  {
    QWidget* p = page("Pause and ask to continue",
                      "A search that finds very many messages pauses and asks whether to go on. The lowest "
                      "value is 1000.");
    pause_ = new QLineEdit(QString::number(options_.matchLimit), p);
    auto* form = new QFormLayout;
    form->addRow("Pause after searching this many records", pause_);
    static_cast<QVBoxLayout*>(p->layout())->addLayout(form);
    // The pause value is corrected here on editing, again when leaving page 4, and once more
    // before the options are saved.
    connect(pause_, &QLineEdit::editingFinished, this, &IndexSetupWizard::correctPause);
  }
  // 6. Rules for forming words.
  {
    QWidget* p = page("Rules for forming words.",
                      "For every character: may it start a word, stand inside a word, end a word? Click a cell "
                      "to change it. Changing the current word definition empties the word indexes.");
    sets_ = new QComboBox(p);
    // The current-selection entry is always first. A stored set with the same name is skipped so
    // it is not listed twice.
    sets_->addItem(wordindex::kCurrentSelection);
    std::vector<std::string> names;
    if (sets_file_) sets_file_->names(&names);
    for (const auto& n : names)
      if (n != wordindex::kCurrentSelection) sets_->addItem(fromRecordText(n));
    // One row per byte value 0..255. The columns are code, glyph, and the start, inside and end
    // rules.
    rules_ = new QTableWidget(256, 5, p);
    rules_->setHorizontalHeaderLabels({"ASCII", "", "Start", "Inside", "End"});
    rules_->verticalHeader()->setVisible(false);
    rules_->verticalHeader()->setDefaultSectionSize(rules_->fontMetrics().height() + 6);
    rules_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Cells are not editable. A click on a rule cell toggles it through cellClicked instead.
    rules_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rules_->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* saveSetButton = new QPushButton("Save set as ...", p);
    saveSetButton->setToolTip("Keep these rules as a named set");
    auto* saveCurrent = new QPushButton("Save as current word definition", p);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Sets of rules for forming words", p));
    row->addWidget(sets_, 1);
    row->addWidget(saveSetButton);
    row->addWidget(saveCurrent);
    auto* l = static_cast<QVBoxLayout*>(p->layout());
    l->addLayout(row);
    l->addWidget(rules_, 1);
    fillRules();
    connect(rules_, &QTableWidget::cellClicked, this, [this](int r, int c) { toggleRule(r, c); });
    connect(sets_, &QComboBox::textActivated, this, &IndexSetupWizard::chooseSet);
    connect(saveSetButton, &QPushButton::clicked, this, [this] {
      bool ok = false;
      const QString name = QInputDialog::getText(this, "Save set", "Name of the set:", QLineEdit::Normal, {}, &ok);
      // An empty or all-space name is ignored. The name is trimmed and cut to 40 characters.
      if (ok && !name.trimmed().isEmpty()) saveSet(name.trimmed().left(40));
    });
    connect(saveCurrent, &QPushButton::clicked, this, &IndexSetupWizard::saveAsCurrent);
  }

  back_ = new QPushButton("< &Back", this);
  next_ = new QPushButton("&Next >", this);
  auto* saveAll = new QPushButton("Save all the options on ALL the pages and exit.", this);
  auto* cancel = new QPushButton("Cancel", this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(back_);
  buttons->addWidget(next_);
  buttons->addStretch();
  buttons->addWidget(saveAll);
  buttons->addWidget(cancel);
  auto* welcome = new QLabel("Welcome to the Word Index Setup Wizard!", this);
  QFont f = welcome->font();
  f.setBold(true);
  f.setPointSize(f.pointSize() + 2);
  welcome->setFont(f);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(welcome);
  layout->addWidget(pages_, 1);
  layout->addLayout(buttons);
  // Out-of-range page numbers are ignored by showPage, so Back on the first page and Next on the
  // last do nothing.
  connect(back_, &QPushButton::clicked, this, [this] { showPage(currentPage() - 1); });
  connect(next_, &QPushButton::clicked, this, [this] { showPage(currentPage() + 1); });
  connect(saveAll, &QPushButton::clicked, this, [this] {
    if (saveOptions()) closeAsUser(this);
  });
  connect(cancel, &QPushButton::clicked, this, [this] { closeAsUser(this); });
  showPage(0);
  resize(620, 520);
}

IndexSetupWizard::~IndexSetupWizard() = default;

// Each page gets a QVBoxLayout, which the constructor relies on when it casts p->layout().
QWidget* IndexSetupWizard::page(const QString& title, const QString& text) {
  auto* p = new QWidget(pages_);
  auto* l = new QVBoxLayout(p);
  auto* t = new QLabel(title, p);
  QFont f = t->font();
  f.setBold(true);
  t->setFont(f);
  auto* instructions = new QLabel(text, p);
  instructions->setWordWrap(true);
  l->addWidget(t);
  l->addWidget(instructions);
  pages_->addWidget(p);
  return p;
}

void IndexSetupWizard::showPage(int page) {
  if (!pages_ || page < 0 || page >= kPages) return;
  // Leaving the search pause page (index 4) commits its value, even if editingFinished did not
  // fire.
  if (pages_->currentIndex() == 4) correctPause();
  pages_->setCurrentIndex(page);
  back_->setEnabled(page > 0);
  next_->setEnabled(page + 1 < kPages);
}

int IndexSetupWizard::currentPage() const { return pages_ ? pages_->currentIndex() : -1; }

// The text and the current limit go to correctSearchPause. Its result becomes the option, and the
// field is rewritten only when its text differs, which avoids needless edits.
void IndexSetupWizard::correctPause() {
  const int32_t v = wordindex::correctSearchPause(pause_->text().toStdString(), options_.matchLimit);
  options_.matchLimit = v;
  if (pause_->text() != QString::number(v)) pause_->setText(QString::number(v));
}

void IndexSetupWizard::fillRuleRow(int c) {
  auto cell = [&](int col, const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    rules_->setItem(c, col, item);
  };
  cell(0, QString::number(c));
  // Control codes 0..31 and 127 are shown blank. Every other byte is decoded as Latin-1, so 65
  // shows 'A' and 233 shows 'é'.
  const QChar shown = c < 32 || c == 127 ? QChar(' ') : QString::fromLatin1(QByteArray(1, static_cast<char>(c)))[0];
  cell(1, QString(shown));
  const wordindex::CharRule& r = working_[c];
  cell(2, r.start ? "yes" : "no");
  cell(3, r.inside ? "yes" : "no");
  cell(4, r.end ? "yes" : "no");
}

void IndexSetupWizard::fillRules() {
  for (int c = 0; c < 256; ++c) fillRuleRow(c);
}

void IndexSetupWizard::toggleRule(int character, int column) {
  // Clicks on the code and glyph columns, and out-of-range rows, are ignored. Only working_
  // changes; nothing is saved until saveSet or saveAsCurrent.
  if (character < 0 || character > 255 || column < 2 || column > 4) return;
  wordindex::CharRule& r = working_[character];
  bool& cell = column == 2 ? r.start : column == 3 ? r.inside : r.end;
  cell = !cell;
  fillRuleRow(character);
}

// The current-selection entry restores the saved rules. Any other name is loaded from the set
// file, with the rules of tables_ passed along as well. Without a set file working_ is left as it
// was.
void IndexSetupWizard::chooseSet(const QString& name) {
  if (name == wordindex::kCurrentSelection)
    working_ = stored_;
  else if (sets_file_)
    working_ = wordindex::chooseCharSet(*sets_file_, toRecordText(name), wordindex::rulesOf(tables_));
  if (sets_->currentText() != name) sets_->setCurrentText(name);
  fillRules();
}

// The current-selection name is refused, since that entry stands for the saved definition rather
// than a named set. A newly saved name is added to the box once.
bool IndexSetupWizard::saveSet(const QString& name) {
  if (!sets_file_ || name == wordindex::kCurrentSelection) return false;
  if (int rc = sets_file_->save(toRecordText(name), working_)) {
    session_.archive->channel().message("Not Saved", "Unable to save changes.|error " + std::to_string(rc));
    return false;
  }
  if (sets_->findText(name) < 0) sets_->addItem(name);
  sets_->setCurrentText(name);
  return true;
}

bool IndexSetupWizard::saveAsCurrent() {
  store::Archive& a = *session_.archive;
  const std::string name = toRecordText(sets_->currentText());
  // askSaveRules decides, using the number of indexed databases, whether there is anything to save
  // and whether the indexes must be emptied. No changes or a cancel leave everything as it was.
  const auto outcome = wordindex::askSaveRules(working_, stored_, name, indexed_.size(), a.channel());
  if (outcome == wordindex::SaveRulesOutcome::NoChanges || outcome == wordindex::SaveRulesOutcome::Cancelled)
    return false;
  // tablesOf merges the edited rules into the loaded tables. tables_ and stored_ are updated only
  // after saveIndexTables succeeds.
  const wordindex::CharTables tables = wordindex::tablesOf(working_, tables_);
  if (!wordindex::saveIndexTables(a, tables)) {
    a.channel().message("Not Saved", "Unable to save changes.");
    return false;
  }
  tables_ = tables;
  stored_ = working_;
  // The indexes of the indexed databases are emptied only for this outcome, after the new tables
  // are saved, with a wait cursor meanwhile.
  if (outcome == wordindex::SaveRulesOutcome::SaveAndEmptyIndexes) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    wordindex::emptyIndexes(a, indexed_);
    QApplication::restoreOverrideCursor();
  }
  return true;
}

// Saves only the options of pages 2 to 5. The word-forming rules are saved only through
// saveAsCurrent. correctPause runs first so that a pause value still being typed is counted.
bool IndexSetupWizard::saveOptions() {
  correctPause();
  options_.indexNumbers = numbers_->isChecked();
  options_.forumFooters = !forumFooters_->isChecked();
  options_.newsFooters = !newsFooters_->isChecked();
  options_.forumAutoIgnore = forumCommon_->isChecked();
  options_.newsAutoIgnore = newsCommon_->isChecked();
  options_.mailAutoIgnore = mailCommon_->isChecked();
  if (!wordindex::saveIndexOptions(*session_.archive, options_)) {
    session_.archive->channel().message("Not Saved", "Unable to save changes.");
    return false;
  }
  return true;
}

// =====================================================================================

void registerIndexWindows(MainWindow& frame, Session& session) {
  // The request code is passed only to the indexing window, where it selects unattended mode.
  frame.registerWindow("AutoIndex", [&frame, &session](int request) -> QWidget* {
    auto* w = new IndexingWindow(session, frame.registry(), request, &frame);
    if (w->ready()) return w;
    delete w;
    return nullptr;
  });
  frame.registerWindow("WordList", [&frame, &session](int) -> QWidget* {
    auto* w = new WordListWindow(session, frame.registry(), &frame);
    if (w->ready()) return w;
    delete w;
    return nullptr;
  });
  // The ignore-list window is always returned, even without an engine.
  frame.registerWindow("StopList", [&frame, &session](int) -> QWidget* {
    return new IgnoreListWindow(session, frame.registry(), &frame);
  });
  frame.registerWindow("SearchWz", [&frame, &session](int) -> QWidget* {
    auto* w = new IndexSetupWizard(session, frame.registry(), &frame);
    if (w->ready()) return w;
    delete w;
    return nullptr;
  });
}

}  // namespace vn::app
