#pragma once
// " Add New Forum": registers a Forum database under the name typed in
// "Forum name". Save is the only way on (Escape cancels); a name already in
// the catalogue is refused and the dialog stays on the name field.

#include "app/database_name_dialog.h"

namespace vn::app {

class AddForumDialog : public DatabaseNameDialog {
  Q_OBJECT
 public:
  explicit AddForumDialog(store::Archive& archive, QWidget* parent = nullptr);

 protected:
  bool storeName(const std::string& name) override;
};

}  // namespace vn::app
