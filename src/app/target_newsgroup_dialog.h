#pragma once
// " Add Target Newsgroup Database" / " Update Target Newsgroup Database":
// registers a Newsgroup database into which other newsgroups are redirected,
// or renames one, under the name typed in " Target database name ". A blank
// name beeps; a name already in the catalogue is refused and the dialog stays
// on the name field. Adding makes the new database current, as every
// registration does; the caller decides what stays current.

#include "app/database_name_dialog.h"

namespace vn::app {

class TargetNewsgroupDialog : public DatabaseNameDialog {
  Q_OBJECT
 public:
  /// `id` 0 adds a target database; otherwise the dialog renames the
  /// database with that FOR:ID, starting from its present name.
  TargetNewsgroupDialog(store::Archive& archive, uint32_t id, QWidget* parent = nullptr);

 protected:
  bool storeName(const std::string& name) override;

 private:
  bool update_;
};

}  // namespace vn::app
