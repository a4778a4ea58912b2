#pragma once
// NewPath: the dialog shown at start-up when a saved root directory no
// longer exists. Mode 1 asks for the top directory of the database files,
// mode 2 for the word-index directory. "Save changes" is enabled once a path
// has been entered; "Exit Varnolt" rejects the dialog, after which the
// program ends. The caller saves the path (the dialog only collects it).

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vn::app {

class NewPathDialog : public QDialog {
  Q_OBJECT
 public:
  enum Which { DatabaseRoot = 1, WordIndexRoot = 2 };

  NewPathDialog(Which which, const QString& current, QWidget* parent = nullptr);

  /// The path entered (cleaned, without trailing separators).
  QString path() const;
  QLineEdit* pathEdit() const { return edit_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* exitButton() const { return exit_; }

 private:
  void updateSave();
  void browse();

  QLineEdit* edit_;
  QPushButton* save_;
  QPushButton* exit_;
};

}  // namespace vn::app
