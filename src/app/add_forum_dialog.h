#pragma once
// " Add New Forum": registers a Forum database under the name typed in
// "Forum name". Save is the only way on (Escape cancels); a name already in
// the catalogue is refused and the dialog stays on the name field.

#include <QDialog>

#include "store/archive.h"

class QLineEdit;
class QPushButton;

namespace vn::app {

class AddForumDialog : public QDialog {
  Q_OBJECT
 public:
  explicit AddForumDialog(store::Archive& archive, QWidget* parent = nullptr);

  QLineEdit* nameEdit() const { return name_; }
  /// FOR:ID of the new database (0 before it is saved).
  uint32_t databaseId() const { return id_; }

 public slots:
  bool save();

 private:
  store::Archive& archive_;
  QLineEdit* name_;
  uint32_t id_ = 0;
};

}  // namespace vn::app
