#include "app/database_properties_window.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/database_selection_window.h"
#include "app/numbered_event.h"
#include "app/session.h"
#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"

namespace vn::app {

using store::ForumsRecord;
namespace file = store::file;

namespace {

}  // namespace

bool DatabasePropertiesWindow::wordIndexed(store::Archive& a) {
  // Looking must not create the file: opening a missing file makes an empty one.
  const std::string name = a.fullName(file::kMasIdx);
  if (name.empty() || !QFileInfo::exists(fromRecordText(name))) return false;
  store::opClose(a, store::open_mode::kShared, {file::kMasIdx});
  const bool indexed = a.file(file::kMasIdx)->records() > 0;
  store::opClose(a, store::open_mode::kRelease, {file::kMasIdx});
  return indexed;
}

DatabasePropertiesWindow::DatabasePropertiesWindow(Session& session, WindowRegistry* registry, QObject* frame,
                                                   QWidget* parent)
    : ThreadWindow(registry, kNotToolsGroup, "SetIndex", parent),
      session_(session),
      frame_(frame),
      name_(new QLineEdit(fromRecordText(session.archive->description), this)),
      indexState_(new QLabel(this)),
      autoState_(new QLabel(this)),
      autoButton_(new QPushButton(this)) {
  setWindowTitle("Database Properties");
  name_->setMaxLength(100);
  auto* saveName = new QPushButton("Save new name", this);
  auto* warning = new QLabel(QString(DatabaseSelectionWindow::kRenameWarning).replace("\r\n", "\n"), this);
  warning->setWordWrap(true);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(new QLabel("Database name", this));
  nameRow->addWidget(name_, 1);
  nameRow->addWidget(saveName);
  auto* close = new QPushButton("Close", this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(nameRow);
  layout->addWidget(warning);
  layout->addSpacing(8);
  layout->addWidget(indexState_);
  layout->addWidget(autoState_);
  layout->addWidget(autoButton_, 0, Qt::AlignLeft);
  layout->addStretch(1);
  layout->addWidget(close, 0, Qt::AlignRight);
  connect(saveName, &QPushButton::clicked, this, &DatabasePropertiesWindow::saveName);
  connect(autoButton_, &QPushButton::clicked, this, &DatabasePropertiesWindow::toggleAutoIndexing);
  connect(close, &QPushButton::clicked, this, [this] { closeAsUser(this); });
  showState();
}

void DatabasePropertiesWindow::showState() {
  store::Archive& a = *session_.archive;
  indexState_->setText(wordIndexed(a) ? "The database is word indexed" : "The database is not word indexed");
  bool on = false;
  {
    store::Table<ForumsRecord> forums = store::configFiles(a).table<ForumsRecord>();
    ForumsRecord rec;
    rec.id = a.forumNumber;
    if (forums.get(ForumsRecord::kForumKey, rec)) on = rec.indexType == 1;
  }
  autoState_->setText(on ? "Auto indexing (in Task Manager) is activated"
                         : "Auto indexing (in Task Manager) is deactivated");
  autoButton_->setText(on ? " Deactivate auto word indexing (in Task Manager)"
                          : " Activate auto word indexing (in Task Manager)");
}

bool DatabasePropertiesWindow::toggleAutoIndexing() {
  store::Archive& a = *session_.archive;
  store::DatabaseInfo db;
  if (!store::findDatabase(a, a.forumNumber, &db)) return false;
  ForumsRecord probe;  // FOR:INDEXTYPE is not part of DatabaseInfo
  {
    store::Table<ForumsRecord> forums = store::configFiles(a).table<ForumsRecord>();
    probe.id = db.id;
    if (!forums.get(ForumsRecord::kForumKey, probe)) return false;
  }
  const bool ok = store::setAutoIndexing(a, db.id, probe.indexType != 1).ok();
  showState();
  return ok;
}

bool DatabasePropertiesWindow::saveName() {
  store::Archive& a = *session_.archive;
  const QString name = name_->text().trimmed();
  if (name.isEmpty()) return false;
  // The name and the Ref record change together, in one transaction.
  if (!store::renameDatabase(a, a.forumNumber, toRecordText(name))) return false;
  postNumbered(frame_, ev::kCatalogueChanged);
  return true;
}

}  // namespace vn::app
