/*
 * One form both adds a Mail database (id 0) and updates the addresses of an existing one. The id
 * picks the titles, whether the name and owner can be edited, and whether save() registers a new
 * database or calls update(). save() checks the name and the default address first. Each refusal
 * goes through refuse(), which beeps, shows the reason in the problem label and selects the field,
 * leaving the dialog open. Success emits databaseSaved with the id and accepts the dialog. For a
 * new database, databaseId() stays 0 until registration succeeds.
 */
#include "app/mail_database_dialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/session.h"
#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"

namespace vn::app {

using store::ForumsRecord;
namespace file = store::file;

MailDatabaseDialog::MailDatabaseDialog(store::Archive& archive, uint32_t id, QWidget* parent)
    : QDialog(parent),
      archive_(archive),
      id_(id),
      name_(new QLineEdit(this)),
      owner_(new QLineEdit(this)),
      address_(new QLineEdit(this)),
      problem_(new QLabel(this)),
      accept_(new QPushButton(id == 0 ? "Accept new Mail Database" : "Accept updated Mail Database", this)) {
  setObjectName("MailDatabase");
  setWindowTitle(id == 0 ? "Add New Mail Database" : "Update alternative addresses");
  name_->setMaxLength(100);
  owner_->setMaxLength(100);
  owner_->setPlaceholderText("The name of the database when left empty");
  address_->setMaxLength(60);
  auto* form = new QFormLayout;
  form->addRow("Mail database name", name_);
  form->addRow("Owner name", owner_);
  form->addRow("Default mail address", address_);
  // alt_ holds ten fields, each limited to 60 characters like the default address.
  for (auto& e : alt_) {
    e = new QLineEdit(this);
    e->setMaxLength(60);
    form->addRow("Alternative mail address", e);
  }
  problem_->setObjectName("Problem");
  problem_->setWordWrap(true);
  problem_->hide();
  auto* cancel = new QPushButton("Cancel", this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(accept_);
  buttons->addWidget(cancel);
  accept_->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(problem_);
  layout->addLayout(buttons);
  connect(accept_, &QPushButton::clicked, this, &MailDatabaseDialog::save);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  store::DatabaseInfo db;
  // When a non-zero id is not found, the fields stay empty and editable, yet save() still takes
  // the update path because id_ is non-zero.
  if (id != 0 && store::findDatabase(archive_, id, &db)) {
    name_->setText(fromRecordText(db.description));
    name_->setReadOnly(true);
    owner_->setEnabled(false);  // the owner person exists already
    address_->setText(fromRecordText(db.mailAddress));
    for (std::size_t i = 0; i < alt_.size(); ++i) alt_[i]->setText(fromRecordText(db.altAddresses[i]));
  }
}

void MailDatabaseDialog::refuse(QLineEdit* field, const QString& why) {
  QApplication::beep();
  problem_->setText(why);
  problem_->show();
  field->setFocus();
  field->selectAll();
}

bool MailDatabaseDialog::save() {
  // The earlier reason is hidden first, so a later refusal shows only its own text.
  problem_->hide();
  if (name_->text().trimmed().isEmpty()) {
    refuse(name_, "The Mail database name is empty: enter a name.");
    return false;
  }
  if (address_->text().trimmed().isEmpty()) {
    refuse(address_, "The default mail address is empty: enter the address the mail of this database is sent to.");
    return false;
  }
  // Updating writes only the default and alternative addresses; the name and owner fields are not
  // read on this path.
  if (id_ != 0) return update();
  store::NewDatabase db;
  db.type = DatabaseKind::Mail;
  db.description = toRecordText(name_->text().trimmed());
  const QString owner = owner_->text().trimmed();
  // A blank owner makes the owner name the same record text as the description; for example, the
  // name "Home" with no owner gives the owner "Home".
  db.ownerName = owner.isEmpty() ? db.description : toRecordText(owner);
  db.mailAddress = toRecordText(address_->text().trimmed());
  // All ten alternative fields are pushed, empty ones included, so altAddresses always has ten
  // trimmed entries in field order.
  for (QLineEdit* e : alt_) db.altAddresses.push_back(toRecordText(e->text().trimmed()));
  // A new database gets its word list built and automatic indexing, like
  // the ones the import registers.
  db.fromImport = true;
  // registerDatabase returns 0 when nothing was registered; id_ is set only after a non-zero
  // result.
  const uint32_t id = store::registerDatabase(archive_, db);
  if (id == 0) {
    // The store has told the user why; keep the form as it is.
    refuse(name_, "The Mail database was not added: check the name (it may be in use already).");
    return false;
  }
  id_ = id;
  emit databaseSaved(id);
  accept();
  return true;
}

bool MailDatabaseDialog::update() {
  std::vector<std::string> alt;
  for (QLineEdit* e : alt_) alt.push_back(toRecordText(e->text().trimmed()));
  const bool ok = store::setMailAddresses(archive_, id_, toRecordText(address_->text().trimmed()), alt).ok();
  // A failed update returns false without a refusal text and leaves the dialog open.
  if (!ok) return false;
  emit databaseSaved(id_);
  accept();
  return true;
}

}  // namespace vn::app
