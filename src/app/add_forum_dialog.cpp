#include "app/add_forum_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/session.h"
#include "store/catalogue.h"
#include "store/records.h"

namespace vn::app {

AddForumDialog::AddForumDialog(store::Archive& archive, QWidget* parent)
    : QDialog(parent), archive_(archive), name_(new QLineEdit(this)) {
  setWindowTitle(" Add New Forum");
  name_->setMaxLength(100);
  auto* save = new QPushButton("Save new Forum", this);
  save->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Forum name", this));
  layout->addWidget(name_);
  layout->addWidget(save, 0, Qt::AlignRight);
  connect(save, &QPushButton::clicked, this, &AddForumDialog::save);
}

bool AddForumDialog::save() {
  const QString name = name_->text().trimmed();
  if (name.isEmpty()) {
    QApplication::beep();
    name_->setFocus();
    return false;
  }
  store::NewDatabase db;
  db.type = store::dbkind::kForum;
  db.description = toRecordText(name);
  db.fromImport = true;  // word list to build, automatic indexing on
  id_ = store::registerDatabase(archive_, db);
  if (id_ == 0) {
    name_->setFocus();
    name_->selectAll();
    return false;
  }
  accept();
  return true;
}

}  // namespace vn::app
