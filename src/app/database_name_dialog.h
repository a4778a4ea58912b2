#pragma once
// The small form of the dialogs that name one database: a label, the name
// field (at most 100 characters) and a Save button. Save refuses a blank
// name with a beep; otherwise it hands the trimmed name to storeName(), and
// when that refuses (a name already taken, a failed write) the dialog stays
// on the name field with the name selected. Escape cancels.

#include <QDialog>
#include <string>

#include "store/access/archive.h"

class QLineEdit;

namespace vn::app {

class DatabaseNameDialog : public QDialog {
  Q_OBJECT
 public:
  QLineEdit* nameEdit() const { return name_; }
  /// FOR:ID of the database added or updated (0 before an add is saved).
  uint32_t databaseId() const { return id_; }

 public slots:
  bool save();

 protected:
  DatabaseNameDialog(store::Archive& archive, const QString& title, const QString& label,
                     const QString& saveText, QWidget* parent);
  /// Registers or renames the database under `name` (Windows-1252) and
  /// sets id_; false when it was refused.
  virtual bool storeName(const std::string& name) = 0;

  store::Archive& archive_;
  QLineEdit* name_;
  uint32_t id_ = 0;
};

}  // namespace vn::app
