#pragma once
// The list control of the browse windows: a table view over a
// RecordListModel that turns the user's keys and clicks into the list's row
// actions. The window handles an action (runs its form) and then asks the
// model for a refresh; it enables Change and Delete only while the list has
// rows.

#include <QTableView>

namespace vn::app {

class RecordListModel;

/// Row actions of a browse list.
enum class ListAction { Insert = 3, Change = 4, Delete = 5, Close = 6 };

class RecordListView : public QTableView {
  Q_OBJECT
 public:
  explicit RecordListView(QWidget* parent = nullptr);
  void setListModel(RecordListModel* model);
  RecordListModel* listModel() const { return model_; }
  /// The selected row, or -1.
  int currentRow() const;
  /// Moves the selection to `row` (clamped to the list).
  void goToRow(int row);

 signals:
  void rowAction(vn::app::ListAction action, int row);

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  RecordListModel* model_ = nullptr;
};

}  // namespace vn::app
