#include "app/new_path_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vn::app {

namespace {

struct Texts {
  const char* title;
  const char* prompt;
  const char* hint;
  const char* explanation;
};

constexpr Texts kDatabaseRoot{
    " Top directory for database files ", " Path to database files",
    "Directory under which to place database directory tree",
    "The previously saved path to your data files is no longer valid. Please enter the appropriate top "
    "directory below which your database files reside and press TAB to enable the OK button. "};
constexpr Texts kWordIndexRoot{
    " Top directory for WordSearch index files", " Path to word index files",
    "Directory where WordSearch index files will be created",
    "The previously saved path to your word index files is no longer valid. Please enter the appropriate top "
    "directory below which your word index files reside and press TAB to enable the OK button."};

}  // namespace

NewPathDialog::NewPathDialog(Which which, const QString& current, QWidget* parent)
    : QDialog(parent),
      edit_(new QLineEdit(this)),
      save_(new QPushButton("Save changes", this)),
      exit_(new QPushButton("Exit Varnolt", this)) {
  const Texts& t = which == DatabaseRoot ? kDatabaseRoot : kWordIndexRoot;
  setObjectName("NewPath");
  setWindowTitle(t.title);
  auto* explanation = new QLabel(t.explanation, this);
  explanation->setWordWrap(true);
  auto* prompt = new QLabel(t.prompt, this);
  prompt->setBuddy(edit_);
  edit_->setText(current);
  edit_->setToolTip(t.hint);
  edit_->setPlaceholderText(t.hint);
  auto* browseButton = new QPushButton("...", this);
  browseButton->setToolTip(t.hint);

  auto* row = new QHBoxLayout;
  row->addWidget(edit_, 1);
  row->addWidget(browseButton);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(save_);
  buttons->addWidget(exit_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(explanation);
  layout->addWidget(prompt);
  layout->addLayout(row);
  layout->addWidget(new QLabel(t.hint, this));
  layout->addLayout(buttons);

  save_->setDefault(true);
  connect(edit_, &QLineEdit::textChanged, this, &NewPathDialog::updateSave);
  connect(save_, &QPushButton::clicked, this, &QDialog::accept);
  connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
  connect(browseButton, &QPushButton::clicked, this, &NewPathDialog::browse);
  updateSave();
  resize(520, sizeHint().height());
}

QString NewPathDialog::path() const {
  const QString p = edit_->text().trimmed();
  return p.isEmpty() ? QString() : QDir::cleanPath(p);
}

void NewPathDialog::updateSave() {
  // Paths must be absolute: a relative one would depend on where the
  // program happened to be started.
  const QString p = path();
  save_->setEnabled(!p.isEmpty() && QDir::isAbsolutePath(p));
}

void NewPathDialog::browse() {
  const QString dir = QFileDialog::getExistingDirectory(this, windowTitle().trimmed(), path());
  if (!dir.isEmpty()) edit_->setText(dir);
}

}  // namespace vn::app
