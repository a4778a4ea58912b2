#pragma once
// Add New Mail Database / Update alternative addresses: the name, the
// default address and ten alternative addresses of a Mail database. A new
// database is registered with its owner person (named like the database) in
// one transaction; an update puts the catalogue entry and rewrites the
// database's Ref record.

#include <QDialog>
#include <array>

#include "store/archive.h"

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
  QLineEdit* addressEdit() const { return address_; }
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

  store::Archive& archive_;
  uint32_t id_;
  QLineEdit* name_;
  QLineEdit* address_;
  std::array<QLineEdit*, 10> alt_{};
  QPushButton* accept_;
};

}  // namespace vn::app
