#include "app/database_name_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/record_text.h"

namespace vn::app {

DatabaseNameDialog::DatabaseNameDialog(store::Archive& archive, const QString& title, const QString& label,
                                       const QString& saveText, QWidget* parent)
    : QDialog(parent), archive_(archive), name_(new QLineEdit(this)) {
  setWindowTitle(title);
  name_->setMaxLength(100);
  auto* save = new QPushButton(saveText, this);
  save->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(label, this));
  layout->addWidget(name_);
  layout->addLayout(buttons);
  connect(save, &QPushButton::clicked, this, &DatabaseNameDialog::save);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Wide enough for the whole title beside the window manager's buttons.
  setMinimumWidth(std::max(360, fontMetrics().horizontalAdvance(title) * 2 + 160));
}

bool DatabaseNameDialog::save() {
  const QString name = name_->text().trimmed();
  if (name.isEmpty()) {
    QApplication::beep();
    name_->setFocus();
    return false;
  }
  if (!storeName(toRecordText(name))) {
    name_->setFocus();
    name_->selectAll();
    return false;
  }
  accept();
  return true;
}

}  // namespace vn::app
