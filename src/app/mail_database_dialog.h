#pragma once
// Add New Mail Database / Update alternative addresses: the name, the owner,
// the default address and ten alternative addresses of a Mail database. A new
// database is registered with its owner person (named like the database
// unless an owner name is given) in
// one transaction; an update puts the catalogue entry and rewrites the
// database's Ref record.

#include <QDialog>
#include <array>

#include "store/access/archive.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vn::app {

class MailDatabaseDialog : public QDialog {
  Q_OBJECT
 public:
  /// `id` 0 adds a new database; otherwise the addresses of that Mail
  /// database are updated.
  MailDatabaseDialog(store::Archive& archive, uint32_t id, QWidget* parent = nullptr);

  QLineEdit* nameEdit() const { return name_; }
  QLineEdit* ownerEdit() const { return owner_; }
  QLineEdit* addressEdit() const { return address_; }
  /// The line that says why the form was refused (hidden while it was not).
  QLabel* problemLabel() const { return problem_; }
  QLineEdit* altEdit(int i) const { return alt_[static_cast<std::size_t>(i)]; }
  QPushButton* acceptButton() const { return accept_; }
  /// FOR:ID of the database added or updated (0 before).
  uint32_t databaseId() const { return id_; }

 public slots:
  /// Checks the fields and writes; the dialog stays open after a failure.
  bool save();

 signals:
  void databaseSaved(uint32_t id);

 private:
  bool update();
  void refuse(QLineEdit* field, const QString& why);

  store::Archive& archive_;
  uint32_t id_;
  QLineEdit* name_;
  QLineEdit* owner_;
  QLineEdit* address_;
  QLabel* problem_;
  std::array<QLineEdit*, 10> alt_{};
  QPushButton* accept_;
};

}  // namespace vn::app
