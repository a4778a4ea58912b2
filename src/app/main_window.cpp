/*
 * The program's frame: the menus and toolbar are built from numbered commands, and every trigger
 * goes through choose() to run(). run() clears the desk of windows when the command needs it, may
 * enter the context-replacing state, and then acts by the command's action. Windows come from
 * factories registered per thread name and open either in the MDI desk or on their own; the
 * WindowRegistry finds open ones and takes posted events for them. The state in replacingCommand_,
 * toolbarDisabled_, browseOpen_ and the session's archive feeds disabledReason(), and refresh()
 * reapplies the title, texts and enabled states after any of it changes. Numbered events arriving
 * through event() change that state, run deferred commands and carry out the deletion of a
 * database.
 */
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDate>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QToolBar>

#include "app/add_forum_dialog.h"
#include "app/help_window.h"
#include "app/mail_database_dialog.h"
#include "app/numbered_event.h"
#include "app/start_page.h"
#include "app/thread_window.h"
#include "maint/database_delete.h"
#include "store/access/access.h"
#include "app/window_places.h"
#include "store/access/archive_check.h"
#include "store/catalogue/catalogue.h"
#include "store/settings/settings.h"
#include "base/user_channel.h"

// Resources of a static library must be registered by name, outside any
// namespace.
static void initFrameIcons() {
  Q_INIT_RESOURCE(icons);
}

namespace vn::app {

const char* const MainWindow::kProductTitle = " Varnolt Mail, Forum & Newsgroup Message Archiver ";

namespace {

// How long a re-posted command waits before it asks the registry again, so
// that closing windows get the event loop meanwhile.
constexpr int kRepostDelayMs = 20;

// Commands 23 to 32 and 56 to 63 act on the open browse; disabledReason turns them off while no
// browse is open.
bool isMessageCommand(int n) {
  return (n >= 23 && n <= 32) || (n >= 56 && n <= 63);
}

// Each toolbar number from 47 to 64 gets a standard style icon. Any other number falls back to
// SP_CustomBase.
QStyle::StandardPixmap buttonIcon(int button) {
  switch (button) {
    case 47:
      return QStyle::SP_ArrowDown;
    case 48:
      return QStyle::SP_DriveHDIcon;
    case 49:
      return QStyle::SP_FileDialogDetailedView;
    case 50:
      return QStyle::SP_FileDialogContentsView;
    case 51:
      return QStyle::SP_DirHomeIcon;
    case 52:
      return QStyle::SP_BrowserReload;
    case 53:
      return QStyle::SP_DialogSaveButton;
    case 54:
      return QStyle::SP_FileDialogInfoView;
    case 55:
      return QStyle::SP_TrashIcon;
    case 56:
      return QStyle::SP_FileDialogListView;
    case 57:
      return QStyle::SP_FileDialogEnd;
    case 58:
      return QStyle::SP_FileIcon;
    case 59:
      return QStyle::SP_FileLinkIcon;
    case 60:
      return QStyle::SP_FileDialogToParent;
    case 61:
      return QStyle::SP_MediaPlay;
    case 62:
      return QStyle::SP_FileDialogStart;
    case 63:
      return QStyle::SP_FileDialogNewFolder;
    case 64:
      return QStyle::SP_DialogCloseButton;
    default:
      return QStyle::SP_CustomBase;
  }
}

}  // namespace

MainWindow::MainWindow(Session* session, UserChannel* channel, QWidget* parent)
    : QMainWindow(parent),
      session_(session),
      channel_(channel),
      registry_(new WindowRegistry(this)),
      desk_(new QMdiArea(this)) {
  // This title holds only until refresh() at the end of the constructor sets the real one.
  setWindowTitle(" Varnolt Message Archiver for Windows [No Active Database]");
  setObjectName("Frame");
  // Every window of the program, dialogs included, shows the program's icon.
  initFrameIcons();
  QApplication::setWindowIcon(QIcon(":/icons/varnolt.svg"));
  desk_->setViewMode(QMdiArea::SubWindowView);
  // centre_ stacks the desk and the start page; updateStartPage picks which one shows.
  centre_ = new QStackedWidget(this);
  startPage_ = new StartPage(centre_);
  centre_->addWidget(desk_);
  centre_->addWidget(startPage_);
  setCentralWidget(centre_);
  connect(startPage_, &StartPage::addMailDatabase, this, [this] { addDatabase(DatabaseKind::Mail); });
  connect(startPage_, &StartPage::addForumDatabase, this, [this] { addDatabase(DatabaseKind::Forum); });
  connect(startPage_, &StartPage::importMessages, this, [this] { choose(2); });
  connect(startPage_, &StartPage::openHelp, this, [this] { showHelp({}); });
  // The last window of the desk closed: the start page may be due again.
  connect(desk_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
    if (!sub) updateStartPage();
  });
  // A smaller desk keeps its windows within reach.
  desk_->viewport()->installEventFilter(this);
  buildMenus();
  buildToolBar();
  buildStatusBar();
  resize(1024, 700);
  refresh();
}

MainWindow::~MainWindow() = default;

QPrinter* MainWindow::printer() {
  // The printer is made on first use and owned by the frame through printer_.
  if (!printer_) printer_ = std::make_unique<QPrinter>();
  return printer_.get();
}

void MainWindow::registerWindow(const QString& threadName, WindowFactory factory, bool inDesk) {
  // A second registration under the same thread name replaces the first. refresh() follows because
  // whether a command is available depends on its window being registered.
  factories_[threadName] = Factory{std::move(factory), inDesk};
  refresh();
}

QAction* MainWindow::action(int controlNumber) const {
  // Menu actions are searched before toolbar actions, so a number present in both maps gives its
  // menu action.
  auto it = menuActions_.find(controlNumber);
  if (it != menuActions_.end()) return it->second;
  auto b = buttonActions_.find(controlNumber);
  return b == buttonActions_.end() ? nullptr : b->second;
}

// --- building -----------------------------------------------------------

QAction* MainWindow::addCommand(QMenu* menu, int item) {
  // findCommand must know every item passed here, because its result is used without a check.
  const Command* c = findCommand(item);
  QAction* a = menu->addAction(QString::fromLatin1(c->caption));
  a->setStatusTip(QString::fromLatin1(c->statusText));
  a->setData(item);
  connect(a, &QAction::triggered, this, [this, item] { choose(item); });
  menuActions_[item] = a;
  return a;
}

void MainWindow::buildMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  addCommand(file, 1);
  addCommand(file, 46);
  for (int i = 2; i <= 7; ++i) addCommand(file, i);
  QMenu* tasks = file->addMenu(QString::fromLatin1(findCommand(8)->caption));
  // The submenu's own action is stored under its command number, so refresh() enables and explains
  // it like an item.
  menuActions_[8] = tasks->menuAction();
  for (int i = 9; i <= 11; ++i) addCommand(tasks, i);
  addCommand(file, 12);
  file->addSeparator();
  addCommand(file, 13);
  file->addSeparator();
  addCommand(file, 14);

  personMenu_ = menuBar()->addMenu(QString::fromLatin1(findCommand(15)->caption));
  menuActions_[15] = personMenu_->menuAction();
  for (int i : {16, 17, 18}) addCommand(personMenu_, i);

  QMenu* messages = menuBar()->addMenu("&Messages");
  for (int i : {20, 21, 22}) addCommand(messages, i);
  messages->addSeparator();
  addCommand(messages, 23);
  addCommand(messages, 24);
  messages->addSeparator();
  QMenu* classify = messages->addMenu(QString::fromLatin1(findCommand(25)->caption));
  menuActions_[25] = classify->menuAction();
  for (int i : {26, 27, 28}) addCommand(classify, i);
  addCommand(messages, 29);
  messages->addSeparator();
  for (int i : {30, 31, 32}) addCommand(messages, i);
  messages->addSeparator();
  addCommand(messages, 33);

  QMenu* words = menuBar()->addMenu("Word &Index");
  for (int i : {35, 36, 37, 38}) addCommand(words, i);

  buildWindowMenu();

  QMenu* help = menuBar()->addMenu("&Help");
  for (int i : {39, 40, 41}) addCommand(help, i);
  help->addSeparator();
  addCommand(help, 42);
  addCommand(help, 44);
  help->addSeparator();
  addCommand(help, 45);

  // The standard keys of the desktop, shown in the menus.
  menuActions_[39]->setShortcuts(QKeySequence::HelpContents);
  menuActions_[14]->setShortcuts(QKeySequence::Quit);
  menuActions_[23]->setShortcuts(QKeySequence::Find);
  for (QMenu* m : {file, personMenu_, messages, classify, words, help, tasks}) m->setToolTipsVisible(true);
}

void MainWindow::buildWindowMenu() {
  // Refresh and Close Window belong to the frame, so their keys work before
  // the menu was ever opened; the list of windows is made on opening.
  auto* refreshList = new QAction("&Refresh", this);
  refreshList->setShortcuts(QKeySequence::Refresh);
  refreshList->setStatusTip("Read the open browse list again");
  connect(refreshList, &QAction::triggered, this, [this] {
    if (WindowRegistry::Id id = registry_->getId(openBrowseThread())) registry_->post(id, ev::kRefreshList);
  });
  auto* closeWindow = new QAction("Close &Window", this);
  // Ctrl+W as the desktops have it, and the platform's own close keys. The
  // sub-windows' system menus give up theirs (startWindow), so the keys are
  // never ambiguous.
  QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
  // Ctrl+W goes to the front of the list only when the platform's close keys lack it, so it never
  // appears twice.
  if (!closeKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_W))) closeKeys.prepend(QKeySequence(Qt::CTRL | Qt::Key_W));
  closeWindow->setShortcuts(closeKeys);
  closeWindow->setStatusTip("Close the active window");
  connect(closeWindow, &QAction::triggered, this, &MainWindow::closeActiveWindow);
  addAction(refreshList);
  addAction(closeWindow);
  windowMenu_ = menuBar()->addMenu("&Window");
  connect(windowMenu_, &QMenu::aboutToShow, this, [this, refreshList, closeWindow] {
    // The menu is rebuilt on every opening. The two frame actions are reused and re-enabled each
    // time, and one checkable entry follows per sub-window, checked for the active one.
    windowMenu_->clear();
    refreshList->setEnabled(registry_->getId(openBrowseThread()) != 0);
    closeWindow->setEnabled(desk_->activeSubWindow() != nullptr);
    windowMenu_->addAction(refreshList);
    windowMenu_->addAction(closeWindow);
    windowMenu_->addSeparator();
    windowMenu_->addAction("&Cascade", desk_, &QMdiArea::cascadeSubWindows);
    windowMenu_->addAction("&Tile", desk_, &QMdiArea::tileSubWindows);
    const auto subs = desk_->subWindowList();
    if (!subs.isEmpty()) windowMenu_->addSeparator();
    for (QMdiSubWindow* sub : subs) {
      QAction* a = windowMenu_->addAction(sub->windowTitle());
      a->setCheckable(true);
      a->setChecked(sub == desk_->activeSubWindow());
      connect(a, &QAction::triggered, desk_, [this, sub] { desk_->setActiveSubWindow(sub); });
    }
  });
}

void MainWindow::closeActiveWindow() {
  // Closing goes through the window's own close handling (it may ask).
  if (QMdiSubWindow* sub = desk_->activeSubWindow()) sub->close();
}

void MainWindow::buildToolBar() {
  toolBar_ = addToolBar("Commands");
  toolBar_->setObjectName("CommandBar");
  toolBar_->setMovable(false);
  // A 0 in this order stands for a separator and is never looked up as a command.
  const int order[] = {48, 47, 49, 50, 0, 51, 52, 53, 0, 54, 55, 0, 56, 57, 58, 59, 0, 60, 61, 62, 63, 0, 64};
  for (int button : order) {
    if (button == 0) {
      toolBar_->addSeparator();
      continue;
    }
    const Command* c = findCommand(button);
    QAction* a = toolBar_->addAction(style()->standardIcon(buttonIcon(button)),
                                     QString::fromLatin1(c->caption).remove('&'));
    a->setStatusTip(QString::fromLatin1(c->statusText));
    a->setData(button);
    connect(a, &QAction::triggered, this, [this, button] { choose(button); });
    buttonActions_[button] = a;
  }
}

void MainWindow::buildStatusBar() {
  dateLabel_ = new QLabel(this);
  timeLabel_ = new QLabel(this);
  dateLabel_->setObjectName("StatusDate");
  timeLabel_->setObjectName("StatusTime");
  statusBar()->addPermanentWidget(dateLabel_);
  statusBar()->addPermanentWidget(timeLabel_);
  clock_ = new QTimer(this);
  clock_->setInterval(1000);
  connect(clock_, &QTimer::timeout, this, &MainWindow::updateClock);
  clock_->start();
  // The first update runs at once, so the labels are not blank for the first second.
  updateClock();
}

QString MainWindow::formatDate(const QDate& d, int dateFormat) {
  // Codes 2, 6 and 10 give fixed orders (month-day-year, day-month-year, year-month-day), and 17
  // gives the locale's short form. Any other code gives an empty string, which updateClock skips.
  switch (dateFormat) {
    case 2:
      return d.toString("MM-dd-yyyy");
    case 6:
      return d.toString("dd-MM-yyyy");
    case 10:
      return d.toString("yyyy-MM-dd");
    case 17:
      return QLocale().toString(d, QLocale::ShortFormat);
    default:
      return {};
  }
}

QString MainWindow::formatTime(const QTime& t, int timeFormat) {
  switch (timeFormat) {
    case 1:
      return t.toString("HH:mm");
    case 3:
      return t.toString("hh:mmAP");
    case 7:
      return QLocale().toString(t, QLocale::ShortFormat);
    default:
      return {};
  }
}

void MainWindow::updateClock() {
  const QDateTime now = QDateTime::currentDateTime();
  const QString date = formatDate(now.date(), session_->dateFormat);
  const QString time = formatTime(now.time(), session_->timeFormat);
  // An empty text from an unknown format code leaves the label's previous text as it was.
  if (!date.isEmpty()) dateLabel_->setText(date);
  if (!time.isEmpty()) timeLabel_->setText(time);
}

// --- title and menu state -------------------------------------------------

QString MainWindow::titleSuffix() const {
  // While a context-replacing command is starting, or no database is current, the title names no
  // database. Otherwise the description loses its trailing spaces and is cut to 98 characters
  // inside brackets.
  if (replacingCommand_ != 0 || session_->archive->forumNumber == 0) return "[No Active Database]";
  QString name = fromRecordText(session_->archive->description);
  while (name.endsWith(' ')) name.chop(1);
  return "[" + name.left(98) + "]";
}

bool MainWindow::commandAvailable(const Command& c) const {
  // Window commands count as available only when hasWindow knows their thread name. Message
  // browsing picks its thread by the current database's kind.
  switch (c.action) {
    case CommandAction::StartWindow:
    case CommandAction::SemaFore:
    case CommandAction::TaskList:
      return hasWindow(QString::fromLatin1(c.threadName));
    case CommandAction::BrowseMessages:
      return hasWindow(KindOf(session_->archive->forumType) == DatabaseKind::Mail ? "BrowseMail" : "BrowseMsgNmbr");
    case CommandAction::PostToBrowse:
      return browseServes(c.browseEvent);
    default:
      return true;
  }
}

void MainWindow::applyPersonTexts() {
  // The texts depend on the current database's kind. refresh() applies them after the plain texts,
  // so they replace those for items 16 and 17 and buttons 51 and 52.
  const PersonTexts& t = personTexts(KindOf(session_->archive->forumType));
  personMenu_->setTitle(QString::fromLatin1(t.submenu));
  menuActions_[16]->setText(QString::fromLatin1(t.browseItem));
  menuActions_[16]->setStatusTip(QString::fromLatin1(t.browseStatus));
  menuActions_[17]->setText(QString::fromLatin1(t.mergeItem));
  menuActions_[17]->setStatusTip(QString::fromLatin1(t.mergeStatus));
  buttonActions_[51]->setStatusTip(QString::fromLatin1(t.browseButtonStatus));
  buttonActions_[51]->setToolTip(QString::fromLatin1(t.browseButtonTip));
  buttonActions_[52]->setStatusTip(QString::fromLatin1(t.mergeButton));
  buttonActions_[52]->setToolTip(QString::fromLatin1(t.mergeButton));
}

QString MainWindow::disabledReason(int n) const {
  const Command* c = findCommand(n);
  // A number findCommand does not know is treated like a command nothing carries out.
  if (!c) return QString::fromLatin1(reason::kNotYet);
  // A command nothing in this program carries out says so first: no other
  // step of the user would make it work.
  if (!commandAvailable(*c)) return QString::fromLatin1(reason::kNotYet);
  if (replacingCommand_ != 0) {
    // While a context-replacing command starts everything is off, except
    // the Task Manager items when a task list is the command.
    const bool taskList = replacingCommand_ == 9 || replacingCommand_ == 10 || replacingCommand_ == 50;
    const bool taskItem = n == 8 || n == 9 || n == 10 || n == 11 || n == 50;
    return taskList && taskItem ? QString() : QString::fromLatin1(reason::kWindowOpening);
  }
  const bool active = session_->archive->forumNumber != 0;
  // Without a current database, only commands that enabledWithoutDatabase allows pass, plus the
  // Tasks submenu 8.
  if (!active && !enabledWithoutDatabase(n) && !(c->action == CommandAction::Submenu && n == 8))
    return QString::fromLatin1(reason::kNoDatabase);
  if (c->action == CommandAction::ThreadTree && KindOf(session_->archive->forumType) == DatabaseKind::Mail)
    return QString::fromLatin1(reason::kThreadTreeMail);
  if ((isMessageCommand(n) || c->action == CommandAction::ThreadTree) && !browseOpen_)
    return QString::fromLatin1(reason::kNoBrowse);
  if (c->action == CommandAction::ClassifyPopup) {
    // The popup offers the classify items: it is only as good as they are.
    QString first;
    // The popup is enabled as soon as one of items 26 to 28 is. When all are off, it gives the
    // reason of item 26, the first one checked.
    for (int item : {26, 27, 28}) {
      const QString r = disabledReason(item);
      if (r.isEmpty()) return {};
      if (first.isEmpty()) first = r;
    }
    return first;
  }
  // A command counts as a button when the number is its button and not its item. toolbarDisabled_,
  // set by kCommandStart, disables only buttons 47 to 63 this way.
  const bool isButton = c->button == n && c->item != n;
  if (isButton && toolbarDisabled_ && n >= 47 && n <= 63) return QString::fromLatin1(reason::kCommandStarting);
  return {};
}

void MainWindow::refresh() {
  setWindowTitle(QString::fromLatin1(kProductTitle) + titleSuffix());
  // Plain texts first, then the person texts of the database kind, then the
  // reason over the texts of every disabled command.
  for (auto* actions : {&menuActions_, &buttonActions_})
    for (auto& [n, a] : *actions) {
      a->setStatusTip(QString::fromLatin1(findCommand(n)->statusText));
      a->setToolTip({});
    }
  applyPersonTexts();
  for (auto* actions : {&menuActions_, &buttonActions_})
    for (auto& [n, a] : *actions) {
      const QString why = disabledReason(n);
      a->setEnabled(why.isEmpty());
      if (why.isEmpty()) continue;
      a->setToolTip(why);
      a->setStatusTip(why);
    }
  updateStartPage();
}

bool MainWindow::startPageShown() const {
  return centre_->currentWidget() == startPage_;
}

void MainWindow::updateStartPage() {
  bool show = false;
  store::Archive& a = *session_->archive;
  // The start page shows only with an engine, no current database, an empty desk and a catalogue
  // that lists no database. A failed listing keeps the desk.
  if (a.hasEngine() && a.forumNumber == 0 && desk_->subWindowList().isEmpty()) {
    std::vector<store::DatabaseInfo> rows;
    show = store::listDatabases(a, &rows) && rows.empty();
  }
  centre_->setCurrentWidget(show ? static_cast<QWidget*>(startPage_) : desk_);
}

uint32_t MainWindow::addDatabase(DatabaseKind kind) {
  store::Archive& a = *session_->archive;
  const uint32_t kept = a.forumNumber;
  uint32_t id = 0;
  if (kind == DatabaseKind::Mail) {
    MailDatabaseDialog dialog(a, 0, this);
    if (dialog.exec() == QDialog::Accepted) id = dialog.databaseId();
  } else {
    AddForumDialog dialog(a, this);
    if (dialog.exec() == QDialog::Accepted) id = dialog.databaseId();
  }
  // Registering leaves the new database current: keep the user's choice
  // where there was one, else the new database is the one to work with.
  const uint32_t active = kept != 0 ? kept : id;
  if (active == 0 || !store::selectDatabase(a, active))
    clearCurrentDatabase(a);
  else if (kept == 0)
    store::setGeneralSetting(a, 6, static_cast<int32_t>(id));
  if (id != 0) {
    store::DatabaseInfo db;
    if (store::findDatabase(a, id, &db))
      statusBar()->showMessage(QString("Database \"%1\" added").arg(fromRecordText(db.description).trimmed()),
                               5000);
  }
  // The catalogue event and refresh() also run after a cancelled dialog.
  postNumbered(this, ev::kCatalogueChanged);
  refresh();
  return id;
}

void MainWindow::restorePlace() {
  restoreWindowPlace(*session_, "Frame", this, this);
}

// --- commands -------------------------------------------------------------

void MainWindow::choose(int controlNumber) {
  const Command* c = findCommand(controlNumber);
  if (!c || c->action == CommandAction::Submenu) return;
  // Each fresh choice forgets the earlier import confirmation. Reposted runs go straight to run(),
  // so they keep it.
  closeConfirmed_ = 0;
  if (c->notInTasks && session_->doTask) return;
  if (c->deferred) {
    // Show the busy cursor first; the command runs when the event arrives.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    postNumbered(this, ev::kDeferredCommand, controlNumber);
    return;
  }
  run(controlNumber);
}

void MainWindow::repost(int controlNumber) {
  // The delayed post lands in numberedEvent as kDeferredCommand, which calls run() for the same
  // command again.
  QTimer::singleShot(kRepostDelayMs, this,
                     [this, controlNumber] { postNumbered(this, ev::kDeferredCommand, controlNumber); });
}

bool MainWindow::clearDesk(DeskClass desk, int controlNumber) {
  // closeGroup reports whether the group had any windows. A successful destroyGroup reposts the
  // command. A refusal ends the command because nothing is reposted.
  auto closeGroup = [&](const char* group) {
    if (registry_->query(group).isEmpty()) return false;
    // A window that refuses to close (its user answered No) ends the
    // command; otherwise the command asks again once the windows are gone.
    if (registry_->destroyGroup(group)) repost(controlNumber);
    return true;
  };
  switch (desk) {
    case DeskClass::None:
      return true;
    case DeskClass::Exit:
      if (session_->indexingInProgress) return false;
      // Because of short-circuit evaluation, only the first non-empty group is closed per pass;
      // the reposted command then closes the next. The result is true only when all three groups
      // are empty.
      return !closeGroup(kFindGroup) && !closeGroup(kImportGroup) && !closeGroup(kNotToolsGroup);
    case DeskClass::IndexWizard:
      // While indexing runs, the index wizard goes ahead without closing any windows.
      if (session_->indexingInProgress) return true;
      [[fallthrough]];
    case DeskClass::Standard:
    case DeskClass::DatabaseRemoved:
      return !closeGroup(kFindGroup) && !closeGroup(kNotToolsGroup);
  }
  return true;
}

bool MainWindow::confirmDeskClearing(int controlNumber) {
  // The import wizard closes the browses: the user says so first, once per
  // choice of the command (the command runs again while they close).
  if (session_->doTask || closeConfirmed_ == controlNumber) return true;
  // With no browse or Find window open there is nothing to close, so nothing to confirm.
  if (registry_->query(kNotToolsGroup).isEmpty() && registry_->query(kFindGroup).isEmpty()) return true;
  const Button answer = channel_->ask(
      "Import Wizard",
      "The Import Wizard needs the open browse and database windows closed. Close them and open the Import "
      "Wizard?",
      {Button::Yes, Button::No}, Button::Yes);
  if (answer != Button::Yes) return false;
  closeConfirmed_ = controlNumber;
  return true;
}

void MainWindow::replaceContext(int controlNumber) {
  replacingCommand_ = controlNumber;
  refresh();
}

QString MainWindow::openBrowseThread() const {
  return KindOf(session_->archive->forumType) == DatabaseKind::Mail ? "BrowseMail" : "BrowseMsgNmbr";
}

void MainWindow::run(int controlNumber) {
  const Command* c = findCommand(controlNumber);
  if (!c || c->action == CommandAction::Submenu) return;
  if (c->notInTasks && session_->doTask) return;
  const QString thread = c->threadName ? QString::fromLatin1(c->threadName) : QString();
  // The task lists skip desk clearing and context replacement when one of
  // them is already open: the command then only brings it to the front.
  const bool taskListOpen = c->action == CommandAction::TaskList &&
                            (registry_->getId("BrowseBatch") || registry_->getId("BrowseTasks"));
  if (c->item == 2 && !taskListOpen && !confirmDeskClearing(controlNumber)) return;
  // Exit skips desk clearing here because closeEvent clears the desk itself.
  if (c->action != CommandAction::Exit && !taskListOpen && !clearDesk(c->desk, controlNumber)) return;
  // Context replacement is entered only when the command's window is not yet open. refresh() then
  // disables every command while it starts.
  if (c->replacesContext && !taskListOpen && !registry_->getId(thread)) replaceContext(controlNumber);

  switch (c->action) {
    case CommandAction::StartWindow:
      startWindow(thread, c->request);
      break;
    case CommandAction::SemaFore:
    case CommandAction::TaskList:
      semaFore(c->semaFore);
      break;
    case CommandAction::PostToBrowse:
      if (WindowRegistry::Id id = registry_->getId(openBrowseThread())) registry_->post(id, c->browseEvent);
      break;
    case CommandAction::ThreadTree:
      if (KindOf(session_->archive->forumType) == DatabaseKind::Forum || KindOf(session_->archive->forumType) == DatabaseKind::Newsgroup)
        if (WindowRegistry::Id id = registry_->getId("BrowseMsgNmbr")) registry_->post(id, ev::kThreadTree);
      break;
    case CommandAction::BrowseMessages:
      startWindow(openBrowseThread());
      break;
    case CommandAction::Exit:
      close();
      break;
    case CommandAction::Help:
      showHelp(QString::fromLatin1(c->helpTopic));
      break;
    case CommandAction::ClassifyPopup:
      showClassifyPopup();
      break;
    case CommandAction::NewForum:
      addDatabase(DatabaseKind::Forum);
      break;
    case CommandAction::CountMessages:  // carried out by the count window ("PurgeMess", request 2)
      startWindow(thread, c->request);
      break;
    case CommandAction::PrintSetup: {
      QPageSetupDialog dialog(printer(), this);
      dialog.exec();
      break;
    }
    case CommandAction::Submenu:
      break;
  }
  // If the command's window did not open, the context-replacing state is dropped at once instead
  // of waiting for an event.
  if (replacingCommand_ == controlNumber && !registry_->getId(thread)) {
    // The window did not open: give the frame its state back.
    replacingCommand_ = 0;
    refresh();
  }
  emit commandRan(controlNumber);
}

bool MainWindow::startWindow(const QString& threadName, int request) {
  // An open window of this thread gets kRestore instead of a second instance.
  if (WindowRegistry::Id id = registry_->getId(threadName)) {
    registry_->post(id, ev::kRestore);
    return true;
  }
  auto it = factories_.find(threadName);
  if (it == factories_.end()) return false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QWidget* w = it->second.make(request);
  QApplication::restoreOverrideCursor();
  // Returns false for an unregistered thread name or a factory that returns no window.
  if (!w) return false;
  QWidget* placed = w;  // what carries the window's place: the sub-window in the desk
  if (it->second.inDesk) {
    // The desk in place of the start page first, so the window is placed
    // within the desk's real size.
    if (centre_->currentWidget() != desk_) {
      centre_->setCurrentWidget(desk_);
      centre_->layout()->activate();
    }
    const QSize wanted = w->size();  // the size the window chose for itself
    QMdiSubWindow* sub = desk_->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    if (QMenu* system = sub->systemMenu())
      for (QAction* a : system->actions())
        if (!a->shortcuts().isEmpty()) a->setShortcuts({});  // the frame's Window menu has the keys
    sub->show();
    // The frame of the sub-window comes on top of the window's own size.
    sub->resize(wanted + sub->size() - sub->contentsRect().size());
    placed = sub;
  } else {
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
  }
  // The saved place is restored after the window is shown. It is saved again when the ThreadWindow
  // emits closing, and the QPointer skips the save if the placed widget is already gone.
  restoreWindowPlace(*session_, threadName, placed, w);
  if (auto* tw = qobject_cast<ThreadWindow*>(w)) {
    QPointer<QWidget> frameWidget = placed;
    connect(tw, &ThreadWindow::closing, this, [this, threadName, frameWidget, tw] {
      if (frameWidget) saveWindowPlace(*session_, threadName, frameWidget, tw);
    });
  }
  if (auto* sub = qobject_cast<QMdiSubWindow*>(placed)) desk_->setActiveSubWindow(sub);
  updateStartPage();
  if (replacingCommand_ != 0)
    connect(w, &QObject::destroyed, this, [this] { postNumbered(this, ev::kCatalogueChanged); });
  return true;
}

uint8_t MainWindow::semaFore(int code) {
  const QString thread = semaForeThreadName(code);
  if (thread.isEmpty()) return 0;
  // Gives 1 when a window was started or restored, and 0 for a code without a thread name or a
  // failed start.
  return startWindow(thread) ? 1 : 0;
}

void MainWindow::showHelp(const QString& topic) {
  // The help window is made once and reused for every topic.
  if (!help_) help_ = new HelpWindow(this);
  help_->showTopic(topic);
}

void MainWindow::showClassifyPopup() {
  QMenu popup(this);
  const std::pair<const char*, int> choices[] = {
      {"Topics", 26}, {"Attach Topics", 27}, {"Classify Message sets", 28}};
  for (const auto& [text, item] : choices) {
    QAction* a = popup.addAction(text);
    // The popup items copy the enabled state of menu items 26 to 28 and call run() directly,
    // bypassing choose().
    a->setEnabled(menuActions_[item]->isEnabled());
    connect(a, &QAction::triggered, this, [this, item] { run(item); });
  }
  popup.exec(QCursor::pos());
}

// --- events -----------------------------------------------------------------

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
  // Resizing the desk moves every normal sub-window back into the visible area; maximized and
  // minimized ones are left alone.
  if (watched == desk_->viewport() && e->type() == QEvent::Resize)
    for (QMdiSubWindow* sub : desk_->subWindowList())
      if (!sub->isMaximized() && !sub->isMinimized()) clampToVisibleArea(sub);
  return QMainWindow::eventFilter(watched, e);
}

bool MainWindow::event(QEvent* e) {
  // Numbered events are consumed here; all other events go to QMainWindow.
  if (e->type() == NumberedEvent::eventType()) {
    auto* n = static_cast<NumberedEvent*>(e);
    numberedEvent(n->number(), n->param());
    return true;
  }
  return QMainWindow::event(e);
}

void MainWindow::numberedEvent(int number, int param) {
  switch (number) {
    case ev::kDeferredCommand:
      // This restores the busy cursor set by choose() for deferred commands.
      if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
      run(param);
      break;
    case ev::kCommandStart:
      toolbarDisabled_ = true;
      refresh();
      break;
    case ev::kDatabaseOpened:
    case ev::kCatalogueChanged:
    case ev::kCurrentChanged:
    case ev::kCurrentChangedTasks:
    case ev::kRecomputeTasks: {
      toolbarDisabled_ = false;
      // A context-replacing window keeps the frame in its state until it
      // has closed, whatever other windows report meanwhile.
      const Command* c = findCommand(replacingCommand_);
      const QString thread = c && c->threadName ? QString::fromLatin1(c->threadName) : QString();
      // replacingCommand_ is cleared only once its command's window is no longer registered;
      // refresh() follows in every case.
      if (thread.isEmpty() || !registry_->getId(thread)) replacingCommand_ = 0;
      refresh();
      break;
    }
    case ev::kTaskDatabaseReset:
      clearCurrentDatabase(*session_->archive);
      refresh();
      break;
    case ev::kDatabaseDeleted:
      // Items 1 to 14 and all buttons are turned off before the windows close, so no command
      // starts during the deletion.
      for (int i = 1; i <= 14; ++i)
        if (QAction* a = action(i)) a->setEnabled(false);
      for (auto& [n, a] : buttonActions_) a->setEnabled(false);
      postNumbered(this, ev::kDatabaseRemovedClear);
      break;
    case ev::kDatabaseRemovedClear: {
      if (!registry_->query(kFindGroup).isEmpty() || !registry_->query(kNotToolsGroup).isEmpty()) {
        // One group closes per pass, Find windows first. After the delay, kDatabaseDeleted runs
        // again and posts this event anew, until both groups are empty.
        registry_->destroyGroup(registry_->query(kFindGroup).isEmpty() ? kNotToolsGroup : kFindGroup);
        QTimer::singleShot(kRepostDelayMs, this, [this] { postNumbered(this, ev::kDatabaseDeleted); });
        break;
      }
      // The database goes with its folders and its catalogue entry, in
      // steps that a kill cannot leave half done.
      if (const uint32_t id = session_->archive->forumNumber; id != 0 && session_->archive->hasEngine()) {
        using namespace store::file;
        store::Archive& a = *session_->archive;
        // Every file of the database is force-closed before deleteDatabase removes it.
        store::opClose(a, store::open_mode::kForceClose, {kCodes, kMsgNmbr, kMsgText, kPerson, kSections, kThreads,
                                                          kSIndex, kMail, kCCR, kRef});
        store::opClose(a, store::open_mode::kForceClose, {kPLINK, kMsgString, kWordList, kMasIdx, kPurgeList});
        std::string error;
        if (!maint::deleteDatabase(*session_->archive, id, &error))
          channel_->message("Warning!", "The database could not be deleted: " + error);
      }
      // The current database is cleared and the frame leaves its starting states even when the
      // deletion failed.
      clearCurrentDatabase(*session_->archive);
      toolbarDisabled_ = false;
      replacingCommand_ = 0;
      refresh();
      break;
    }
    case ev::kBrowseOpened:
    case ev::kBrowseClosed:
      // browseOpen_ feeds disabledReason for the message commands and the thread tree.
      browseOpen_ = number == ev::kBrowseOpened;
      refresh();
      break;
    case ev::kStartTasks:
      semaFore(207);
      break;
    case ev::kTaskImport:
      choose(2);
      break;
    case ev::kTaskBatches:
      semaFore(205);
      break;
    case ev::kTasksEnded:
      // Task mode ends first. The reset of the current database follows as its own posted event.
      session_->doTask = false;
      postNumbered(this, ev::kTaskDatabaseReset);
      break;
    case ev::kStartUpWizard:
      semaFore(22);
      break;
    case ev::kTaskExit:
      close();
      break;
    default:
      break;  // the task-step events need the task runner's routines
  }
}

void MainWindow::closeEvent(QCloseEvent* e) {
  // Exit is refused for as long as indexing runs.
  if (session_->indexingInProgress) {
    channel_->message("Exit Not Allowed",
                      "You May NOT Exit until Indexing Is Done.|This is to Avoid Corruption.");
    e->ignore();
    return;
  }
  // Clearing for Exit may close one group and repost command 14. Its run() calls close() again, so
  // the frame closes only after the desk is empty.
  if (!clearDesk(DeskClass::Exit, 14)) {
    e->ignore();
    return;
  }
  clock_->stop();
  if (help_) help_->close();
  // The frame's place is saved only while it is visible and not minimized.
  if (isVisible() && !isMinimized()) saveWindowPlace(*session_, "Frame", this, this);
  // The next start opens the database active now.
  if (session_->archive->hasEngine() && session_->archive->forumNumber != 0)
    store::setGeneralSetting(*session_->archive, 6, static_cast<int32_t>(session_->archive->forumNumber));
  e->accept();
}

}  // namespace vn::app
