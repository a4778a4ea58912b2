#include "app/database_selection_window.h"

#include <QDialog>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/add_forum_dialog.h"
#include "app/numbered_event.h"
#include "app/record_list_model.h"
#include "app/record_list_view.h"
#include "app/session.h"
#include "app/target_newsgroup_dialog.h"
#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "store/settings/settings.h"

namespace vn::app {

using store::ForumsRecord;
namespace file = store::file;

const char* const DatabaseSelectionWindow::kRenameWarning =
    "Do not change the database name unless it starts with Unknown: or you have made a typing mistake when "
    "updating the name.\r\n\r\nNever change a name that has been automatically created by the import "
    "procedure.";

namespace {

QString kindName(uint8_t type) {
  switch (KindOf(type)) {
    case DatabaseKind::Forum:
      return "Forum";
    case DatabaseKind::Mail:
      return "Mail";
    case DatabaseKind::Newsgroup:
      return "Newsgroup";
    default:
      return {};
  }
}

QVariant formatForum(const void* p, int column, int role) {
  const auto& r = *static_cast<const ForumsRecord*>(p);
  if (role == Qt::FontRole && r.noDir) {
    QFont f;
    f.setItalic(true);
    return f;
  }
  if (role == Qt::ForegroundRole && r.noDir)
    return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
  if (role == Qt::TextAlignmentRole && column == 3) return int(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  switch (column) {
    case 0:
      return fromRecordText(r.description.str());
    case 1:
      return kindName(r.type);
    case 2:
      return QString("F%1").arg(r.dirNumber);
    case 3:
      return r.msgCount;
    case 4:
      return r.countFlag == 0 ? "Yes" : "No";
    case 5:
      return r.noImport == 0 ? "Yes" : "No";
    default:
      return {};
  }
}

/// The small window that takes the new name of a database.
class RenameDialog : public QDialog {
 public:
  RenameDialog(const QString& current, QWidget* parent)
      : QDialog(parent), edit_(new QLineEdit(current, this)) {
    setWindowTitle("Change database name");
    edit_->setMaxLength(100);
    auto* save = new QPushButton("Save new name", this);
    save->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Database name", this));
    layout->addWidget(edit_);
    layout->addWidget(save, 0, Qt::AlignRight);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
  }
  QString name() const { return edit_->text().trimmed(); }

 private:
  QLineEdit* edit_;
};

}  // namespace

DatabaseSelectionWindow::DatabaseSelectionWindow(Session& session, WindowRegistry* registry, QObject* frame,
                                                 QWidget* parent)
    : ThreadWindow(registry, kNotToolsGroup, "ChangeForum", parent),
      session_(session),
      frame_(frame),
      model_(new RecordListModel(this)),
      list_(new RecordListView(this)) {
  store::Archive& a = *session_.archive;
  store::opClose(a, store::open_mode::kShared, {file::kForums});
  list_->setListModel(model_);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);

  auto* byName = new QRadioButton("Sort by name", this);
  auto* byDir = new QRadioButton("Sort by directory", this);
  byName->setChecked(true);
  connect(byName, &QRadioButton::toggled, this,
          [this](bool on) { setOrder(on ? Order::Name : Order::Directory); });
  auto* addForum = new QPushButton("Add New Forum", this);
  auto* addTarget = new QPushButton("Add Target Newsgroup", this);
  auto* select = new QPushButton("Select", this);
  auto* cancel = new QPushButton("Cancel", this);

  auto* top = new QHBoxLayout;
  top->addWidget(byName);
  top->addWidget(byDir);
  top->addStretch(1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel("Right click to change import status", this));
  bottom->addStretch(1);
  bottom->addWidget(addForum);
  bottom->addWidget(addTarget);
  bottom->addWidget(select);
  bottom->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(list_, 1);
  layout->addLayout(bottom);

  connect(select, &QPushButton::clicked, this, [this] { chooseRow(list_->currentRow()); });
  connect(cancel, &QPushButton::clicked, this, [this] { closeAsUser(this); });
  // Registering makes the new database current; the frame's choice stays as
  // it was until a line is chosen here.
  auto addWith = [this](auto& dialog) {
    store::Archive& a = *session_.archive;
    const uint32_t keptId = a.forumNumber;
    const bool added = dialog.exec() == QDialog::Accepted;
    if (keptId == 0 || !store::selectDatabase(a, keptId)) clearCurrentDatabase(a);
    if (!added) return;
    model_->refresh(RecordListModel::Refresh::WholeList);
    updateTitle();
    list_->goToRow(rowOf(dialog.nameEdit()->text()));
    tellFrame();
  };
  connect(addForum, &QPushButton::clicked, this, [this, addWith] {
    AddForumDialog dialog(*session_.archive, this);
    addWith(dialog);
  });
  connect(addTarget, &QPushButton::clicked, this, [this, addWith] {
    TargetNewsgroupDialog dialog(*session_.archive, 0, this);
    addWith(dialog);
  });
  connect(list_, &RecordListView::rowAction, this, [this](ListAction action, int row) {
    if (action == ListAction::Change)
      chooseRow(row);
    else if (action == ListAction::Close)
      closeAsUser(this);
  });
  connect(list_, &QWidget::customContextMenuRequested, this, &DatabaseSelectionWindow::showContextMenu);
  connect(model_, &RecordListModel::contentsChanged, select, &QWidget::setEnabled);

  setOrder(Order::Name);
  resize(700, 320);
}

DatabaseSelectionWindow::~DatabaseSelectionWindow() {
  model_->setSource(nullptr, 0, {}, {});
  store::opClose(*session_.archive, store::open_mode::kRelease, {file::kForums});
}

void DatabaseSelectionWindow::setOrder(Order order) {
  order_ = order;
  const int key = order == Order::Name ? ForumsRecord::kAlphaKey : ForumsRecord::kDirKey;
  model_->setSource(session_.archive->file(file::kForums), key,
                    {"Name", "Kind", "Directory", "Messages", "Counted", "Import"}, formatForum);
  list_->setColumnWidth(0, 220);
  for (int c = 1; c < 6; ++c) list_->setColumnWidth(c, 80);
  updateTitle();
  // The current database is the line to start from.
  int current = 0;
  ForumsRecord r;
  for (int row = 0; row < model_->rowCount() && session_.archive->forumNumber != 0; ++row)
    if (entryAt(row, &r) && r.id == session_.archive->forumNumber) {
      current = row;
      break;
    }
  list_->goToRow(current);
}

void DatabaseSelectionWindow::updateTitle() {
  setWindowTitle(QString(" Database Selection [%1]").arg(model_->rowCount()));
}

bool DatabaseSelectionWindow::entryAt(int row, ForumsRecord* out) {
  return model_->recordAt(row, out);
}

int DatabaseSelectionWindow::rowOf(const QString& name) {
  ForumsRecord r;
  for (int row = 0; row < model_->rowCount(); ++row)
    if (entryAt(row, &r) && fromRecordText(r.description.str()) == name.trimmed()) return row;
  return -1;
}

void DatabaseSelectionWindow::tellFrame() {
  postNumbered(frame_, ev::kCurrentChanged);
}

bool DatabaseSelectionWindow::chooseRow(int row) {
  ForumsRecord r;
  if (!entryAt(row, &r)) return false;
  store::Archive& a = *session_.archive;
  if (!store::selectDatabase(a, r.id)) return false;
  store::setGeneralSetting(a, 6, static_cast<int32_t>(r.id));
  tellFrame();
  closeAsUser(this);
  return true;
}

bool DatabaseSelectionWindow::setImportAllowed(int row, bool allow) {
  store::Archive& a = *session_.archive;
  const store::Position pos = model_->positionOf(row);
  ForumsRecord entry;
  if (pos < 0 || a.file(file::kForums)->getByPosition(pos, &entry) != store::err::kNone) return false;
  const bool ok = store::setImportAllowed(a, entry.id, allow).ok();
  model_->refresh(RecordListModel::Refresh::CurrentRow, row);
  return ok;
}

bool DatabaseSelectionWindow::rename(int row, const QString& newName) {
  store::Archive& a = *session_.archive;
  ForumsRecord entry;
  const store::Position pos = model_->positionOf(row);
  if (newName.trimmed().isEmpty() || pos < 0) return false;
  if (a.file(file::kForums)->getByPosition(pos, &entry) != store::err::kNone) return false;
  // The name and the Ref record (which the catalogue rebuild reads names
  // back from) change together, in one transaction.
  if (!store::renameDatabase(a, entry.id, toRecordText(newName.trimmed()))) {
    model_->refresh(RecordListModel::Refresh::WholeList);
    return false;
  }
  model_->refresh(RecordListModel::Refresh::WholeList);
  tellFrame();
  return true;
}

void DatabaseSelectionWindow::askRename(int row) {
  ForumsRecord r;
  if (!entryAt(row, &r)) return;
  session_.archive->channel().message("Change database name", kRenameWarning);
  RenameDialog dialog(fromRecordText(r.description.str()), this);
  if (dialog.exec() == QDialog::Accepted) rename(row, dialog.name());
}

void DatabaseSelectionWindow::showContextMenu(const QPoint& at) {
  const int row = list_->rowAt(at.y());
  if (row < 0) return;
  list_->goToRow(row);
  QMenu menu(this);
  menu.addAction("Allow import", this, [this, row] { setImportAllowed(row, true); });
  menu.addAction("Disallow import", this, [this, row] { setImportAllowed(row, false); });
  menu.addSeparator();
  menu.addAction("Change database name", this, [this, row] { askRename(row); });
  menu.exec(list_->viewport()->mapToGlobal(at));
}

}  // namespace vn::app
