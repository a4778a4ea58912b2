/*
 * Builds the three-step word search page around a wordindex::WordSearch. The constructor holds an
 * IndexUse, opens the database index and creates the search, in that order. On any failure it
 * tells the user and returns before a control exists, so search_ stays null and ready() is false.
 * Each button action calls one WordSearch method, then redraws the hit list or the AND and OR
 * lists and the Next Block state from it. An evaluation hands its results to the browse through
 * the search-result file, the stored contexts and a posted event; an accepted close releases
 * search, index and use.
 */
#include "app/word_search_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/numbered_event.h"
#include "app/record_text.h"
#include "browse/view_context.h"
#include "wordindex/admin_store.h"

namespace vn::app {

namespace {

// Flat single-level list with the last column taking the spare width; uniform row heights let the
// view size rows without measuring each one.
QTreeWidget* makeList(const QStringList& headers, QWidget* parent) {
  auto* l = new QTreeWidget(parent);
  l->setHeaderLabels(headers);
  l->setRootIsDecorated(false);
  l->setUniformRowHeights(true);
  l->header()->setStretchLastSection(true);
  return l;
}

QString hitsText(int32_t count) { return QString::number(count); }

}  // namespace

WordSearchWindow::WordSearchWindow(Session& session, WindowRegistry* registry, QWidget* parent)
    : ThreadWindow(registry, kFindGroup, "WordSearch", parent), session_(session) {
  setWindowTitle(" Word Search");
  store::Archive& a = *session.archive;
  UserChannel& user = a.channel();

  // The index must exist, have entries and not be in the middle of a run.
  if (a.forumNumber != 0 && a.hasEngine()) {
    // When the use is not granted the user is told and the constructor stops here with search_
    // null.
    use_ = std::make_unique<wordindex::IndexUse>(a, wordindex::IndexUse::Kind::Search);
    if (!use_->granted()) {
      user.message("Search Not Available",
                   "Search Could not be initialized.|The word index is being built; try again when indexing "
                   "has finished.");
      return;
    }
    index_ = std::make_unique<wordindex::DatabaseIndex>(a);
    // An index without pair records counts as not built: index_ is dropped and the constructor
    // stops the same way.
    if (index_->files().pairRecords() == 0) {
      user.message("Search Not Available",
                   "Search Could not be initialized.|The database has no word index yet: build it with "
                   "Indexing > Build Word Index.");
      index_.reset();
      return;
    }
    std::vector<std::string> ignored;
    index_->files().loadIgnoreList(&ignored);
    const auto opts = wordindex::loadIndexOptions(a);
    // The ignored words go in as a set for lookup; the match limit comes from the stored index
    // options, or 10000 when none load.
    search_ = std::make_unique<wordindex::WordSearch>(
        index_->files(), index_->source(), user, wordindex::loadIndexTables(a), opts ? opts->matchLimit : 10000,
        std::unordered_set<std::string>(ignored.begin(), ignored.end()));
  } else {
    // No database number or no engine: the same message path, and nothing is created.
    user.message("Search Not Available", "Search Could not be initialized.|Try Again Later.");
    return;
  }

  // --- step 1 -----------------------------------------------------------------
  auto* step1 = new QGroupBox("STEP 1 - Input Search Words", this);
  auto* find = new QGroupBox("Find one or more Indexed Words", step1);
  words_ = new QLineEdit(find);
  words_->setMaxLength(256);
  wholeWord_ = new QCheckBox("Whole Word Only?", find);
  soundex_ = new QCheckBox("Soundex?", find);
  startsWith_ = new QCheckBox("Starts With...?", find);
  approximate_ = new QCheckBox("Approximate Match?", find);
  mismatch_ = new QSpinBox(find);
  // The mismatch degree runs 1..9 and starts disabled; the toggled connection below enables it
  // only while Approximate Match is checked.
  mismatch_->setRange(1, 9);
  mismatch_->setValue(1);
  mismatch_->setEnabled(false);
  phrase_ = new QCheckBox("Phrase Search", find);
  memos_ = new QCheckBox("Search Memos?", find);
  memos_->setChecked(true);
  memos_->setToolTip("Look for a phrase in the message texts too, not only in the subjects");
  auto* insertButton = new QPushButton("&Insert", find);
  insertButton->setToolTip("Find the indexed words that match the words typed");
  // Insert is the default button, so Enter in the dialog runs it.
  insertButton->setDefault(true);
  scan_ = new QProgressBar(find);
  scan_->setRange(0, 100);
  scan_->setValue(0);
  scan_->setFormat("%p%");
  scan_->setToolTip("Finding a Keyword: how much of the word list has been read");
  auto* findForm = new QFormLayout(find);
  findForm->addRow("Indexed Words(s) Separated by a Space:", words_);
  auto* checks = new QHBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(wholeWord_), static_cast<QWidget*>(startsWith_),
                     static_cast<QWidget*>(soundex_), static_cast<QWidget*>(phrase_), static_cast<QWidget*>(memos_)})
    checks->addWidget(w);
  checks->addStretch();
  findForm->addRow(checks);
  auto* approxRow = new QHBoxLayout;
  approxRow->addWidget(approximate_);
  approxRow->addWidget(new QLabel("Degree of Mismatch:", find));
  approxRow->addWidget(mismatch_);
  approxRow->addStretch();
  approxRow->addWidget(scan_);
  approxRow->addWidget(insertButton);
  findForm->addRow(approxRow);

  hits_ = makeList({"Hits", "Search Word"}, step1);
  // Extended selection lets several hits go to a list in one OR or AND press.
  hits_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* orButton = new QPushButton("OR ---->", step1);
  auto* andButton = new QPushButton("AND ---->", step1);
  auto* addRow = new QHBoxLayout;
  addRow->addWidget(new QLabel("Add Highlighted", step1));
  addRow->addWidget(new QLabel("word(s) to a list:", step1));
  addRow->addWidget(orButton);
  addRow->addWidget(andButton);
  addRow->addStretch();
  auto* s1 = new QVBoxLayout(step1);
  s1->addWidget(find);
  s1->addWidget(hits_, 1);
  s1->addLayout(addRow);

  // --- step 2 -----------------------------------------------------------------
  auto* step2 = new QGroupBox("STEP 2 - Build Search Expression", this);
  and_ = makeList({"", "Search Word", "Hits"}, step2);
  or_ = makeList({"", "Search Word", "Hits"}, step2);
  auto* notButton = new QPushButton("NOT", step2);
  notButton->setToolTip("Turn the highlighted entry into its negation and back");
  auto* deleteButton = new QPushButton("Delete", step2);
  auto* deleteAllButton = new QPushButton("DeleteAll", step2);
  auto* andBox = new QVBoxLayout;
  andBox->addWidget(new QLabel("Must Contain ALL of These:", step2));
  andBox->addWidget(and_);
  auto* orBox = new QVBoxLayout;
  orBox->addWidget(new QLabel("Must Contain One or More of These:", step2));
  orBox->addWidget(or_);
  auto* listsRow = new QHBoxLayout;
  listsRow->addLayout(orBox);
  listsRow->addLayout(andBox);
  auto* editRow = new QHBoxLayout;
  editRow->addWidget(notButton);
  editRow->addWidget(deleteButton);
  editRow->addWidget(deleteAllButton);
  editRow->addStretch();
  auto* s2 = new QVBoxLayout(step2);
  s2->addLayout(listsRow, 1);
  s2->addLayout(editRow);

  // --- step 3 -----------------------------------------------------------------
  auto* step3 = new QGroupBox("STEP 3 - Get the Messages", this);
  auto* getButton = new QPushButton("Get Msgs", step3);
  getButton->setToolTip("Find the messages and show them in the browse");
  nextBlock_ = new QPushButton("Next Block", step3);
  nextBlock_->setToolTip("Continue the search where the last block stopped");
  result_ = new QLabel(step3);
  auto* closeButton = new QPushButton("&Close", step3);
  auto* s3 = new QHBoxLayout(step3);
  s3->addWidget(getButton);
  s3->addWidget(nextBlock_);
  s3->addWidget(result_, 1);
  s3->addWidget(closeButton);

  auto* layout = new QVBoxLayout(this);
  // Stretch 3:2 gives step 1 more of the spare height than step 2; step 3 keeps its natural
  // height.
  layout->addWidget(step1, 3);
  layout->addWidget(step2, 2);
  layout->addWidget(step3);

  connect(approximate_, &QCheckBox::toggled, mismatch_, &QSpinBox::setEnabled);
  connect(insertButton, &QPushButton::clicked, this, [this] { insert(); });
  connect(words_, &QLineEdit::returnPressed, this, [this] { insert(); });
  connect(orButton, &QPushButton::clicked, this, [this] { addToOr(); });
  connect(andButton, &QPushButton::clicked, this, [this] { addToAnd(); });
  connect(notButton, &QPushButton::clicked, this, [this] { toggleNot(); });
  connect(deleteButton, &QPushButton::clicked, this, [this] { deleteEntry(); });
  connect(deleteAllButton, &QPushButton::clicked, this, [this] { deleteAll(); });
  connect(getButton, &QPushButton::clicked, this, [this] { getMessages(); });
  connect(nextBlock_, &QPushButton::clicked, this, [this] { nextBlock(); });
  connect(closeButton, &QPushButton::clicked, this, [this] { closeAsUser(this); });
  // lastList_ records which of the two lists the user touched last, so NOT and Delete act on that
  // list's current row.
  connect(and_, &QTreeWidget::itemPressed, this, [this] { lastList_ = wordindex::QueryList::And; });
  connect(or_, &QTreeWidget::itemPressed, this, [this] { lastList_ = wordindex::QueryList::Or; });
  // A null current item, as when a list is cleared, leaves lastList_ as it was.
  connect(and_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* i) {
    if (i) lastList_ = wordindex::QueryList::And;
  });
  connect(or_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* i) {
    if (i) lastList_ = wordindex::QueryList::Or;
  });
  // Sets Next Block from the search's state before the window is shown.
  updateButtons();
  resize(720, 640);
}

// Members are destroyed in reverse declaration order: search_, then index_, then use_, the same
// order closeEvent uses.
WordSearchWindow::~WordSearchWindow() = default;

// Reads every control at the time of the call; the mismatch degree is passed even when Approximate
// Match is off.
wordindex::FindOptions WordSearchWindow::options() const {
  wordindex::FindOptions o;
  o.match.wholeWord = wholeWord_->isChecked();
  o.match.startsWith = startsWith_->isChecked();
  o.match.soundex = soundex_->isChecked();
  o.match.approximate = approximate_->isChecked();
  o.match.mismatch = mismatch_->value();
  o.phrase = phrase_->isChecked();
  o.searchMemos = memos_->isChecked();
  return o;
}

bool WordSearchWindow::insert() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  scan_->setValue(0);
  // The words go through toRecordText before the search; the progress callback moves the bar to
  // each reported percent and returns true every time.
  const bool found = search_->findWords(toRecordText(words_->text()), options(), [this](int percent) {
    scan_->setValue(percent);
    return true;
  });
  QApplication::restoreOverrideCursor();
  // Both views are rebuilt after a find, and Next Block is updated from the search's state.
  showHits();
  showLists();
  updateButtons();
  // Only with a registry: when the typed words included an ignored word and the user answers Yes,
  // the standard search event goes to the browse window named for the database kind; nothing is
  // posted when that browse is not open.
  if (search_->metIgnoredWord() && registry()) {
    // Offer the standard search of the browse, which reads the texts.
    if (session_.archive->channel().ask("Word Not Indexed",
                                        "Would you like to search the message texts with the Standard Search "
                                        "instead?",
                                        {Button::Yes, Button::No}, Button::No) == Button::Yes) {
      const char* browse = KindOf(session_.archive->forumType) == DatabaseKind::Mail ? "BrowseMail" : "BrowseMsgNmbr";
      if (WindowRegistry::Id id = registry()->getId(browse)) registry()->post(id, ev::kStandardSearch);
    }
  }
  return found;
}

void WordSearchWindow::showHits() {
  hits_->clear();
  for (const auto& h : search_->hits()) {
    auto* item = new QTreeWidgetItem(hits_, {hitsText(h.count), fromRecordText(h.word)});
    item->setTextAlignment(0, Qt::AlignRight);
  }
  // The first hit is selected so OR or AND work without a click.
  if (hits_->topLevelItemCount() > 0) hits_->topLevelItem(0)->setSelected(true);
  hits_->resizeColumnToContents(0);
}

void WordSearchWindow::showLists() {
  auto fill = [](QTreeWidget* w, const std::vector<wordindex::QueryEntry>& l) {
    // The current row index survives the rebuild. Example: row 2 current and the list now has 2
    // entries, so index 2 is out of range and no row is current.
    const int current = w->currentItem() ? w->indexOfTopLevelItem(w->currentItem()) : -1;
    w->clear();
    for (const auto& e : l)
      new QTreeWidgetItem(w, {e.negated ? "NOT" : "", fromRecordText(e.word), hitsText(e.count)});
    if (current >= 0 && current < w->topLevelItemCount()) w->setCurrentItem(w->topLevelItem(current));
    w->resizeColumnToContents(0);
  };
  fill(and_, search_->andList());
  fill(or_, search_->orList());
}

bool WordSearchWindow::addHits(wordindex::QueryList list) {
  std::vector<int> rows;
  // The rows are sorted so addHits always receives them in ascending order, whatever order
  // selectedItems() returns.
  for (QTreeWidgetItem* i : hits_->selectedItems()) rows.push_back(hits_->indexOfTopLevelItem(i));
  std::sort(rows.begin(), rows.end());
  const bool ok = search_->addHits(list, rows);
  showLists();
  updateButtons();
  return ok;
}

bool WordSearchWindow::addToAnd() { return addHits(wordindex::QueryList::And); }
bool WordSearchWindow::addToOr() { return addHits(wordindex::QueryList::Or); }

std::pair<wordindex::QueryList, int> WordSearchWindow::picked() const {
  // Row is -1 when the list last touched has no current item; the pair goes to WordSearch as it
  // is.
  QTreeWidget* w = lastList_ == wordindex::QueryList::And ? and_ : or_;
  QTreeWidgetItem* i = w->currentItem();
  return {lastList_, i ? w->indexOfTopLevelItem(i) : -1};
}

bool WordSearchWindow::toggleNot() {
  const auto [list, row] = picked();
  const bool ok = search_->toggleNot(list, row);
  showLists();
  updateButtons();
  return ok;
}

bool WordSearchWindow::deleteEntry() {
  const auto [list, row] = picked();
  const bool ok = search_->remove(list, row);
  showLists();
  updateButtons();
  return ok;
}

void WordSearchWindow::deleteAll() {
  search_->removeAll();
  showLists();
  updateButtons();
}

bool WordSearchWindow::getMessages() { return evaluate(false); }
bool WordSearchWindow::nextBlock() { return evaluate(true); }

bool WordSearchWindow::evaluate(bool next) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Waits under a busy cursor; handOver runs even when nothing was found, so the result label is
  // always refreshed.
  const bool found = next ? search_->nextBlock() : search_->getMessages();
  QApplication::restoreOverrideCursor();
  handOver();
  updateButtons();
  return found;
}

void WordSearchWindow::handOver() {
  const auto& results = search_->results();
  // Example: 25 results with more left read "25 messages found - Next Block finds more".
  result_->setText(QString("%1 messages found").arg(results.size()) +
                   (search_->moreToSearch() ? " - Next Block finds more" : ""));
  // With no results the browse is left as it was.
  if (results.empty()) return;
  store::Archive& a = *session_.archive;
  // A nonzero code from writing the result file stops the hand-over after the warning, so no mark
  // or context is stored and the browse is not told.
  if (int rc = wordindex::writeSearchResults(a, results)) {
    a.channel().message("Warning!", "The search result could not be written:|error " + std::to_string(rc) + ".");
    return;
  }
  browse::SearchMark mark;
  // The matched words go into the search mark for the browse's text pane.
  mark.words = search_->matchedWords();
  session_.contexts.storeMark(mark);
  // Mail databases get a mail context, all other kinds a message context, each switched to its
  // search-result view.
  const bool mail = KindOf(a.forumType) == DatabaseKind::Mail;
  if (mail) {
    browse::MailContext c;
    c.view = browse::MailView::SearchResult;
    session_.contexts.store(c);
  } else {
    browse::MessageContext c;
    c.view = browse::MessageView::SearchResult;
    session_.contexts.store(c);
  }
  // The load-context event reaches the browse only when the registry finds it open under the name
  // for the database kind.
  if (registry())
    if (WindowRegistry::Id id = registry()->getId(mail ? "BrowseMail" : "BrowseMsgNmbr"))
      registry()->post(id, ev::kLoadContext);
}

void WordSearchWindow::updateButtons() {
  // Next Block is usable only while the search reports more to read and the last evaluation found
  // something.
  nextBlock_->setEnabled(search_->moreToSearch() && !search_->results().empty());
}

void WordSearchWindow::closeEvent(QCloseEvent* e) {
  // The base class decides whether the close goes ahead; a refused close keeps the search intact.
  ThreadWindow::closeEvent(e);
  // Only an accepted close releases the members, in reverse order of construction: search_, then
  // index_, then use_.
  if (e->isAccepted()) {
    // The index goes with the registration: the frame may start an indexing
    // run as soon as the desk is clear.
    search_.reset();
    index_.reset();
    use_.reset();
  }
}

}  // namespace vn::app
