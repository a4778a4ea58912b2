#include "app/outlook_folder_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vn::app {

OutlookFolderDialog::OutlookFolderDialog(const QString& file,
                                         const std::vector<readers::outlook::FolderEntry>& folders,
                                         const QStringList& chosen, QWidget* parent)
    : QDialog(parent), list_(new QListWidget(this)) {
  setWindowTitle("Select Outlook mail folders");
  for (const auto& f : folders) {
    const QString path = QString::fromStdString(f.path());
    auto* item = new QListWidgetItem(QString("%1  (%2)").arg(path).arg(f.itemCount), list_);
    item->setData(Qt::UserRole, path);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(chosen.contains(path) ? Qt::Checked : Qt::Unchecked);
  }
  auto* all = new QPushButton("Select all", this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Mail folders of " + file + ":", this));
  layout->addWidget(list_, 1);
  layout->addWidget(all, 0, Qt::AlignLeft);
  layout->addWidget(buttons);
  connect(all, &QPushButton::clicked, this, [this] {
    for (int i = 0; i < list_->count(); ++i) list_->item(i)->setCheckState(Qt::Checked);
  });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(480, 360);
}

QStringList OutlookFolderDialog::chosenFolders() const {
  QStringList out;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->checkState() == Qt::Checked) out << list_->item(i)->data(Qt::UserRole).toString();
  return out;
}

}  // namespace vn::app
