#include "app/directory_dialog.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>

#include "import/file_selection.h"
#include "base/user_channel.h"
#include "base/wildcard.h"

namespace vn::app {

namespace {

// The masks of a mask list as the import splits them.
QStringList splitMasks(const QString& masks) {
  QStringList out;
  for (const std::string& m : import::splitList(masks.toLatin1().toStdString(), false, true))
    out << QString::fromLatin1(m.data(), static_cast<qsizetype>(m.size()));
  return out;
}

/// Keeps the files whose names match any of the masks.
class MaskFilter : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void setMasks(const QStringList& masks) {
    masks_ = masks;
    invalidateFilter();
  }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    const QModelIndex i = sourceModel()->index(row, 0, parent);
    auto* fs = static_cast<QFileSystemModel*>(sourceModel());
    if (fs->isDir(i)) {
      // Directories are only the way down to the listed one.
      const QString path = fs->filePath(i);
      const QString root = fs->rootPath();
      return root == path || root.startsWith(path.endsWith('/') ? path : path + '/');
    }
    const QString name = fs->fileName(i);
    for (const QString& m : masks_)
      if (store::wildcardMatch(m.toLatin1().toStdString(), name.toLatin1().toStdString())) return true;
    return false;
  }

 private:
  QStringList masks_;
};

const char* titleOf(SelectionMethod m) {
  switch (m) {
    case SelectionMethod::Tree:
      return "Directory Tree Selection Dialog - ";
    case SelectionMethod::Directory:
      return "Directory Selection Dialog - ";
    case SelectionMethod::Files:
      return "File Selection Dialog - ";
  }
  return "";
}

}  // namespace

DirectoryDialog::DirectoryDialog(SelectionMethod method, const QString& formatName, const QString& directory,
                                 const QString& masks, const QStringList& files, UserChannel* channel,
                                 QWidget* parent)
    : QDialog(parent),
      method_(method),
      channel_(channel),
      dirs_(new QFileSystemModel(this)),
      tree_(new QTreeView(this)),
      masksEdit_(new QLineEdit(masks, this)),
      directoryLabel_(new QLabel(this)) {
  setObjectName("DirectoryDialog");
  setWindowTitle(QString(titleOf(method)) + formatName);
  dirs_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  dirs_->setRootPath("/");
  tree_->setModel(dirs_);
  tree_->setHeaderHidden(true);
  for (int c = 1; c < dirs_->columnCount(); ++c) tree_->hideColumn(c);
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& i) { directoryChosen(i); });

  auto* layout = new QVBoxLayout(this);
  if (method == SelectionMethod::Tree) layout->addWidget(new QLabel(" Select top directory ", this));
  auto* panes = new QHBoxLayout;
  panes->addWidget(tree_, 1);
  if (method == SelectionMethod::Files) {
    fileModel_ = new QFileSystemModel(this);
    fileModel_->setFilter(QDir::Files | QDir::NoDotAndDotDot);
    fileFilter_ = new MaskFilter(this);
    fileFilter_->setSourceModel(fileModel_);
    fileList_ = new QListView(this);
    fileList_->setModel(fileFilter_);
    fileList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel("Only files matching the mask will be shown", this));
    right->addWidget(fileList_, 1);
    panes->addLayout(right, 1);
  }
  layout->addLayout(panes, 1);
  layout->addWidget(directoryLabel_);
  auto* maskRow = new QHBoxLayout;
  maskRow->addWidget(
      new QLabel(method == SelectionMethod::Files ? "File mask" : "Import file extensions", this));
  maskRow->addWidget(masksEdit_, 1);
  layout->addLayout(maskRow);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* saveButton = new QPushButton("Save selection", this);
  auto* exitButton = new QPushButton("Exit without saving", this);
  buttons->addWidget(saveButton);
  buttons->addWidget(exitButton);
  layout->addLayout(buttons);
  connect(saveButton, &QPushButton::clicked, this, &DirectoryDialog::save);
  connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(masksEdit_, &QLineEdit::textChanged, this, &DirectoryDialog::applyMasks);

  setDirectory(directory.isEmpty() ? QDir::homePath() : directory);
  applyMasks();
  if (!files.isEmpty()) selectFiles(files);
  resize(720, 480);
}

QString DirectoryDialog::directory() const {
  return directory_;
}
QString DirectoryDialog::masks() const {
  return splitMasks(masksEdit_->text()).join(';');
}

QStringList DirectoryDialog::files() const {
  QStringList out;
  if (!fileList_) return out;
  QModelIndexList rows = fileList_->selectionModel()->selectedIndexes();
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  for (const QModelIndex& i : rows) out << i.data().toString();
  return out;
}

void DirectoryDialog::setDirectory(const QString& dir) {
  const QModelIndex i = dirs_->index(dir);
  if (i.isValid()) {
    tree_->setCurrentIndex(i);
    tree_->scrollTo(i);
  }
  directoryChosen(i);
  if (!i.isValid()) directory_ = QDir::cleanPath(dir);
  directoryLabel_->setText(directory_);
  if (fileModel_) fileList_->setRootIndex(fileFilter_->mapFromSource(fileModel_->setRootPath(directory_)));
}

void DirectoryDialog::directoryChosen(const QModelIndex& index) {
  if (!index.isValid()) return;
  directory_ = dirs_->filePath(index);
  directoryLabel_->setText(directory_);
  if (fileModel_) fileList_->setRootIndex(fileFilter_->mapFromSource(fileModel_->setRootPath(directory_)));
}

void DirectoryDialog::applyMasks() {
  if (fileFilter_) static_cast<MaskFilter*>(fileFilter_)->setMasks(splitMasks(masksEdit_->text()));
  if (fileModel_) fileList_->setRootIndex(fileFilter_->mapFromSource(fileModel_->index(directory_)));
}

void DirectoryDialog::selectFiles(const QStringList& names) {
  if (!fileList_) return;
  fileList_->clearSelection();
  const QModelIndex root = fileList_->rootIndex();
  for (int r = 0; r < fileFilter_->rowCount(root); ++r) {
    const QModelIndex i = fileFilter_->index(r, 0, root);
    if (names.contains(i.data().toString(), Qt::CaseInsensitive))
      fileList_->selectionModel()->select(i, QItemSelectionModel::Select);
  }
}

void DirectoryDialog::save() {
  if (method_ != SelectionMethod::Files && splitMasks(masksEdit_->text()).isEmpty()) {
    if (channel_) channel_->message("Warning!", "No file extension(s) specified");
    return;
  }
  if (method_ == SelectionMethod::Files && files().isEmpty()) {
    if (channel_) channel_->message("Warning!", "No file(s) selected");
    return;
  }
  accept();
}

}  // namespace vn::app
