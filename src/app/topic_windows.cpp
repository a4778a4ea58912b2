#include "app/topic_windows.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/main_window.h"
#include "app/numbered_event.h"
#include "app/record_text.h"
#include "browse/code_files_store.h"
#include "store/catalogue/catalogue.h"
#include "store/settings/settings.h"

namespace vn::app {

namespace {

constexpr int kIdRole = Qt::UserRole;
constexpr int kFollowMs = 250;  // how often the classification window reads the browse's context

namespace code_type = browse::code_type;

QString count(uint32_t n) {
  return QString::number(n);
}

// The two marks of a classification line: a filled disc with a tick, and
// an empty ring.
QIcon markIcon(bool classified) {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  if (classified) {
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(40, 140, 60));
    g.drawEllipse(1, 1, 14, 14);
    g.setPen(QPen(Qt::white, 2));
    g.drawPolyline(QPolygon({QPoint(4, 8), QPoint(7, 11), QPoint(12, 5)}));
  } else {
    g.setPen(QPen(QColor(130, 130, 130), 1.5));
    g.setBrush(Qt::NoBrush);
    g.drawEllipse(2, 2, 12, 12);
  }
  return QIcon(p);
}

void postTo(WindowRegistry* registry, const char* thread, int number) {
  if (registry)
    if (WindowRegistry::Id id = registry->getId(thread)) registry->post(id, number);
}

}  // namespace

// --- TopicsWindow -----------------------------------------------------------------

TopicsWindow::TopicsWindow(Session& session, WindowRegistry* registry, std::unique_ptr<browse::CodeFiles> files,
                           QWidget* parent)
    : ThreadWindow(registry, kNotToolsGroup, "BrowseTopics", parent), session_(session), files_(std::move(files)) {
  list_ = new QTreeWidget(this);
  list_->setColumnCount(2);
  list_->setHeaderLabels({"Topic", "Indexes"});
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->header()->setStretchLastSection(false);
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list_->headerItem()->setTextAlignment(1, Qt::AlignRight);

  insert_ = new QPushButton("&Insert", this);
  change_ = new QPushButton("&Change", this);
  delete_ = new QPushButton("&Delete", this);
  show_ = new QPushButton("&Show", this);
  auto* close = new QPushButton("Cl&ose", this);
  show_->setToolTip("Show the messages of the highlighted topic in the browse");
  insert_->setToolTip("Add a new topic");
  change_->setToolTip("Change the name of the highlighted topic");
  delete_->setToolTip("Delete the highlighted topic and its links to messages");
  connect(insert_, &QPushButton::clicked, this, [this] { runForm(browse::CodeRequest::Insert); });
  connect(change_, &QPushButton::clicked, this, [this] { runForm(browse::CodeRequest::Change); });
  connect(delete_, &QPushButton::clicked, this, [this] { runForm(browse::CodeRequest::Delete); });
  connect(show_, &QPushButton::clicked, this, &TopicsWindow::showMessages);
  connect(close, &QPushButton::clicked, this, [this] { closeAsUser(this); });
  connect(list_, &QTreeWidget::itemActivated, this, [this] { runForm(browse::CodeRequest::Change); });
  connect(list_, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });
  if (registry) connect(registry, &WindowRegistry::changed, this, &TopicsWindow::updateButtons);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(insert_);
  buttons->addWidget(change_);
  buttons->addWidget(delete_);
  buttons->addWidget(show_);
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
  resize(420, 360);
  reload(true);
}

TopicsWindow::~TopicsWindow() = default;

const browse::Code* TopicsWindow::current() const {
  const int row = list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem()) : -1;
  return row >= 0 && row < static_cast<int>(topics_.size()) ? &topics_[row] : nullptr;
}

void TopicsWindow::reload(bool recount, uint32_t highlight) {
  const uint32_t keep = highlight ? highlight : current() ? current()->id : 0;
  if (!files_) {
    topics_.clear();
  } else if (recount) {
    browse::recountTopics(*files_, session_.archive->channel(), &topics_);
  } else if (files_->codesOf(code_type::kTopic, &topics_) != 0) {
    topics_.clear();
  }
  list_->clear();
  QTreeWidgetItem* chosen = nullptr;
  for (const browse::Code& t : topics_) {
    auto* item = new QTreeWidgetItem(list_, {fromRecordText(t.name), count(t.count)});
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setData(0, kIdRole, t.id);
    if (t.id == keep) chosen = item;
  }
  if (!chosen && list_->topLevelItemCount() > 0) chosen = list_->topLevelItem(0);
  list_->setCurrentItem(chosen);
  setWindowTitle(QString::fromStdString(browse::topicsTitle(session_.archive->description, topics_.size())));
  updateButtons();
}

void TopicsWindow::updateButtons() {
  insert_->setEnabled(files_ != nullptr);
  change_->setEnabled(current() != nullptr);
  delete_->setEnabled(current() != nullptr);
  show_->setEnabled(current() != nullptr && browseId() != 0);
}

WindowRegistry::Id TopicsWindow::browseId() const {
  if (!registry()) return 0;
  return registry()->getId(KindOf(session_.archive->forumType) == DatabaseKind::Mail ? "BrowseMail" : "BrowseMsgNmbr");
}

bool TopicsWindow::showMessages() {
  const WindowRegistry::Id browse = browseId();
  if (!current() || browse == 0) return false;
  // The browse shows its topic view of this topic; the view it showed
  // becomes its bookmark.
  if (KindOf(session_.archive->forumType) == DatabaseKind::Mail) {
    browse::MailContext c = session_.contexts.loadMail();
    c.view = browse::MailView::Topic;
    c.limited = false;
    c.codeId = current()->id;
    session_.contexts.store(c);
  } else {
    browse::MessageContext c = session_.contexts.loadMessage();
    c.view = browse::MessageView::Topic;
    c.limited = false;
    c.codeId = current()->id;
    session_.contexts.store(c);
  }
  registry()->post(browse, ev::kLoadContext);
  return true;
}

bool TopicsWindow::runForm(browse::CodeRequest request, const std::function<void(CodeForm&)>& prepare) {
  if (!files_) return false;
  browse::Code code;
  code.type = code_type::kTopic;
  if (request != browse::CodeRequest::Insert) {
    if (!current()) return false;
    code = *current();
  }
  CodeForm form(*files_, session_.archive->channel(), request, code, this);
  bool done;
  if (prepare) {
    prepare(form);
    done = form.result() == QDialog::Accepted;
  } else {
    done = form.exec() == QDialog::Accepted;
  }
  if (!done) return false;
  // The new or changed topic stays highlighted.
  reload(false, request == browse::CodeRequest::Delete ? 0 : form.code().id);
  postTo(registry(), "ClassifyTopics", ev::kTopicsChanged);
  if (registry()) registry()->post(browseId(), ev::kTopicsChanged);
  return true;
}

void TopicsWindow::numberedEvent(int number, int param) {
  if (number == ev::kTopicsChanged) {
    reload(false);
    return;
  }
  ThreadWindow::numberedEvent(number, param);
}

// --- CodeForm -----------------------------------------------------------------------

CodeForm::CodeForm(browse::CodeFiles& files, UserChannel& user, browse::CodeRequest request, browse::Code code,
                   QWidget* parent)
    : QDialog(parent), files_(files), user_(user), request_(request), code_(std::move(code)) {
  const browse::CodeFormTexts texts = browse::codeFormTexts(request);
  const bool keyWord = code_.type == code_type::kKeyWord;
  setWindowTitle(QString::fromLatin1(texts.title));
  name_ = new QLineEdit(fromRecordText(code_.name), this);
  name_->setMaxLength(static_cast<int>(browse::kCodeNameWidth));
  name_->setReadOnly(request == browse::CodeRequest::Delete);
  matchCase_ = new QCheckBox("Match case", this);
  matchWord_ = new QCheckBox("Match word", this);
  matchCase_->setChecked(code_.charCase != 0);
  matchWord_->setChecked(code_.wordOnly != 0);
  matchCase_->setVisible(keyWord);
  matchWord_->setVisible(keyWord);
  matchCase_->setEnabled(request != browse::CodeRequest::Delete);
  matchWord_->setEnabled(request != browse::CodeRequest::Delete);

  auto* form = new QFormLayout;
  form->addRow(keyWord ? "&Search string:" : "&Topic:", name_);
  if (keyWord) {
    form->addRow(QString(), matchCase_);
    form->addRow(QString(), matchWord_);
  }
  if (request != browse::CodeRequest::Insert)
    form->addRow("Indexes:", new QLabel(QString::number(code_.count), this));

  auto* box = new QDialogButtonBox(this);
  accept_ = box->addButton(request == browse::CodeRequest::Delete ? "&Delete" : "&OK", QDialogButtonBox::AcceptRole);
  accept_->setToolTip(QString::fromLatin1(texts.acceptTip));
  accept_->setDefault(true);
  box->addButton(QDialogButtonBox::Cancel);
  connect(accept_, &QPushButton::clicked, this, [this] { save(); });
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(box);
  resize(380, sizeHint().height());
}

bool CodeForm::save() {
  bool ok = false;
  switch (request_) {
    case browse::CodeRequest::Insert: {
      browse::Code c;
      c.type = code_.type;
      c.name = toRecordText(name_->text());
      c.charCase = matchCase_->isChecked();
      c.wordOnly = matchWord_->isChecked();
      ok = browse::addCode(files_, user_, &c);
      if (ok) code_ = c;
      break;
    }
    case browse::CodeRequest::Change: {
      browse::Code edited = code_;
      edited.name = toRecordText(name_->text());
      edited.charCase = matchCase_->isChecked();
      edited.wordOnly = matchWord_->isChecked();
      ok = browse::changeCode(files_, user_, &code_, edited);
      break;
    }
    case browse::CodeRequest::Delete:
      ok = browse::deleteCode(files_, user_, &code_);
      break;
  }
  if (ok) {
    done(QDialog::Accepted);
  } else {
    name_->setFocus();
    name_->selectAll();
  }
  return ok;
}

// --- CodeListDialog ---------------------------------------------------------------------

CodeListDialog::CodeListDialog(Session& session, browse::CodeFiles& files, uint8_t type, QWidget* parent)
    : QDialog(parent) {
  if (files.codesOf(type, &codes_) != 0) codes_.clear();
  setWindowTitle(QString::fromStdString(browse::codeListTitle(session.archive->description, type, codes_.size())));
  list_ = new QTreeWidget(this);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  const bool keyWords = type == code_type::kKeyWord;
  if (keyWords)
    list_->setHeaderLabels({"Search string", "Indexes", "Match case", "Match word", "Updated"});
  else
    list_->setHeaderLabels({"Topic", "Indexes"});
  for (const browse::Code& c : codes_) {
    QStringList cells{fromRecordText(c.name), count(c.count)};
    if (keyWords) {
      cells << (c.charCase ? "Yes" : "No") << (c.wordOnly ? "Yes" : "No")
            << (c.date > 0 ? fromRecordText(store::formatDate(*session.archive, c.date)) : QString());
    }
    auto* item = new QTreeWidgetItem(list_, cells);
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  }
  if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list_->header()->setStretchLastSection(false);
  connect(list_, &QTreeWidget::itemActivated, this, &QDialog::accept);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  box->button(QDialogButtonBox::Ok)->setText("&Select");
  box->button(QDialogButtonBox::Ok)->setEnabled(!codes_.empty());
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addWidget(box);
  resize(keyWords ? 560 : 360, 340);
}

bool CodeListDialog::chosen(browse::Code* code) const {
  const int row = list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem()) : -1;
  if (row < 0 || row >= static_cast<int>(codes_.size())) return false;
  *code = codes_[row];
  return true;
}

// --- ClassifyWindow -----------------------------------------------------------------------

ClassifyWindow::ClassifyWindow(Session& session, WindowRegistry* registry, std::unique_ptr<browse::CodeFiles> files,
                               QWidget* parent)
    : ThreadWindow(registry, kFindGroup, "ClassifyTopics", parent), session_(session), files_(std::move(files)) {
  setWindowTitle(" Attach Topics ");
  tree_ = new QTreeWidget(this);
  tree_->setColumnCount(1);
  tree_->header()->hide();
  tree_->setRootIsDecorated(false);
  tree_->setToolTip("Double-click a topic to attach it to the message or to remove it");
  tree_->installEventFilter(this);
  tree_->viewport()->installEventFilter(this);
  connect(tree_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { toggle(tree_->indexOfTopLevelItem(item)); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);
  resize(260, 360);

  poll_ = new QTimer(this);
  poll_->setInterval(kFollowMs);
  connect(poll_, &QTimer::timeout, this, &ClassifyWindow::follow);
  poll_->start();
  reload();
}

ClassifyWindow::~ClassifyWindow() = default;

QString ClassifyWindow::browseThread() const {
  return KindOf(session_.archive->forumType) == DatabaseKind::Mail ? "BrowseMail" : "BrowseMsgNmbr";
}

void ClassifyWindow::follow() {
  uint32_t message = 0;
  bool changed;
  if (KindOf(session_.archive->forumType) == DatabaseKind::Mail) {
    const browse::MailContext c = session_.contexts.loadMail();
    changed = !(c == mailContext_);
    mailContext_ = c;
    message = c.row.mailId;
  } else {
    const browse::MessageContext c = session_.contexts.loadMessage();
    changed = !(c == messageContext_);
    messageContext_ = c;
    message = c.row.msgNumber;
  }
  if (!changed && followedOnce_) return;
  followedOnce_ = true;
  message_ = message;
  rebuild();
}

void ClassifyWindow::reload() {
  topics_.clear();
  if (files_ && files_->codesOf(code_type::kTopic, &topics_) != 0) topics_.clear();
  followedOnce_ = false;
  follow();
}

void ClassifyWindow::rebuild() {
  lines_.clear();
  if (files_ && message_ != 0 && browse::classificationLines(*files_, topics_, message_, &lines_) != 0)
    lines_.clear();
  tree_->clear();
  for (const browse::ClassLine& line : lines_) {
    auto* item = new QTreeWidgetItem(tree_, {fromRecordText(line.name)});
    item->setIcon(0, markIcon(line.classified));
    item->setData(0, kIdRole, line.id);
    item->setToolTip(0, line.classified ? "Classified: double-click to remove the topic"
                                        : "Not classified: double-click to attach the topic");
  }
  tree_->setEnabled(message_ != 0);
}

bool ClassifyWindow::toggle(int index) {
  if (!files_ || message_ == 0 || index < 0 || index >= static_cast<int>(lines_.size())) return false;
  browse::ClassLine& line = lines_[index];
  if (!browse::toggleLine(*files_, session_.archive->channel(), topics_, message_, &line)) return false;
  QTreeWidgetItem* item = tree_->topLevelItem(index);
  item->setIcon(0, markIcon(line.classified));
  item->setToolTip(0, line.classified ? "Classified: double-click to remove the topic"
                                      : "Not classified: double-click to attach the topic");
  postTo(registry(), "BrowseTopics", ev::kTopicsChanged);
  if (registry()) registry()->post(registry()->getId(browseThread()), ev::kTopicsChanged);
  return true;
}

void ClassifyWindow::hideLine(int index) {
  if (index < 0 || index >= static_cast<int>(lines_.size())) return;
  // The topic leaves this window's list, so a rebuild for the next message
  // leaves it out too.
  const uint32_t id = lines_[index].id;
  std::erase_if(topics_, [id](const browse::Code& c) { return c.id == id; });
  lines_.erase(lines_.begin() + index);
  delete tree_->takeTopLevelItem(index);
}

void ClassifyWindow::numberedEvent(int number, int param) {
  if (number == ev::kTopicsChanged) {
    reload();
    return;
  }
  ThreadWindow::numberedEvent(number, param);
}

void ClassifyWindow::postToBrowse(int number, int param) const {
  if (registry()) registry()->post(registry()->getId(browseThread()), number, param);
}

bool ClassifyWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == tree_->viewport()) {
    if (e->type() == QEvent::MouseButtonDblClick && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
      reload();
      return true;
    }
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
      if (QTreeWidgetItem* item = tree_->itemAt(static_cast<QMouseEvent*>(e)->position().toPoint()))
        hideLine(tree_->indexOfTopLevelItem(item));
      return true;
    }
  }
  ListKey key;
  if (watched == tree_ && e->type() == QEvent::KeyPress && listKeyOf(*static_cast<QKeyEvent*>(e), &key)) {
    // The browse moves and publishes its new row; the window follows it on
    // its next look at the context.
    postToBrowse(ev::kListKey, static_cast<int>(key));
    return true;
  }
  return ThreadWindow::eventFilter(watched, e);
}

void ClassifyWindow::closeEvent(QCloseEvent* e) {
  poll_->stop();
  postToBrowse(ev::kClassifyClosed);
  ThreadWindow::closeEvent(e);
}

// --- registration ------------------------------------------------------------------------------

void registerTopicWindows(MainWindow& frame, Session& session, CodeFilesFactory openFiles) {
  frame.registerWindow("BrowseTopics", [&frame, &session, openFiles](int) -> QWidget* {
    return new TopicsWindow(session, frame.registry(), openFiles());
  });
  frame.registerWindow("ClassifyTopics", [&frame, &session, openFiles](int) -> QWidget* {
    return new ClassifyWindow(session, frame.registry(), openFiles());
  });
}

std::unique_ptr<browse::CodeFiles> currentCodeFiles(Session& session) {
  store::Archive& a = *session.archive;
  if (a.forumNumber == 0 || !a.hasEngine()) return nullptr;
  return browse::openCodeFiles(store::currentDatabase(a));
}

void registerTopicWindows(MainWindow& frame, Session& session) {
  registerTopicWindows(frame, session, [&session] { return currentCodeFiles(session); });
}

}  // namespace vn::app

namespace vn::app {

TopicProvider classifyTopicProvider(Session& session) {
  return classifyTopicProvider(session, [&session] { return currentCodeFiles(session); });
}

TopicProvider classifyTopicProvider(Session& session, CodeFilesFactory openFiles) {
  TopicProvider p;
  p.topics = [openFiles] {
    std::vector<TopicChoice> out;
    std::unique_ptr<browse::CodeFiles> files = openFiles();
    std::vector<browse::Code> codes;
    if (!files || files->codesOf(browse::code_type::kTopic, &codes) != 0) return out;
    for (const browse::Code& c : codes) out.push_back({c.id, fromRecordText(c.name)});
    return out;
  };
  p.action = [&session, openFiles](uint32_t topicId, bool attach) -> std::unique_ptr<exporting::SetAction> {
    std::shared_ptr<browse::CodeFiles> files = openFiles();
    std::vector<browse::Code> codes;
    if (!files || files->codesOf(browse::code_type::kTopic, &codes) != 0) return nullptr;
    const auto it = std::find_if(codes.begin(), codes.end(), [&](const browse::Code& c) { return c.id == topicId; });
    if (it == codes.end()) return nullptr;
    // The classifier and the files it writes live as long as the action;
    // the classifier ends first (members go in reverse order).
    struct Held {
      std::shared_ptr<browse::CodeFiles> files;
      std::unique_ptr<browse::TopicClassifier> classifier;
    };
    auto held = std::make_shared<Held>();
    held->files = files;
    held->classifier = std::make_unique<browse::TopicClassifier>(
        *files, session.archive->channel(), *it, attach ? browse::LinkChange::Attach : browse::LinkChange::Remove);
    return std::make_unique<exporting::FunctionAction>(
        [held](uint32_t message) { return held->classifier->apply(message); },
        [held] { return held->classifier->finish(); });
  };
  return p;
}

}  // namespace vn::app
