#pragma once
// The directory dialogs of the import wizard: a tree of the file system's
// volumes and directories from which the user picks a top directory
// (selection method 0, with the file extensions), one directory (method 1,
// with the extensions) or files of one directory (method 2; only files
// matching the masks are listed). "Save selection" checks the choice and
// accepts; "Exit without saving" rejects.

#include <QDialog>
#include <QStringList>

#include "import/import_job.h"

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QSortFilterProxyModel;
class QTreeView;

namespace vn {
class UserChannel;
}

namespace vn::app {

using import::SelectionMethod;

class DirectoryDialog : public QDialog {
  Q_OBJECT
 public:
  /// `formatName` completes the title; `directory`, `masks` and `files` are
  /// the choice so far (files: names within the directory).
  DirectoryDialog(SelectionMethod method, const QString& formatName, const QString& directory,
                  const QString& masks, const QStringList& files, UserChannel* channel,
                  QWidget* parent = nullptr);

  SelectionMethod method() const { return method_; }
  QString directory() const;
  QString masks() const;
  /// The chosen file names (method 2), in the order of the list.
  QStringList files() const;

  /// Chooses `dir` in the tree (and lists its files for method 2).
  void setDirectory(const QString& dir);
  /// Chooses the files of `names` in the file list (method 2).
  void selectFiles(const QStringList& names);
  QLineEdit* masksEdit() const { return masksEdit_; }

 public slots:
  /// "Save selection": warns and stays open when the choice is incomplete.
  void save();

 private:
  void directoryChosen(const QModelIndex& index);
  void applyMasks();

  SelectionMethod method_;
  UserChannel* channel_;
  QFileSystemModel* dirs_;
  QTreeView* tree_;
  QLineEdit* masksEdit_;
  QLabel* directoryLabel_;
  QFileSystemModel* fileModel_ = nullptr;
  QSortFilterProxyModel* fileFilter_ = nullptr;
  QListView* fileList_ = nullptr;
  QString directory_;
};

}  // namespace vn::app
