#include "app/add_forum_dialog.h"

#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"

namespace vn::app {

AddForumDialog::AddForumDialog(store::Archive& archive, QWidget* parent)
    : DatabaseNameDialog(archive, " Add New Forum", "Forum name", "Save new Forum", parent) {}

bool AddForumDialog::storeName(const std::string& name) {
  store::NewDatabase db;
  db.type = DatabaseKind::Forum;
  db.description = name;
  db.fromImport = true;  // word list to build, automatic indexing on
  id_ = store::registerDatabase(archive_, db);
  return id_ != 0;
}

}  // namespace vn::app
