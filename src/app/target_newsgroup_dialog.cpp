#include "app/target_newsgroup_dialog.h"

#include <QLineEdit>

#include "app/record_text.h"
#include "store/catalogue/catalogue.h"

namespace vn::app {

TargetNewsgroupDialog::TargetNewsgroupDialog(store::Archive& archive, uint32_t id, QWidget* parent)
    : DatabaseNameDialog(archive, id != 0 ? " Update Target Newsgroup Database" : " Add Target Newsgroup Database",
                         " Target database name ", "Save", parent),
      update_(id != 0) {
  id_ = id;
  store::DatabaseInfo db;
  if (update_ && store::findDatabase(archive_, id_, &db)) name_->setText(fromRecordText(db.description));
}

bool TargetNewsgroupDialog::storeName(const std::string& name) {
  if (update_) return store::renameDatabase(archive_, id_, name);
  store::NewDatabase db;
  db.targetNewsgroup = true;
  db.description = name;
  id_ = store::registerDatabase(archive_, db);
  return id_ != 0;
}

}  // namespace vn::app
