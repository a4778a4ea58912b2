#pragma once
// The import wizard (thread "ImportMeny", group "ImportGroup"): the type of
// message file, the selection method with the directory, masks or files, the
// forum name where the format's files do not carry one, the target databases
// and the options. Start validates the job (the refusals come from the text
// store) and hands it to the import processing; the wizard owns no import
// logic of its own.

#include <QPointer>
#include <functional>

#include "app/thread_window.h"
#include "base/database_kind.h"
#include "import/import_job.h"
#include "import/formats.h"
#include "readers/outlook/pff_client.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace vn::app {

class HelpWindow;
struct Session;

class ImportWizard : public ThreadWindow {
  Q_OBJECT
 public:
  /// Starts the import processing with a validated job; false when it could
  /// not start. Null when this program has no import processing.
  using StartImport = std::function<bool(const import::ImportJob&)>;

  enum Step { FormatStep, DirectoryStep, ForumStep, TargetStep };

  ImportWizard(Session& session, WindowRegistry* registry, QObject* frame, StartImport start,
               QWidget* parent = nullptr);

  Step step() const;
  /// The job as the pages show it now.
  import::ImportJob job() const;

  /// Chooses the format of `code` (and its default masks).
  void chooseFormat(uint8_t code);
  void setMethod(import::SelectionMethod method);
  void setDirectory(const QString& dir);
  void setMasks(const QString& masks);
  void setChosenFiles(const QStringList& names);
  /// "Outlook Mail": reads the mail folders of the personal folder file at
  /// `path` for the folder window and makes it the job's file; false (and
  /// the cause shown) when it cannot be read or has no mail folder.
  bool setOutlookFile(const QString& path);
  const std::vector<readers::outlook::FolderEntry>& outlookFolders() const { return outlookFolders_; }
  /// Looks up the typed forum name; true when a catalogue entry starts with it.
  bool lookUpForum();
  /// Selects the Mail / Forum database of FOR:ID `id` (0: none).
  void setMailDatabase(uint32_t id);
  void setForumDatabase(uint32_t id);
  void setMessageKinds(bool mail, bool forum, bool newsgroup);

  /// The formats offered: those with a reader, by name.
  QListWidget* formatList() const { return formats_; }
  QLineEdit* directoryEdit() const { return dirEdit_; }
  /// Extensions, or the chosen file names when files are selected.
  QLineEdit* namesEdit() const { return masksEdit_; }
  QPushButton* backButton() const { return back_; }
  QPushButton* nextButton() const { return next_; }
  QPushButton* startButton() const { return start_; }
  QPushButton* quitButton() const { return quit_; }

 public slots:
  void goBack();
  void goNext();
  /// Validates the job and starts the import; the wizard stays open on a
  /// refusal.
  bool startImport();
  void addMailDatabase();
  /// Opens the help page of the current step.
  void showHelp();
  /// Picks the Forum (1) or Mail (2) database from the list of that kind.
  bool pickDatabase(DatabaseKind kind);

 protected:
  void numberedEvent(int number, int param) override;

 private:
  QWidget* buildFormatPage();
  QWidget* buildDirectoryPage();
  QWidget* buildForumPage();
  QWidget* buildTargetPage();
  void chooseFiles();
  void chooseOutlookFolders();  // file picker, then the folder window
  bool outlook() const { return job_.formatCode == import::kOutlookMail; }
  void loadDatabases();
  void showStep(Step s);
  void updateTexts();
  bool needsForumName() const;
  /// The directory step is complete: the directory exists and files or
  /// extensions are given; else the user is told what is missing.
  bool filesChosen();

  Session& session_;
  QObject* frame_;
  StartImport start_fn_;
  import::ImportJob job_;
  QStackedWidget* pages_;
  QLabel* stepTitle_;
  // format page
  QListWidget* formats_;
  QLabel* formatInfo_;
  // directory page
  QButtonGroup* methods_;
  QLabel* dirCaption_;
  QLineEdit* dirEdit_;
  QPushButton* chooseButton_;
  QLabel* masksCaption_;
  QLineEdit* masksEdit_;
  QCheckBox* allThreeFormats_;
  QLabel* summary_;
  QStringList chosen_;  // chosen files, or "Outlook Mail" folders
  std::vector<readers::outlook::FolderEntry> outlookFolders_;  // the folders of the chosen file
  bool typing_ = false;  // a field is being typed in: it keeps its text
  // forum page
  QLineEdit* forumName_;
  QLabel* forumFound_;
  // target page
  QCheckBox* mailMsgs_;
  QCheckBox* forumMsgs_;
  QCheckBox* newsMsgs_;
  QComboBox* mailDb_;
  QComboBox* forumDb_;
  QCheckBox* reimport_;
  QCheckBox* saveBatch_;
  // buttons
  QPushButton* back_;
  QPushButton* next_;
  QPushButton* start_;
  QPushButton* quit_;
  QPushButton* help_;
  QPointer<HelpWindow> helpWindow_;
};

}  // namespace vn::app
