#pragma once
// The folder window of the "Outlook Mail" import: the mail folders of one
// personal folder file that hold messages, each shown as "Parent::Folder"
// with its message count, to be ticked for the import.

#include <QDialog>
#include <QStringList>
#include <vector>

#include "readers/outlook/outlook_reader.h"

class QListWidget;

namespace vn::app {

class OutlookFolderDialog : public QDialog {
  Q_OBJECT
 public:
  /// Lists `folders` (names in UTF-8) with those in `chosen` ticked.
  OutlookFolderDialog(const QString& file, const std::vector<readers::outlook::FolderEntry>& folders,
                      const QStringList& chosen, QWidget* parent = nullptr);
  /// The ticked folders as "Parent::Folder", in list order.
  QStringList chosenFolders() const;
  QListWidget* list() const { return list_; }

 private:
  QListWidget* list_;
};

}  // namespace vn::app
