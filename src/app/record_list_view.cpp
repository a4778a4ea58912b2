#include "app/record_list_view.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "app/record_list_model.h"

namespace vn::app {

RecordListView::RecordListView(QWidget* parent) : QTableView(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAlternatingRowColors(true);
  setWordWrap(false);
  verticalHeader()->hide();
  // Uniform row heights: the view never asks every row for its size, so a
  // list of any length opens and scrolls at the cost of its visible rows.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setStretchLastSection(true);
  connect(this, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& i) { emit rowAction(ListAction::Change, i.row()); });
}

void RecordListView::setListModel(RecordListModel* model) {
  model_ = model;
  setModel(model);
}

int RecordListView::currentRow() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.row() : -1;
}

void RecordListView::goToRow(int row) {
  if (!model() || model()->rowCount() == 0) return;
  row = std::clamp(row, 0, model()->rowCount() - 1);
  setCurrentIndex(model()->index(row, 0));
  scrollTo(currentIndex());
}

void RecordListView::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Insert:
      emit rowAction(ListAction::Insert, currentRow());
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (currentRow() >= 0) emit rowAction(ListAction::Change, currentRow());
      return;
    case Qt::Key_Delete:
      if (currentRow() >= 0) emit rowAction(ListAction::Delete, currentRow());
      return;
    case Qt::Key_Escape:
      emit rowAction(ListAction::Close, currentRow());
      return;
    case Qt::Key_Home:
    case Qt::Key_End:
      // First and last line of the list, whatever column has the focus.
      if (e->modifiers() == Qt::NoModifier && model()) {
        goToRow(e->key() == Qt::Key_Home ? 0 : model()->rowCount() - 1);
        return;
      }
      QTableView::keyPressEvent(e);
      return;
    default:
      QTableView::keyPressEvent(e);
  }
}

}  // namespace vn::app
