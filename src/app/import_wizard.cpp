#include "app/import_wizard.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "app/database_kind_dialog.h"
#include "app/directory_dialog.h"
#include "app/forum_lookup.h"
#include "app/help_window.h"
#include "app/mail_database_dialog.h"
#include "app/numbered_event.h"
#include "app/outlook_folder_dialog.h"
#include "app/session.h"
#include "import/batch_store.h"
#include "import/file_selection.h"
#include "import/formats.h"
#include "import/reader.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"
#include "base/user_channel.h"

namespace vn::app {

using Method = import::SelectionMethod;

namespace {

struct MethodTexts {
  const char* dirCaption;
  const char* chooseButton;
  const char* listCaption;
};

constexpr MethodTexts kMethodTexts[] = {
    {"Top directory for import files: ", "Select top directory for import files", "Import file extensions"},
    {"Directory for import files: ", "Select import file(s) directory", "Import file extensions"},
    {"Directory for import files: ", "Select import file(s)", "Selected message file names"},
};

const char* const kStepTitles[] = {"Type of message file to import from", "Directory selection",
                                   "Enter name of CompuServe Forum", "Target databases and options"};

bool isCimFamily(uint8_t code) {
  return code == 4 || code == 5 || code == 17;
}  // CSNav, DOSCIM, WinCIM

}  // namespace

ImportWizard::ImportWizard(Session& session, WindowRegistry* registry, QObject* frame, StartImport start,
                           QWidget* parent)
    : ThreadWindow(registry, kImportGroup, "ImportMeny", parent),
      session_(session),
      frame_(frame),
      start_fn_(std::move(start)),
      pages_(new QStackedWidget(this)),
      stepTitle_(new QLabel(this)),
      back_(new QPushButton("&Go back to previous step", this)),
      next_(new QPushButton("Pro&ceed to next step", this)),
      start_(new QPushButton("&Start the import batch process", this)),
      quit_(new QPushButton("&Quit the Import Wizard", this)),
      help_(new QPushButton("H&elp", this)) {
  setWindowTitle("Import Wizard");
  QFont big = stepTitle_->font();
  big.setPointSizeF(big.pointSizeF() * 1.3);
  big.setBold(true);
  stepTitle_->setFont(big);
  pages_->addWidget(buildFormatPage());
  pages_->addWidget(buildDirectoryPage());
  pages_->addWidget(buildForumPage());
  pages_->addWidget(buildTargetPage());

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(back_);
  buttons->addWidget(next_);
  buttons->addStretch(1);
  buttons->addWidget(start_);
  buttons->addWidget(quit_);
  buttons->addWidget(help_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(stepTitle_);
  layout->addWidget(pages_, 1);
  layout->addLayout(buttons);
  connect(back_, &QPushButton::clicked, this, &ImportWizard::goBack);
  connect(next_, &QPushButton::clicked, this, &ImportWizard::goNext);
  connect(start_, &QPushButton::clicked, this, &ImportWizard::startImport);
  connect(quit_, &QPushButton::clicked, this, [this] { closeAsUser(this); });
  connect(help_, &QPushButton::clicked, this, &ImportWizard::showHelp);
  if (!start_fn_) start_->setToolTip("This program has no import processing");

  loadDatabases();
  // The import directory of the last import (setting 14) is the place to start.
  store::Archive& a = *session_.archive;
  job_.importDir = a.settings.importDir;
  // The default format when this program reads it, else the first offered.
  uint8_t first = import::kDefaultFormat;
  if (!import::hasReader(first) && formats_->count() > 0)
    first = static_cast<uint8_t>(formats_->item(0)->data(Qt::UserRole).toInt());
  chooseFormat(first);
  showStep(FormatStep);
  resize(680, 460);
}

// --- pages --------------------------------------------------------------------------

QWidget* ImportWizard::buildFormatPage() {
  auto* page = new QWidget(this);
  formats_ = new QListWidget(page);
  formats_->setWordWrap(true);
  // Only the formats this program can read, by name, each with what writes
  // it and what its files look like.
  std::vector<const import::Format*> offered;
  for (const import::Format& f : import::formats())
    if (import::hasReader(f.code)) offered.push_back(&f);
  std::sort(offered.begin(), offered.end(), [](const import::Format* x, const import::Format* y) {
    return QString::fromLatin1(x->name.data(), static_cast<qsizetype>(x->name.size()))
               .compare(QString::fromLatin1(y->name.data(), static_cast<qsizetype>(y->name.size())),
                        Qt::CaseInsensitive) < 0;
  });
  for (const import::Format* f : offered) {
    const QString name = QString::fromLatin1(f->name.data(), static_cast<qsizetype>(f->name.size()));
    const std::string_view d = import::formatDescription(f->code);
    const QString description = QString::fromUtf8(d.data(), static_cast<qsizetype>(d.size()));
    auto* item = new QListWidgetItem(description.isEmpty() ? name : name + QString::fromUtf8(" \u2014 ") + description);
    item->setData(Qt::UserRole, f->code);
    item->setToolTip(description);
    formats_->addItem(item);
  }
  formatInfo_ = new QLabel(page);
  formatInfo_->setWordWrap(true);
  auto* layout = new QHBoxLayout(page);
  layout->addWidget(formats_, 1);
  layout->addWidget(formatInfo_, 1, Qt::AlignTop);
  connect(formats_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) chooseFormat(static_cast<uint8_t>(formats_->item(row)->data(Qt::UserRole).toInt()));
  });
  return page;
}

QWidget* ImportWizard::buildDirectoryPage() {
  auto* page = new QWidget(this);
  methods_ = new QButtonGroup(page);
  auto* methodBox = new QGroupBox("Selection of files", page);
  auto* methodLayout = new QVBoxLayout(methodBox);
  const char* labels[] = {"All matching files in a directory and every directory below it",
                          "All matching files in one directory", "Selected files"};
  for (int m = 0; m < 3; ++m) {
    auto* radio = new QRadioButton(labels[m], methodBox);
    methods_->addButton(radio, m);
    methodLayout->addWidget(radio);
  }
  dirCaption_ = new QLabel(page);
  dirEdit_ = new QLineEdit(page);
  chooseButton_ = new QPushButton(page);
  masksCaption_ = new QLabel(page);
  masksEdit_ = new QLineEdit(page);
  allThreeFormats_ = new QCheckBox("Import all WinCIM/DOSCIM/CSNav files in selected directory", page);
  summary_ = new QLabel(page);
  summary_->setWordWrap(true);
  auto* grid = new QGridLayout;
  grid->addWidget(dirCaption_, 0, 0);
  grid->addWidget(dirEdit_, 0, 1);
  grid->addWidget(chooseButton_, 1, 1, Qt::AlignLeft);
  grid->addWidget(masksCaption_, 2, 0);
  grid->addWidget(masksEdit_, 2, 1);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(methodBox);
  layout->addLayout(grid);
  layout->addWidget(allThreeFormats_);
  layout->addWidget(summary_);
  layout->addStretch(1);
  connect(methods_, &QButtonGroup::idClicked, this, [this](int id) { setMethod(static_cast<Method>(id)); });
  connect(dirEdit_, &QLineEdit::textEdited, this, [this](const QString& t) {
    const QScopedValueRollback<bool> typing(typing_, true);
    setDirectory(t);
  });
  connect(masksEdit_, &QLineEdit::textEdited, this, [this](const QString& t) {
    const QScopedValueRollback<bool> typing(typing_, true);
    if (job_.method != Method::Files) {
      setMasks(t);
      return;
    }
    // Typed file names, separated by semicolons, as the file dialog gives them.
    QStringList names;
    for (const QString& n : t.split(';', Qt::SkipEmptyParts))
      if (!n.trimmed().isEmpty()) names << n.trimmed();
    setChosenFiles(names);
  });
  connect(chooseButton_, &QPushButton::clicked, this, &ImportWizard::chooseFiles);
  connect(allThreeFormats_, &QCheckBox::toggled, this, [this](bool on) {
    if (!on) return;
    // Every file the three clients write, from one directory.
    setMethod(Method::Directory);
    setMasks("*.THD;*.MSG;*.PLX");
  });
  return page;
}

QWidget* ImportWizard::buildForumPage() {
  auto* page = new QWidget(this);
  forumName_ = new QLineEdit(page);
  forumName_->setMaxLength(100);
  forumFound_ = new QLabel(page);
  auto* lookup = new QPushButton("Look up Forum name", page);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel("The files of this format do not name their forum.", page));
  layout->addWidget(new QLabel("Enter name of CompuServe Forum", page));
  layout->addWidget(forumName_);
  layout->addWidget(lookup, 0, Qt::AlignLeft);
  layout->addWidget(forumFound_);
  layout->addStretch(1);
  connect(lookup, &QPushButton::clicked, this, &ImportWizard::lookUpForum);
  return page;
}

QWidget* ImportWizard::buildTargetPage() {
  auto* page = new QWidget(this);
  mailMsgs_ = new QCheckBox("Import mail messages", page);
  forumMsgs_ = new QCheckBox("Import forum messages", page);
  newsMsgs_ = new QCheckBox("Import newsgroup messages", page);
  mailDb_ = new QComboBox(page);
  forumDb_ = new QComboBox(page);
  auto* addMail = new QPushButton("Add a new Mail Database", page);
  reimport_ = new QCheckBox("Allow Re-import", page);
  saveBatch_ = new QCheckBox("Save as predefined import", page);
  saveBatch_->setToolTip("Keep these choices as a predefined import that the Task Manager can run");
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("List of mail databases", page), 0, 0);
  grid->addWidget(mailDb_, 0, 1);
  grid->addWidget(addMail, 0, 2);
  grid->addWidget(new QLabel("List of Forum databases", page), 1, 0);
  grid->addWidget(forumDb_, 1, 1);
  auto* pickForum = new QPushButton("Select Forum database", page);
  grid->addWidget(pickForum, 1, 2);
  connect(pickForum, &QPushButton::clicked, this, [this] { pickDatabase(DatabaseKind::Forum); });
  grid->setColumnStretch(1, 1);
  auto* kinds = new QGroupBox("Messages to import", page);
  auto* kindsLayout = new QVBoxLayout(kinds);
  for (QCheckBox* c : {mailMsgs_, forumMsgs_, newsMsgs_}) kindsLayout->addWidget(c);
  auto* options = new QGroupBox("Options", page);
  auto* optionsLayout = new QVBoxLayout(options);
  optionsLayout->addWidget(reimport_);
  optionsLayout->addWidget(saveBatch_);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(kinds);
  layout->addLayout(grid);
  layout->addWidget(options);
  layout->addStretch(1);
  connect(addMail, &QPushButton::clicked, this, &ImportWizard::addMailDatabase);
  return page;
}

void ImportWizard::loadDatabases() {
  std::vector<store::DatabaseInfo> rows;
  store::listDatabases(*session_.archive, &rows);
  std::sort(rows.begin(), rows.end(), [](const store::DatabaseInfo& x, const store::DatabaseInfo& y) {
    return QString::compare(fromRecordText(x.description), fromRecordText(y.description),
                            Qt::CaseInsensitive) < 0;
  });
  const uint32_t mailKept = mailDb_->currentData().toUInt();
  const uint32_t forumKept = forumDb_->currentData().toUInt();
  mailDb_->clear();
  forumDb_->clear();
  mailDb_->addItem("(none)", 0u);
  forumDb_->addItem("(none)", 0u);
  for (const store::DatabaseInfo& db : rows) {
    if (db.type == DatabaseKind::Mail) mailDb_->addItem(fromRecordText(db.description), db.id);
    if (db.type == DatabaseKind::Forum) forumDb_->addItem(fromRecordText(db.description), db.id);
  }
  // The default mail database of the wizard (setting 19), else the current one.
  uint32_t mail = mailKept;
  if (mail == 0) mail = static_cast<uint32_t>(store::generalSetting(*session_.archive, 19));
  if (mail == 0 && KindOf(session_.archive->forumType) == DatabaseKind::Mail) mail = session_.archive->forumNumber;
  setMailDatabase(mail);
  setForumDatabase(forumKept);
}

// --- choices -------------------------------------------------------------------------

void ImportWizard::chooseFormat(uint8_t code) {
  const bool wasOutlook = outlook();
  import::chooseFormat(job_, code == 0 ? import::kDefaultFormat : code);
  if (outlook() != wasOutlook) {
    // Outlook folders and message files do not mix: the choice starts over.
    chosen_.clear();
    outlookFolders_.clear();
    if (outlook()) job_.method = Method::Files;
  }
  for (QAbstractButton* b : methods_->buttons()) b->setEnabled(!outlook());
  const import::Format* f = import::findFormat(job_.formatCode);
  for (int row = 0; row < formats_->count(); ++row)
    if (formats_->item(row)->data(Qt::UserRole).toInt() == job_.formatCode && formats_->currentRow() != row) {
      const QSignalBlocker block(formats_);
      formats_->setCurrentRow(row);
    }
  const bool mail = f->kinds != import::MessageKinds::Newsgroup;
  const bool news = f->kinds == import::MessageKinds::Newsgroup;
  const bool forum = f->kinds == import::MessageKinds::OnlineService;
  setMessageKinds(mail, forum, news);
  mailMsgs_->setEnabled(mail);
  forumMsgs_->setEnabled(forum);
  newsMsgs_->setEnabled(news);
  allThreeFormats_->setVisible(isCimFamily(job_.formatCode));
  allThreeFormats_->setChecked(false);
  QString info = QString("<b>%1</b><br><br>").arg(fromRecordText(job_.formatName).toHtmlEscaped());
  const std::string_view about = import::formatDescription(job_.formatCode);
  if (!about.empty())
    info += QString::fromUtf8(about.data(), static_cast<qsizetype>(about.size())).toHtmlEscaped() + "<br><br>";
  if (f->masks.empty())
    info += "The messages are read from the mail folders of a personal folder file (PST or OST).";
  else
    info += "Default file mask: " + fromRecordText(std::string(f->masks));
  info += "<br><br>";
  info += news             ? "The files hold newsgroup messages."
          : mail && !forum ? "The files hold mail."
                           : "The files hold forum messages and mail.";
  formatInfo_->setText(info);
  updateTexts();
}

void ImportWizard::setMethod(Method method) {
  job_.method = method;
  if (QAbstractButton* b = methods_->button(static_cast<int>(method))) b->setChecked(true);
  updateTexts();
}

void ImportWizard::setDirectory(const QString& dir) {
  job_.importDir = toRecordText(dir);
  if (!typing_ && dirEdit_->text() != dir) dirEdit_->setText(dir);
  updateTexts();
}

void ImportWizard::setMasks(const QString& masks) {
  job_.maskList = toRecordText(masks);
  updateTexts();
}

void ImportWizard::setChosenFiles(const QStringList& names) {
  chosen_ = names;
  updateTexts();
}

void ImportWizard::setMailDatabase(uint32_t id) {
  const int i = mailDb_->findData(id);
  mailDb_->setCurrentIndex(i < 0 ? 0 : i);
}

void ImportWizard::setForumDatabase(uint32_t id) {
  const int i = forumDb_->findData(id);
  forumDb_->setCurrentIndex(i < 0 ? 0 : i);
}

void ImportWizard::setMessageKinds(bool mail, bool forum, bool newsgroup) {
  mailMsgs_->setChecked(mail);
  forumMsgs_->setChecked(forum);
  newsMsgs_->setChecked(newsgroup);
}

void ImportWizard::updateTexts() {
  const int m = static_cast<int>(job_.method);
  const MethodTexts& t = kMethodTexts[m];
  dirCaption_->setText(t.dirCaption);
  chooseButton_->setText(t.chooseButton);
  masksCaption_->setText(t.listCaption);
  const QString name = fromRecordText(job_.formatName);
  masksEdit_->setReadOnly(outlook());  // the folders are chosen in the folder window
  if (outlook()) {
    dirCaption_->setText("Personal folder file (PST or OST): ");
    chooseButton_->setText("Select file and mail folders");
    masksCaption_->setText("Selected Outlook folders");
    masksEdit_->setText(chosen_.join("##"));
    summary_->setText(" Import " + name + " folder(s): " + chosen_.join("##"));
  } else if (job_.method == Method::Files) {
    if (!typing_ && !masksEdit_->hasFocus()) masksEdit_->setText(chosen_.join(';'));
    summary_->setText(" Import " + name + " file(s): " + chosen_.join(';'));
  } else {
    if (!typing_ && !masksEdit_->hasFocus()) masksEdit_->setText(fromRecordText(job_.maskList));
    summary_->setText(" Import " + name + " file(s) with extensions: " + fromRecordText(job_.maskList));
  }
  // The field being typed in keeps what the user typed (and the cursor).
  if (!typing_ && !dirEdit_->hasFocus() && dirEdit_->text() != fromRecordText(job_.importDir))
    dirEdit_->setText(fromRecordText(job_.importDir));
  if (QAbstractButton* b = methods_->button(m)) b->setChecked(true);
}

bool ImportWizard::setOutlookFile(const QString& path) {
  outlookFolders_.clear();
  std::string error;
  const auto folders = readers::outlook::ListFileFolders(path.toStdString(), &error);
  if (!folders) {
    session_.archive->channel().message(
        "Outlook cannot be run", toRecordText(path) + " cannot be read as a personal folder file\r\n" + error);
    return false;
  }
  if (folders->empty()) {
    session_.archive->channel().message("Warning!", toRecordText(path) + " holds no mail folder with messages.");
    return false;
  }
  outlookFolders_ = *folders;
  setDirectory(path);
  // Folders chosen in another file stay chosen only where this file has them.
  QStringList kept;
  for (const QString& c : chosen_)
    for (const auto& f : outlookFolders_)
      if (QString::fromStdString(f.path()) == c) kept << c;
  setChosenFiles(kept);
  return true;
}

void ImportWizard::chooseOutlookFolders() {
  const QString file =
      QFileDialog::getOpenFileName(this, "Select a personal folder file", fromRecordText(job_.importDir),
                                   "Personal folder files (*.pst *.ost *.PST *.OST);;All files (*)");
  if (file.isEmpty() || !setOutlookFile(file)) return;
  OutlookFolderDialog dialog(file, outlookFolders_, chosen_, this);
  if (dialog.exec() == QDialog::Accepted) setChosenFiles(dialog.chosenFolders());
}

void ImportWizard::chooseFiles() {
  if (outlook()) {
    chooseOutlookFolders();
    return;
  }
  DirectoryDialog dialog(job_.method, fromRecordText(job_.formatName), fromRecordText(job_.importDir),
                         fromRecordText(job_.maskList), chosen_, &session_.archive->channel(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  setDirectory(dialog.directory());
  if (job_.method == Method::Files)
    setChosenFiles(dialog.files());
  else
    setMasks(dialog.masks());
}

bool ImportWizard::needsForumName() const {
  const import::Format* f = import::findFormat(job_.formatCode);
  return f && f->namesNoForum;
}

bool ImportWizard::pickDatabase(DatabaseKind kind) {
  QComboBox* combo = kind == DatabaseKind::Mail ? mailDb_ : forumDb_;
  DatabaseKindDialog dialog(*session_.archive, kind, combo->currentData().toUInt(), this);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedId() == 0) return false;
  if (kind == DatabaseKind::Mail)
    setMailDatabase(dialog.selectedId());
  else
    setForumDatabase(dialog.selectedId());
  return true;
}

void ImportWizard::numberedEvent(int number, int param) {
  // An import or a catalogue window added databases: offer them too.
  if (number == ev::kCatalogueChanged) loadDatabases();
  ThreadWindow::numberedEvent(number, param);
}

bool ImportWizard::lookUpForum() {
  store::DatabaseInfo db;
  if (!forumLookup(*session_.archive, toRecordText(forumName_->text().trimmed()), &db)) {
    forumFound_->setText("No Forum database starts with this name.");
    return false;
  }
  forumName_->setText(fromRecordText(db.description));
  forumFound_->setText("Forum database: " + fromRecordText(db.description));
  setForumDatabase(db.id);
  return true;
}

void ImportWizard::addMailDatabase() {
  MailDatabaseDialog dialog(*session_.archive, 0, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // A database added here becomes the wizard's default mail database.
  store::setGeneralSetting(*session_.archive, 19, static_cast<int32_t>(dialog.databaseId()));
  loadDatabases();
  setMailDatabase(dialog.databaseId());
}

void ImportWizard::showHelp() {
  static const char* const kTopics[] = {"~Import_Wizard_Format", "~Import_Wizard_Files", "~Import_Wizard",
                                        "~Import_Wizard_Targets"};
  if (!helpWindow_) helpWindow_ = new HelpWindow(this);
  helpWindow_->showTopic(kTopics[step()]);
}

// --- steps ------------------------------------------------------------------------------

ImportWizard::Step ImportWizard::step() const {
  return static_cast<Step>(pages_->currentIndex());
}

void ImportWizard::showStep(Step s) {
  pages_->setCurrentIndex(s);
  stepTitle_->setText(kStepTitles[s]);
  // The field to fill first has the focus.
  if (s == FormatStep) formats_->setFocus();
  if (s == DirectoryStep) dirEdit_->setFocus();
  if (s == ForumStep) forumName_->setFocus();
  back_->setEnabled(s != FormatStep);
  next_->setEnabled(s != TargetStep);
  start_->setEnabled(start_fn_ != nullptr && s == TargetStep);
}

void ImportWizard::goBack() {
  Step s = step();
  if (s == FormatStep) return;
  s = static_cast<Step>(s - 1);
  if (s == ForumStep && !needsForumName()) s = DirectoryStep;
  showStep(s);
}

bool ImportWizard::filesChosen() {
  UserChannel& ch = session_.archive->channel();
  const QString dir = dirEdit_->text().trimmed();
  if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
    ch.message("Directory selection", dir.isEmpty() ? "Choose the directory of the message files."
                                                     : toRecordText("The directory \"" + dir +
                                                                    "\" does not exist. Choose an existing directory."));
    dirEdit_->setFocus();
    return false;
  }
  setDirectory(dir);
  if (job_.method == Method::Files && chosen_.isEmpty()) {
    ch.message("Directory selection", "Choose at least one message file: Select import file(s).");
    masksEdit_->setFocus();
    return false;
  }
  if (job_.method != Method::Files && fromRecordText(job_.maskList).trimmed().isEmpty()) {
    ch.message("Directory selection", "Enter the file extensions to import, such as *.mbx.");
    masksEdit_->setFocus();
    return false;
  }
  return true;
}

void ImportWizard::goNext() {
  Step s = step();
  if (s == TargetStep) return;
  if (s == DirectoryStep && !filesChosen()) return;
  s = static_cast<Step>(s + 1);
  if (s == ForumStep && !needsForumName()) s = TargetStep;
  showStep(s);
}

import::ImportJob ImportWizard::job() const {import::ImportJob j = job_;
if (j.method == Method::Files) {
  std::vector<std::string> names;
  for (const QString& n : chosen_) names.push_back(toRecordText(n));
  j.chosenList = import::joinList(names, outlook());
}
j.importMail = mailMsgs_->isChecked();
j.importForum = forumMsgs_->isChecked();
j.importNewsgroup = newsMsgs_->isChecked();
j.targetMail = mailDb_->currentData().toUInt();
j.targetForum = forumDb_->currentData().toUInt();
j.allowReimport = reimport_->isChecked();
j.saveAsBatch = saveBatch_->isChecked();
return j;
}  // namespace vn::app

bool ImportWizard::startImport() {
  import::ImportJob j = job();
  store::Archive& a = *session_.archive;
  if (!import::acceptJob(j, a.channel(), [&a](int n) { return store::callNeo(a, n); })) return false;
  if (!start_fn_) return false;
  // A batch that cannot be saved clears the flag; the import runs all the same.
  if (j.saveAsBatch) import::saveBatch(a, j);
  if (!start_fn_(j)) return false;
  // Remember where the files came from for the next import (setting 14).
  std::string dir = j.importDir;
  store::konfig(a, store::konfig_op::kSetImportDir, 14, nullptr, &dir);
  store::konfig(a, store::konfig_op::kSaveImportDir, 14, nullptr, &dir);
  return true;
}

}  // namespace vn::app
