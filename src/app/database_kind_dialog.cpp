#include "app/database_kind_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/record_list_model.h"
#include "app/record_list_view.h"
#include "app/session.h"
#include "store/access/access.h"
#include "store/schema/records.h"

namespace vn::app {

using store::ForumsRecord;
namespace file = store::file;

DatabaseKindDialog::DatabaseKindDialog(store::Archive& archive, DatabaseKind kind, uint32_t preselect,
                                       QWidget* parent)
    : QDialog(parent), archive_(archive), model_(new RecordListModel(this)), list_(new RecordListView(this)) {
  const bool mail = kind == DatabaseKind::Mail;
  setWindowTitle(mail ? " Mail Database Selection " : " Forum Database Selection ");
  store::opClose(archive_, store::open_mode::kShared, {file::kForums});
  model_->setSource(archive_.file(file::kForums), ForumsRecord::kAlphaKey, {"Name", "Directory", "Messages"},
                    [](const void* p, int column, int role) -> QVariant {
                      if (role != Qt::DisplayRole) return {};
                      const auto& r = *static_cast<const ForumsRecord*>(p);
                      if (column == 0) return fromRecordText(r.description.str());
                      if (column == 1) return QString("F%1").arg(r.dirNumber);
                      return r.msgCount;
                    });
  model_->setFilter([kind](const void* r) { return KindOf(static_cast<const ForumsRecord*>(r)->type) == kind; });
  list_->setListModel(model_);
  list_->setColumnWidth(0, 260);
  auto* select = new QPushButton("Select", this);
  auto* cancel = new QPushButton("Cancel", this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(select);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(mail ? "List of mail databases" : "List of Forum databases", this));
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
  connect(select, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(model_, &RecordListModel::contentsChanged, select, &QWidget::setEnabled);
  select->setEnabled(model_->rowCount() > 0);
  connect(list_, &RecordListView::rowAction, this, [this](ListAction action, int) {
    if (action == ListAction::Change)
      accept();
    else if (action == ListAction::Close)
      reject();
  });
  int row = 0;
  ForumsRecord r;
  for (int i = 0; i < model_->rowCount(); ++i)
    if (model_->recordAt(i, &r) && r.id == preselect) row = i;
  list_->goToRow(row);
  resize(460, 360);
}

DatabaseKindDialog::~DatabaseKindDialog() {
  model_->setSource(nullptr, 0, {}, {});
  store::opClose(archive_, store::open_mode::kRelease, {file::kForums});
}

uint32_t DatabaseKindDialog::selectedId() const {
  ForumsRecord r;
  return model_->recordAt(list_->currentRow(), &r) ? r.id : 0;
}

}  // namespace vn::app
