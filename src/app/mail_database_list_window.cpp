/*
 * A thread window that lists the Mail databases of the Forums catalogue file in the order of its
 * alphabetical key. Buttons and list actions open one, add one or update its addresses. The
 * constructor opens the Forums file shared, and the destructor detaches the model before releasing
 * the file. Opening a row selects that database, stores its id as general setting 6, posts
 * kCurrentChanged to the frame and closes the window. Adding reloads the list and posts
 * kCatalogueChanged; updating only refreshes the rows.
 */
#include "app/mail_database_list_window.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/mail_database_dialog.h"
#include "app/numbered_event.h"
#include "app/record_list_model.h"
#include "app/record_list_view.h"
#include "app/session.h"
#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"

namespace vn::app {

using store::ForumsRecord;
namespace file = store::file;

namespace {

QVariant formatMailDatabase(const void* p, int column, int role) {
  if (role != Qt::DisplayRole) return {};
  const auto& r = *static_cast<const ForumsRecord*>(p);
  switch (column) {
    case 0:
      return fromRecordText(r.description.str());
    case 1:
      return fromRecordText(r.mailAddress.str());
    case 2:
      // The directory shows with an F before its number; for example, dirNumber 12 gives "F12".
      return QString("F%1").arg(r.dirNumber);
    case 3:
      return r.msgCount;
    default:
      return {};
  }
}

}  // namespace

MailDatabaseListWindow::MailDatabaseListWindow(Session& session, WindowRegistry* registry, QObject* frame,
                                               QWidget* parent)
    : ThreadWindow(registry, kNotToolsGroup, "BrowseBox", parent),
      session_(session),
      frame_(frame),
      model_(new RecordListModel(this)),
      list_(new RecordListView(this)) {
  store::opClose(*session_.archive, store::open_mode::kShared, {file::kForums});
  list_->setListModel(model_);
  auto* open = new QPushButton("Open", this);
  auto* add = new QPushButton("Add a new Mail Database", this);
  auto* update = new QPushButton("Update addresses", this);
  auto* close = new QPushButton("Close", this);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {open, add, update}) buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
  connect(open, &QPushButton::clicked, this, [this] { openRow(list_->currentRow()); });
  connect(add, &QPushButton::clicked, this, &MailDatabaseListWindow::addDatabase);
  connect(update, &QPushButton::clicked, this, &MailDatabaseListWindow::updateAddresses);
  connect(close, &QPushButton::clicked, this, [this] { closeAsUser(this); });
  // Open and Update take their enabled state from the flag carried by contentsChanged, so they
  // follow the model's contents.
  connect(model_, &RecordListModel::contentsChanged, open, &QWidget::setEnabled);
  connect(model_, &RecordListModel::contentsChanged, update, &QWidget::setEnabled);
  // Insert adds, Change updates and Close closes; any other list action is ignored.
  connect(list_, &RecordListView::rowAction, this, [this](ListAction action, int row) {
    if (action == ListAction::Insert)
      addDatabase();
    else if (action == ListAction::Change)
      updateAddresses();
    else if (action == ListAction::Close)
      closeAsUser(this);
    else
      (void)row;
  });
  reload();
  resize(640, 300);
}

MailDatabaseListWindow::~MailDatabaseListWindow() {
  model_->setSource(nullptr, 0, {}, {});
  store::opClose(*session_.archive, store::open_mode::kRelease, {file::kForums});
}

void MailDatabaseListWindow::reload() {
  model_->setSource(session_.archive->file(file::kForums), ForumsRecord::kAlphaKey,
                    {"Mail database", "Default address", "Directory", "Mails"}, formatMailDatabase);
  // Only records whose type is of the Mail kind are shown. The count in the title is taken after
  // this filter is set.
  model_->setFilter(
      [](const void* r) { return KindOf(static_cast<const ForumsRecord*>(r)->type) == DatabaseKind::Mail; });
  list_->setColumnWidth(0, 220);
  list_->setColumnWidth(1, 220);
  setWindowTitle(QString(" Mail Databases [%1]").arg(model_->rowCount()));
  // The list starts at its first row on every reload, including after a database is added.
  list_->goToRow(0);
}

uint32_t MailDatabaseListWindow::idAt(int row) {
  ForumsRecord r;
  // Returns 0 when recordAt finds no record, for example when no row is current. Callers treat 0
  // as "nothing to do".
  return model_->recordAt(row, &r) ? r.id : 0;
}

bool MailDatabaseListWindow::openRow(int row) {
  const uint32_t id = idAt(row);
  // An unselectable database returns false and leaves the window open, with no setting written.
  if (id == 0 || !store::selectDatabase(*session_.archive, id)) return false;
  store::setGeneralSetting(*session_.archive, 6, static_cast<int32_t>(id));
  postNumbered(frame_, ev::kCurrentChanged);
  closeAsUser(this);
  return true;
}

void MailDatabaseListWindow::addDatabase() {
  MailDatabaseDialog dialog(*session_.archive, 0, this);
  if (dialog.exec() == QDialog::Accepted) {
    reload();
    postNumbered(frame_, ev::kCatalogueChanged);
  }
}

void MailDatabaseListWindow::updateAddresses() {
  const uint32_t id = idAt(list_->currentRow());
  if (id == 0) return;
  MailDatabaseDialog dialog(*session_.archive, id, this);
  // An address update changes no catalogue names, so only the rows are read again and no event
  // goes to the frame.
  if (dialog.exec() == QDialog::Accepted) model_->refresh(RecordListModel::Refresh::WholeList);
}

}  // namespace vn::app
