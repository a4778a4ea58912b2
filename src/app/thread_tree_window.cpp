#include "app/thread_tree_window.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/numbered_event.h"
#include "app/record_text.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"

static void initIconResources() {
  Q_INIT_RESOURCE(icons);
}

namespace vn::app {
namespace {

constexpr int kNumberRole = Qt::UserRole;

/// A Windows colour value (0x00BBGGRR).
QColor fromColorRef(int32_t v) {
  return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

}  // namespace

ThreadTreeWindow::ThreadTreeWindow(Session& session, WindowRegistry* registry, QWidget* parent)
    : ThreadWindow(registry, kFindGroup, "ThreadTree", parent),
      session_(session),
      files_(*session.archive, {store::file::kMsgNmbr, store::file::kThreads, store::file::kPerson}) {
  initIconResources();
  setWindowTitle(tr(" Thread Tree "));
  tree_ = new QTreeWidget(this);
  tree_->setColumnCount(1);
  tree_->header()->hide();
  tree_->setRootIsDecorated(true);
  tree_->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);
  applyPreferences();

  auto chosen = [this](QTreeWidgetItem* item) {
    if (item && !selecting_) choose(item->data(0, kNumberRole).toUInt());
  };
  connect(tree_, &QTreeWidget::itemClicked, this, chosen);
  connect(tree_, &QTreeWidget::itemActivated, this, chosen);
  resize(320, 400);
  follow();
}

void ThreadTreeWindow::applyPreferences() {
  store::Archive& a = *session_.archive;
  int32_t value = 0;
  std::string name;
  if (store::displaySetting(a, 36, &value, &name) && !name.empty()) {
    QFont font(fromRecordText(name));
    if (value > 0) font.setPointSize(value);
    tree_->setFont(font);
  }
  value = 0;
  if (store::displaySetting(a, 37, &value) && value != 0) {
    QPalette p = tree_->palette();
    p.setColor(QPalette::Text, fromColorRef(value));
    tree_->setPalette(p);
  }
}

void ThreadTreeWindow::follow() {
  const browse::MessageContext ctx = session_.contexts.loadMessage();
  if (built_ && ctx == followed_) return;
  followed_ = ctx;
  store::RecordFile* messages = files_.file(store::file::kMsgNmbr);
  store::MsgNmbrRecord key, m;
  key.msgNumber = ctx.row.msgNumber;
  if (!messages || ctx.row.msgNumber == 0 || messages->get(store::MsgNmbrRecord::kIdKey, &key, &m) != 0) {
    if (!built_) rebuild(0);
    return;
  }
  if (!built_ || m.threadNumber != thread_.threadNumber()) rebuild(m.threadNumber);
  select(m.msgNumber);
}

void ThreadTreeWindow::rebuild(uint32_t threadNumber) {
  built_ = true;
  store::RecordFile* messages = files_.file(store::file::kMsgNmbr);
  store::RecordFile* threads = files_.file(store::file::kThreads);
  if (!messages || !threads || threadNumber == 0 ||
      thread_.read(*messages, *threads, files_.file(store::file::kPerson), threadNumber) != 0)
    thread_.build({});

  store::Archive& a = *session_.archive;
  const int labelSetting = store::generalSetting(a, 16);
  auto formatDate = [&a](int32_t serial) { return store::formatDate(a, serial); };
  const QIcon rootIcon(":/icons/file.png");
  const QIcon replyIcon(":/icons/folder.png");

  tree_->clear();
  std::vector<QTreeWidgetItem*> parents;  // the last item of each level
  for (const browse::TreeRow& row : thread_.rows()) {
    const browse::TreeNode& node = thread_.nodes()[row.node];
    const size_t depth = static_cast<size_t>(row.level - 1);
    parents.resize(depth);
    auto* item = depth == 0 ? new QTreeWidgetItem(tree_) : new QTreeWidgetItem(parents.back());
    item->setText(0, fromRecordText(browse::treeLabel(node, labelSetting, formatDate)));
    item->setIcon(0, row.level == 1 ? rootIcon : replyIcon);
    item->setData(0, kNumberRole, node.msgNumber);
    parents.push_back(item);
  }
  tree_->expandAll();
}

void ThreadTreeWindow::select(uint32_t msgNumber) {
  selecting_ = true;
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
    if ((*it)->data(0, kNumberRole).toUInt() == msgNumber) {
      tree_->setCurrentItem(*it);
      tree_->scrollToItem(*it);
      break;
    }
  }
  selecting_ = false;
}

void ThreadTreeWindow::choose(uint32_t msgNumber) {
  store::RecordFile* messages = files_.file(store::file::kMsgNmbr);
  store::MsgNmbrRecord key, m;
  key.msgNumber = msgNumber;
  if (!messages || messages->get(store::MsgNmbrRecord::kIdKey, &key, &m) != 0) return;
  browse::MessageContext ctx = session_.contexts.loadMessage();
  ctx.row = m;
  using V = browse::MessageView;
  const bool showsThread =
      ctx.view == V::Number || ctx.view == V::Thread || ctx.view == V::Section || ctx.view == V::Date;
  if (!showsThread) {
    ctx.view = V::Thread;
    ctx.limited = false;
  }
  session_.contexts.store(ctx);
  followed_ = ctx;
  postToBrowse(showsThread ? ev::kShowContextRow : ev::kLoadContext);
}

void ThreadTreeWindow::postToBrowse(int number, int param) const {
  if (registry()) registry()->post(registry()->getId("BrowseMsgNmbr"), number, param);
}

void ThreadTreeWindow::numberedEvent(int number, int param) {
  if (number == ev::kThreadTree) {
    follow();
    return;
  }
  ThreadWindow::numberedEvent(number, param);
}

bool ThreadTreeWindow::eventFilter(QObject* watched, QEvent* e) {
  ListKey key;
  if (watched == tree_ && e->type() == QEvent::KeyPress && listKeyOf(*static_cast<QKeyEvent*>(e), &key)) {
    postToBrowse(ev::kListKey, static_cast<int>(key));
    return true;
  }
  return ThreadWindow::eventFilter(watched, e);
}

void ThreadTreeWindow::closeEvent(QCloseEvent* e) {
  postToBrowse(ev::kThreadTreeClosed);
  ThreadWindow::closeEvent(e);
}

}  // namespace vn::app
