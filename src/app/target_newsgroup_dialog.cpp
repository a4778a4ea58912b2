#include "app/target_newsgroup_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/session.h"
#include "store/catalogue.h"
#include "store/records.h"

namespace vn::app {

TargetNewsgroupDialog::TargetNewsgroupDialog(store::Archive& archive, uint32_t id, QWidget* parent)
    : QDialog(parent), archive_(archive), name_(new QLineEdit(this)), id_(id), update_(id != 0) {
  setWindowTitle(update_ ? " Update Target Newsgroup Database" : " Add Target Newsgroup Database");
  name_->setMaxLength(100);
  store::DatabaseInfo db;
  if (update_ && store::findDatabase(archive_, id_, &db)) name_->setText(fromRecordText(db.description));
  auto* save = new QPushButton("Save", this);
  save->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(" Target database name ", this));
  layout->addWidget(name_);
  layout->addWidget(save, 0, Qt::AlignRight);
  connect(save, &QPushButton::clicked, this, &TargetNewsgroupDialog::save);
}

bool TargetNewsgroupDialog::save() {
  const QString name = name_->text().trimmed();
  if (name.isEmpty()) {
    QApplication::beep();
    name_->setFocus();
    return false;
  }
  bool ok;
  if (update_) {
    ok = store::renameDatabase(archive_, id_, toRecordText(name));
  } else {
    store::NewDatabase db;
    db.targetNewsgroup = true;
    db.description = toRecordText(name);
    id_ = store::registerDatabase(archive_, db);
    ok = id_ != 0;
  }
  if (!ok) {
    name_->setFocus();
    name_->selectAll();
    return false;
  }
  accept();
  return true;
}

}  // namespace vn::app
