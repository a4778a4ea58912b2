#pragma once
// " Forum Database Selection " / " Mail Database Selection ": the catalogue
// entries of one kind in name order, from which a target database is picked
// (the import wizard's forum and mail databases).

#include <QDialog>

#include "base/database_kind.h"
#include "store/access/archive.h"

namespace vn::app {

class RecordListModel;
class RecordListView;

class DatabaseKindDialog : public QDialog {
  Q_OBJECT
 public:
  /// `kind` 1 Forum or 2 Mail; the line of `preselect` (FOR:ID) is current.
  DatabaseKindDialog(store::Archive& archive, DatabaseKind kind, uint32_t preselect, QWidget* parent = nullptr);
  ~DatabaseKindDialog() override;

  /// FOR:ID of the chosen line, 0 when none.
  uint32_t selectedId() const;
  RecordListModel* model() const { return model_; }
  RecordListView* list() const { return list_; }

 private:
  store::Archive& archive_;
  RecordListModel* model_;
  RecordListView* list_;
};

}  // namespace vn::app
