#include "app/browse_window.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/export_window.h"
#include "app/main_window.h"
#include "app/numbered_event.h"
#include "app/record_list_model.h"
#include "app/record_list_view.h"
#include "app/session.h"
#include "app/text_pane.h"
#include "browse/text_pages.h"
#include "export/layouts.h"
#include "export/store_source.h"
#include "browse/view_position.h"
#include "store/access/access.h"
#include "base/date_serial.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"
#include "wordindex/database_index.h"

// Resources of a static library must be registered by name, outside any
// namespace.
static void initBrowseIcons() {
  Q_INIT_RESOURCE(browse_icons);
}

namespace vn::app {

namespace file = store::file;

namespace {

// How long the browse waits before it asks again whether its find dialog
// and thread tree have closed.
constexpr int kCloseRetryMs = 20;

// A colour of the display settings: a Windows colour value, 0x00BBGGRR.
QColor settingColour(store::Archive& a, int setting, uint32_t fallback) {
  int32_t v = 0;
  if (!store::konfig(a, store::konfig_op::kGetDisplay, setting, &v) || v <= 0)
    v = static_cast<int32_t>(fallback);
  return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

}  // namespace

BrowseWindow::BrowseWindow(Session& session, WindowRegistry* registry, MainWindow* frame,
                           const QString& threadName, int recordFile, QWidget* parent)
    : ThreadWindow(registry, kNotToolsGroup, threadName, parent),
      session_(session),
      frame_(frame),
      recordFile_(recordFile),
      recordSize_(store::findFile(recordFile)->recordSize),
      scratch_(recordSize_) {
  ctx_.row.assign(recordSize_, 0);
  buildWidgets();
}

BrowseWindow::~BrowseWindow() {
  releaseFiles();
}

void BrowseWindow::releaseFiles() {
  if (openFiles_.empty()) return;
  model_->setSource(nullptr, 0, {}, {});
  store::Archive& a = *session_.archive;
  for (int f : openFiles_) store::opClose(a, store::open_mode::kRelease, {f});
  openFiles_.clear();
}

// --- building and opening -------------------------------------------------------

void BrowseWindow::buildWidgets() {
  tabs_ = new QTabBar(this);
  tabs_->setObjectName("Views");
  tabs_->setContextMenuPolicy(Qt::CustomContextMenu);
  tabs_->setExpanding(false);
  limit_ = new QCheckBox("Limit", this);
  previous_ = new QToolButton(this);
  next_ = new QToolButton(this);
  previous_->setArrowType(Qt::LeftArrow);
  next_->setArrowType(Qt::RightArrow);
  lookup_ = new QComboBox(this);
  lookup_->setMinimumContentsLength(20);
  bookmark_button_ = new QToolButton(this);
  bookmark_button_->setObjectName("BookMark");
  bookmark_button_->setIconSize(QSize(20, 20));
  date_ = new QDateEdit(QDate::currentDate(), this);
  date_->setCalendarPopup(true);
  findDate_ = new QPushButton("Find Date", this);
  model_ = new RecordListModel(this);
  list_ = new RecordListView(this);
  list_->setListModel(model_);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  paneSlot_ = new QWidget(this);
  paneSlot_->setObjectName("TextPaneSlot");
  auto* paneLayout = new QVBoxLayout(paneSlot_);
  paneLayout->setContentsMargins(0, 0, 0, 0);
  pane_ = new TextPane(paneSlot_);
  paneLayout->addWidget(pane_);

  toolRow_ = new QHBoxLayout;
  toolRow_->addWidget(limit_);
  toolRow_->addWidget(previous_);
  toolRow_->addWidget(next_);
  toolRow_->addWidget(lookup_);
  toolRow_->addStretch(1);
  toolRow_->addWidget(date_);
  toolRow_->addWidget(findDate_);
  toolRow_->addWidget(bookmark_button_);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->addWidget(list_);
  splitter->addWidget(paneSlot_);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addLayout(toolRow_);
  layout->addWidget(splitter, 1);

  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    if (index >= 0 && index + 1 != ctx_.view) setView(index + 1);
  });
  connect(tabs_, &QWidget::customContextMenuRequested, this, &BrowseWindow::showSortMenu);
  connect(limit_, &QCheckBox::toggled, this, [this](bool on) {
    if (on != ctx_.limited) setLimited(on);
  });
  connect(previous_, &QToolButton::clicked, this, [this] { stepGroup(false); });
  connect(next_, &QToolButton::clicked, this, [this] { stepGroup(true); });
  connect(lookup_, &QComboBox::activated, this,
          [this](int index) { chooseCode(lookup_->itemData(index).toUInt()); });
  connect(bookmark_button_, &QToolButton::clicked, this, &BrowseWindow::pressBookmark);
  connect(findDate_, &QPushButton::clicked, this, [this] {
    const QDate d = date_->date();
    findDate(dateSerial(d.day(), d.month(), d.year()));
  });
  connect(list_, &QWidget::customContextMenuRequested, this, &BrowseWindow::showStatusMenu);
  connect(list_, &RecordListView::rowAction, this, [this](ListAction action, int) {
    if (action == ListAction::Close) closeAsUser(this);
  });
  connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (!positioning_) rowChanged(current.isValid() ? current.row() : -1);
          });
}

void BrowseWindow::readPreferences() {
  store::Archive& a = *session_.archive;
  tabColour_ = settingColour(a, 22, 255);
  keepColour_ = settingColour(a, 24, 8388608);
  deleteColour_ = settingColour(a, 25, 255);
  int32_t size = 0;
  std::string name;
  if (store::konfig(a, store::konfig_op::kGetDisplay, 33, &size, &name) && !name.empty()) {
    QFont f = list_->font();
    f.setFamily(fromRecordText(name).trimmed());
    if (size > 0) f.setPointSize(size);
    list_->setFont(f);
  }
  date_->setDisplayFormat(session_.dateFormat == 2    ? "MM-dd-yyyy"
                          : session_.dateFormat == 6  ? "dd-MM-yyyy"
                          : session_.dateFormat == 10 ? "yyyy-MM-dd"
                                                      : QLocale().dateFormat(QLocale::ShortFormat));
}

bool BrowseWindow::askDeleteDatabase() {
  store::Archive& a = *session_.archive;
  if (browse::loadDatabaseStatus(a) != store::mark::kDelete) return false;
  auto clipped = [](std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  const Button answer =
      a.channel().ask(clipped(store::callNeo(a, 51)),
                      clipped(store::callNeo(a, 52)) + "\r\n" + clipped(store::callNeo(a, 53)),
                      {Button::Yes, Button::No}, Button::No);
  if (answer == Button::Yes) return true;
  browse::setStatus(a, browse::StatusTarget::Database, 0, store::mark::kNormal);
  return false;
}

void BrowseWindow::open() {
  readPreferences();
  // The question comes before anything of the database is read or shown.
  if (askDeleteDatabase()) {
    if (frame_) postNumbered(frame_, ev::kDatabaseDeleted);
    return;
  }
  store::Archive& a = *session_.archive;
  openFiles_ = filesToOpen();
  for (int f : openFiles_) store::opClose(a, store::open_mode::kShared, {f});
  opened_ = true;
  if (frame_) postNumbered(frame_, ev::kBrowseOpened);

  for (int v = 1; v <= viewCount(); ++v) {
    tabs_->addTab(tabText(v));
    tabs_->setTabToolTip(v - 1, QString::fromLatin1(info(v).tooltip));
  }
  QStringList headers;
  for (const Column& c : columns()) headers << QString::fromLatin1(c.header);
  model_->setSource(a.file(recordFile_), idKey(), headers,
                    [this](const void* rec, int column, int role) { return format(rec, column, role); });
  // A dialog unit is a quarter of the average width of the letters.
  const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const int charWidth = list_->fontMetrics().horizontalAdvance(letters) / int(letters.size());
  const std::vector<Column> cols = columns();
  // Date and time get the width of their longest text (and the first column
  // room for the status icon), the subject room for a readable line; the
  // last column takes what is left.
  const QFontMetrics fm = list_->fontMetrics();
  const int icon = list_->style()->pixelMetric(QStyle::PM_SmallIconSize) + 6;
  for (std::size_t i = 0; i < cols.size(); ++i) {
    const QString header = QString::fromLatin1(cols[i].header);
    int width = cols[i].dialogUnits * charWidth / 4 + 12;
    if (header == "Date")
      width = std::max(width, fm.horizontalAdvance(MainWindow::formatDate(QDate(2000, 12, 28), session_.dateFormat)) + 16);
    if (header == "Time")
      width = std::max(width, fm.horizontalAdvance(MainWindow::formatTime(QTime(23, 59), session_.timeFormat)) + 16);
    if (header == "Subject") width = std::max(width, 40 * charWidth);
    if (i == 0) width += icon;
    list_->setColumnWidth(static_cast<int>(i), width);
  }
  ctx_ = Context{};
  ctx_.row.assign(recordSize_, 0);
  showView();
  resize(820, 560);
}

// --- the view -------------------------------------------------------------------

void BrowseWindow::showView() {
  store::Archive& a = *session_.archive;
  clearCaches();
  fillLookup();
  if (rowsOf(ctx_, &rows_) != 0) {
    // A view that cannot be read shows no rows rather than the whole file.
    rows_ = browse::ViewRows{};
    rows_.isSet = true;
  }
  store::RecordFile* f = a.file(recordFile_);
  if (rows_.isSet) {
    const int key = idKey();
    model_->setIdList(rows_.set, [this, f, key](uint32_t id, void* rec) {
      std::vector<char>& k = scratch_;
      std::fill(k.begin(), k.end(), 0);
      setIdOf(k.data(), id);
      return f->get(key, k.data(), rec);
    });
  } else {
    model_->setKeyRange(rows_.key, rows_.low, rows_.within);
  }
  int row = idOf(ctx_.row.data()) != 0 ? rowOf(ctx_.row.data()) : -1;
  if (row < 0) row = 0;
  selectRow(model_->rowCount() > 0 ? row : -1);
  updateControls();
  updateTitle();
}

void BrowseWindow::setView(int number) {
  if (number < 1 || number > viewCount() || !controlsEnabled_) {
    updateControls();
    return;
  }
  if (number != ctx_.view) {
    ctx_.view = number;
    ctx_.limited = false;
    ctx_.order = browse::SetOrder::Source;
  }
  showView();
}

void BrowseWindow::setLimited(bool on) {
  const bool limitable = !info(ctx_.view).limitTooltip.empty();
  ctx_.limited = on && limitable && idOf(ctx_.row.data()) != 0;
  showView();
}

bool BrowseWindow::stepGroup(bool forward) {
  if (!ctx_.limited || idOf(ctx_.row.data()) == 0) return false;
  std::vector<char> first(recordSize_);
  if (stepGroupOf(ctx_, forward, first.data()) != 0) return false;
  // Within the shown rows (the threads of a limited section) only the
  // highlight moves; else the view is limited to the new group.
  if (positionOn(first.data())) return true;
  ctx_.row = first;
  showView();
  return true;
}

void BrowseWindow::chooseCode(uint32_t codeId) {
  if (codeClass(ctx_.view) == 0 || !controlsEnabled_) return;
  ctx_.codeId = codeId;
  showView();
}

void BrowseWindow::sortSet(browse::SetOrder order) {
  if (!info(ctx_.view).isSet || !controlsEnabled_) return;
  ctx_.order = order;
  showView();
}

QStringList BrowseWindow::sortMenuTexts() const {
  QStringList texts;
  for (const auto& [text, order] : sortChoices())
    texts << (order == ctx_.order ? "+" : "") + QString::fromLatin1(text);
  return texts;
}

void BrowseWindow::fillLookup() {
  const uint8_t cls = codeClass(ctx_.view);
  lookup_->clear();
  if (cls == 0) return;
  store::RecordFile* codes = session_.archive->file(file::kCodes);
  store::CodesRecord k, r;
  k.type = cls;
  bool found = false;
  if (codes && codes->setByKey(store::CodesRecord::kClassKey, &k) == 0) {
    while (codes->next(&r) == 0 && r.type == cls) {
      lookup_->addItem(fromRecordText(r.index.str()), r.id);
      if (r.id == ctx_.codeId) found = true;
    }
  }
  // A code of another class (or none yet): the first of the list.
  if (!found) ctx_.codeId = lookup_->count() > 0 ? lookup_->itemData(0).toUInt() : 0;
  lookup_->setCurrentIndex(lookup_->findData(ctx_.codeId));
}

void BrowseWindow::updateControls() {
  const browse::ViewInfo& vi = info(ctx_.view);
  const bool on = controlsEnabled_;
  {
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(ctx_.view - 1);
  }
  for (int i = 0; i < tabs_->count(); ++i)
    tabs_->setTabTextColor(i, i == ctx_.view - 1 ? tabColour_ : palette().color(QPalette::WindowText));
  tabs_->setEnabled(on);
  const bool limitable = !vi.limitTooltip.empty();
  {
    const QSignalBlocker block(limit_);
    limit_->setChecked(ctx_.limited);
  }
  limit_->setVisible(limitable);
  limit_->setToolTip(QString::fromLatin1(vi.limitTooltip));
  limit_->setEnabled(on && model_->rowCount() > 0);
  previous_->setVisible(limitable);
  next_->setVisible(limitable);
  previous_->setToolTip(QString::fromLatin1(vi.previousText));
  next_->setToolTip(QString::fromLatin1(vi.nextText));
  previous_->setEnabled(on && ctx_.limited);
  next_->setEnabled(on && ctx_.limited);
  const uint8_t cls = codeClass(ctx_.view);
  lookup_->setVisible(cls != 0);
  lookup_->setToolTip(cls == 1 ? "Look up keyword" : "Look up topic");
  lookup_->setEnabled(on);
  date_->setEnabled(on);
  findDate_->setEnabled(on);
  bookmark_button_->setEnabled(on);
  updateBookmarkButton();
}

void BrowseWindow::updateTitle() {
  store::RecordFile* f = session_.archive->file(recordFile_);
  QString name = fromRecordText(session_.archive->description);
  while (name.endsWith(' ')) name.chop(1);
  setWindowTitle(titlePrefix() + name + titleCountPrefix() + QString::number(f ? f->records() : 0) + "]");
}

// --- highlighting -------------------------------------------------------------------

int BrowseWindow::rowOf(const void* rec) {
  const uint32_t id = idOf(rec);
  if (id == 0) return -1;
  if (model_->isIdList()) {
    auto it = std::find(rows_.set.begin(), rows_.set.end(), id);
    return it == rows_.set.end() ? -1 : static_cast<int>(it - rows_.set.begin());
  }
  store::RecordFile* f = session_.archive->file(recordFile_);
  std::vector<char> key(recordSize_, 0), found(recordSize_);
  setIdOf(key.data(), id);
  if (f->get(idKey(), key.data(), found.data()) != 0) return -1;
  if (model_->isRanged()) return model_->rowOfPosition(f->position());
  uint64_t before = 0;
  if (browse::recordsBefore(*f, rows_.key, found.data(), &before) != 0) return -1;
  return before < static_cast<uint64_t>(model_->rowCount()) ? static_cast<int>(before) : -1;
}

bool BrowseWindow::positionOn(const void* rec) {
  const int row = rowOf(rec);
  if (row < 0) return false;
  selectRow(row);
  return true;
}

bool BrowseWindow::findDate(int32_t date) {
  if (!controlsEnabled_ || date <= 0) return false;
  if (ctx_.view != dateView()) setView(dateView());
  std::vector<char> key(recordSize_, 0);
  dateKeyRecord(date, key.data());
  uint64_t before = 0;
  if (browse::recordsBefore(*session_.archive->file(recordFile_), rows_.key, key.data(), &before) != 0 ||
      before >= static_cast<uint64_t>(model_->rowCount()))
    return false;
  selectRow(static_cast<int>(before));
  return true;
}

void BrowseWindow::selectRow(int row) {
  positioning_ = true;
  if (row >= 0) list_->goToRow(row);
  positioning_ = false;
  rowChanged(row >= 0 ? list_->currentRow() : -1);
}

bool BrowseWindow::currentRecord(void* rec) const {
  const int row = list_->currentRow();
  return row >= 0 && model_->recordAt(row, rec);
}

void BrowseWindow::rowChanged(int row) {
  if (row >= 0 && model_->recordAt(row, ctx_.row.data())) {
    showInPane(ctx_.row.data());
  } else {
    std::fill(ctx_.row.begin(), ctx_.row.end(), 0);
    shownSubject_.clear();
    shownText_.clear();
    pane_->clear();
  }
  publish();
}

void BrowseWindow::showInPane(const void* rec) {
  shownSubject_ = subjectOf(rec);
  shownText_.clear();
  store::RecordFile* texts = session_.archive->file(file::kMsgText);
  store::MsgTextRecord k, r;
  k.msgNumber = idOf(rec);
  // A message without its text record shows an empty text.
  if (texts && texts->get(store::MsgTextRecord::kIdKey, &k, &r, &shownText_) != 0) shownText_.clear();
  pane_->showMessage(shownSubject_, shownText_);
  // The search-result view marks the words the word search found.
  const browse::SearchMark& mark = session_.contexts.mark();
  if (ctx_.view == viewCount() && !mark.words.empty()) {
    if (!wordTables_) wordTables_ = wordindex::loadIndexTables(*session_.archive);
    pane_->markWords(mark.words, *wordTables_);
  }
}

void BrowseWindow::publish() {
  storeContext(ctx_);
}

void BrowseWindow::moveList(int listKey) {
  const int rows = model_->rowCount();
  if (rows == 0) return;
  const int page =
      std::max(1, list_->viewport()->height() / std::max(1, list_->verticalHeader()->defaultSectionSize()));
  int row = std::max(0, list_->currentRow());
  switch (static_cast<ListKey>(listKey)) {
    case ListKey::Previous:
      --row;
      break;
    case ListKey::Next:
      ++row;
      break;
    case ListKey::PageUp:
      row -= page;
      break;
    case ListKey::PageDown:
      row += page;
      break;
    case ListKey::First:
      row = 0;
      break;
    case ListKey::Last:
      row = rows - 1;
      break;
  }
  selectRow(std::clamp(row, 0, rows - 1));
}

// --- status menu ------------------------------------------------------------------

QVariant BrowseWindow::statusColour(uint8_t mark) const {
  if (mark == store::mark::kKeep) return keepColour_;
  if (mark == store::mark::kDelete) return deleteColour_;
  return {};
}

QVariant BrowseWindow::statusMark(uint8_t mark, int role) const {
  // Colour alone does not tell Keep (navy) from a plain line (black): the
  // first column carries an icon and a tooltip as well.
  if (mark != store::mark::kKeep && mark != store::mark::kDelete) return {};
  const bool keep = mark == store::mark::kKeep;
  if (role == Qt::DecorationRole)
    return style()->standardIcon(keep ? QStyle::SP_DialogApplyButton : QStyle::SP_TrashIcon);
  if (role == Qt::ToolTipRole) return keep ? QString("Marked Keep") : QString("Marked for deletion");
  return {};
}

QStringList BrowseWindow::statusMenuTexts() const {
  QStringList texts;
  for (const StatusChoice& c : statusChoices()) texts << (c.text ? QString::fromLatin1(c.text) : QString());
  return texts;
}

bool BrowseWindow::applyStatus(int index) {
  std::vector<StatusChoice> choices;
  for (const StatusChoice& c : statusChoices())
    if (c.text) choices.push_back(c);
  const int row = list_->currentRow();
  if (index < 0 || index >= static_cast<int>(choices.size()) || row < 0) return false;
  std::vector<char> rec(recordSize_);
  if (!model_->recordAt(row, rec.data())) return false;
  const StatusChoice& c = choices[static_cast<std::size_t>(index)];
  if (!browse::setStatus(*session_.archive, c.target, statusId(rec.data(), c.target), c.mark)) return false;
  model_->refresh(RecordListModel::Refresh::CurrentRow, row);
  clearCaches();
  model_->recordAt(row, ctx_.row.data());
  publish();
  return true;
}

void BrowseWindow::showStatusMenu(const QPoint& at) {
  const int row = list_->rowAt(at.y());
  if (row < 0) return;
  selectRow(row);
  QMenu menu(this);
  int index = 0;
  for (const StatusChoice& c : statusChoices()) {
    if (!c.text) {
      menu.addSeparator();
      continue;
    }
    const int i = index++;
    menu.addAction(QString::fromLatin1(c.text), this, [this, i] { applyStatus(i); });
  }
  menu.exec(list_->viewport()->mapToGlobal(at));
}

void BrowseWindow::showSortMenu(const QPoint& at) {
  const int tab = tabs_->tabAt(at);
  if (tab < 0 || tab + 1 != ctx_.view || !info(ctx_.view).isSet || !controlsEnabled_) return;
  QMenu menu(this);
  const QStringList texts = sortMenuTexts();
  const auto choices = sortChoices();
  for (int i = 0; i < texts.size(); ++i) {
    const browse::SetOrder order = choices[static_cast<std::size_t>(i)].second;
    menu.addAction(texts[i], this, [this, order] { sortSet(order); });
  }
  menu.exec(tabs_->mapToGlobal(at));
}

// --- bookmark -------------------------------------------------------------------------

void BrowseWindow::pressBookmark() {
  if (!controlsEnabled_) return;
  if (bookmark_) {
    ctx_ = *bookmark_;
    bookmark_.reset();
    showView();
  } else {
    bookmark_ = ctx_;
  }
  updateBookmarkButton();
}

void BrowseWindow::updateBookmarkButton() {
  initBrowseIcons();
  const bool held = bookmark_.has_value();
  bookmark_button_->setIcon(QIcon(held ? ":/browse/alert.png" : ":/browse/alertno.png"));
  bookmark_button_->setToolTip(held ? "Reset to BookMark" : "Set BookMark");
}

// --- events -----------------------------------------------------------------------------

void BrowseWindow::setViewControlsEnabled(bool on) {
  controlsEnabled_ = on;
  updateControls();
}

void BrowseWindow::loadStored(bool keepBookmark) {
  Context c = loadContext();
  if (c.view < 1 || c.view > viewCount()) return;
  if (keepBookmark) bookmark_ = ctx_;
  ctx_ = std::move(c);
  showView();
}

void BrowseWindow::startFrameWindow(const QString& threadName) {
  publish();
  if (frame_) frame_->startWindow(threadName);
}

void BrowseWindow::copyMessage() {
  // The highlighted message in the report layout between the quote lines,
  // wrapped as the export preferences say.
  if (list_->currentRow() < 0) return;
  const Context c = loadContext();
  if (c.row.empty()) return;
  const uint32_t id = idOf(c.row.data());
  store::Archive& a = *session_.archive;
  exporting::ExportMessage m;
  if (!exporting::readMessage(a, id, &m)) return;
  QGuiApplication::clipboard()->setText(
      fromRecordText(exporting::clipboardText(m, exporting::preferredTextOptions(a))));
}

QString BrowseWindow::dateText(int32_t date) const {
  if (date <= 0) return {};
  const CivilDate d = civilDate(date);
  return MainWindow::formatDate(QDate(d.year, d.month, d.day), session_.dateFormat);
}

QString BrowseWindow::timeText(int32_t time) const {
  if (time <= 0) return {};
  const ClockTime t = clockTime(time);
  return MainWindow::formatTime(QTime(t.hours, t.minutes, t.seconds), session_.timeFormat);
}

void BrowseWindow::numberedEvent(int number, int param) {
  if (closing_) return;  // closed: its files are released
  switch (number) {
    case ev::kFindStarted:
      setViewControlsEnabled(false);
      break;
    case ev::kFindStopped:
    case ev::kFindClosed:
      setViewControlsEnabled(true);
      break;
    case ev::kFindHitSubject:
    case ev::kFindHitText:
    case ev::kShowContextRow: {
      const Context c = loadContext();
      if (!c.row.empty()) positionOn(c.row.data());
      if (number == ev::kShowContextRow)
        pane_->clearHits();
      else
        pane_->markHits(session_.contexts.mark());
      break;
    }
    case ev::kThreadTreeClosed:
    case ev::kClassifyClosed:
    case ev::kExportClosed:
      if (list_->currentRow() >= 0)
        model_->refresh(RecordListModel::Refresh::CurrentRow, list_->currentRow());
      list_->setFocus();
      break;
    case ev::kListKey:
      moveList(param);
      if (registry())
        if (WindowRegistry::Id tree = registry()->getId("ThreadTree"))
          registry()->post(tree, ev::kThreadTree);
      break;
    case ev::kCurrentChanged:
    case ev::kRefreshList:
      showView();
      break;
    case ev::kLoadContext:
      loadStored(true);
      break;
    case ev::kStandardSearch:
      startFrameWindow(findThreadName());
      break;
    case ev::kAttachTopics:
      startFrameWindow("ClassifyTopics");
      break;
    case ev::kTopicsChanged:
      // A key-word or topic view shows the codes and links as they are now.
      if (codeClass(ctx_.view) != 0) showView();
      break;
    case ev::kWordSearch:
      startFrameWindow(kWordSearchThread);
      break;
    case ev::kCopyToClipboard:
      copyMessage();
      break;
    case ev::kExportMessages:
      startFrameWindow(ExportWindow::threadNameOf(exporting::ExportMode::Export));
      break;
    case ev::kPrintMessages:
      startFrameWindow(ExportWindow::threadNameOf(exporting::ExportMode::Print));
      break;
    case ev::kClassifySets:
      startFrameWindow(ExportWindow::threadNameOf(exporting::ExportMode::Classify));
      break;
    case ev::kMessageStatus:
      startFrameWindow(ExportWindow::threadNameOf(exporting::ExportMode::Status));
      break;
    default:
      ThreadWindow::numberedEvent(number, param);
  }
}

void BrowseWindow::closeEvent(QCloseEvent* e) {
  // The find dialog and the thread tree go first; the browse closes on the
  // next pass.
  if (registry()) {
    QList<WindowRegistry::Id> followers = registry()->query(kFindGroup);
    if (WindowRegistry::Id tree = registry()->getId("ThreadTree")) followers.append(tree);
    if (!followers.isEmpty()) {
      for (WindowRegistry::Id id : followers)
        if (QWidget* w = registry()->window(id)) closeAsUser(w);
      e->ignore();
      QTimer::singleShot(kCloseRetryMs, this, [this] { closeAsUser(this); });
      return;
    }
  }
  if (opened_ && !closing_) {
    closing_ = true;
    publish();
    if (frame_) postNumbered(frame_, ev::kBrowseClosed);
  }
  ThreadWindow::closeEvent(e);
  // The files go with the window's registration, not later with the
  // object: the frame may change the current database as soon as the
  // registry is clear.
  if (e->isAccepted()) releaseFiles();
}

}  // namespace vn::app
