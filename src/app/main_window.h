#pragma once
// The main frame of the desktop program: a multiple-document area with menu,
// toolbar and status bar. It owns the window registry, routes every command
// of the command table (app/frame_commands.h) to the window or routine that
// serves it, keeps title and menus in step with the current database, clears
// the desk before commands that need it, and handles the numbered events the
// other windows post to it.
//
// Windows are made known to the frame by thread name (registerWindow). A
// command whose window is not known is shown disabled: the frame never
// pretends to start a window that does not exist.

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

#include "app/frame_commands.h"
#include "app/session.h"
#include "app/window_registry.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QPrinter;
class QStackedWidget;
class QTimer;
class QToolBar;

namespace vn {
class UserChannel;
}

namespace vn::app {

class HelpWindow;
class StartPage;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  /// Creates a window for a command: given the request code of the command
  /// (0 when it has none), returns the new window (a ThreadWindow that has
  /// registered itself) or null when it could not open.
  using WindowFactory = std::function<QWidget*(int request)>;

  /// `session` and `channel` must outlive the frame.
  MainWindow(Session* session, UserChannel* channel, QWidget* parent = nullptr);
  ~MainWindow() override;

  QMdiArea* desk() const { return desk_; }
  WindowRegistry* registry() const { return registry_; }
  Session* session() const { return session_; }
  UserChannel* channel() const { return channel_; }

  /// Makes the window of `threadName` startable. `inDesk`: the window opens
  /// inside the multiple-document area (else as a window of its own).
  void registerWindow(const QString& threadName, WindowFactory factory, bool inDesk = true);
  bool hasWindow(const QString& threadName) const { return factories_.count(threadName) > 0; }

  /// The action of menu item or toolbar button `controlNumber`, or null.
  QAction* action(int controlNumber) const;
  /// Why the command of `controlNumber` is disabled now; empty when it is
  /// enabled. The same text is the disabled command's tooltip and status tip.
  QString disabledReason(int controlNumber) const;

  /// The page shown in place of the empty desk while the archive has no
  /// database, and whether it is shown now.
  StartPage* startPage() const { return startPage_; }
  bool startPageShown() const;

  /// Adds a database of `kind` (Forum or Mail) through its dialog. On an
  /// archive without an active database the new one becomes active; else
  /// the active database stays. Returns the new FOR:ID, 0 when none was added.
  uint32_t addDatabase(DatabaseKind kind);

  /// Places the frame as it was left (clamped to the screen) and saves its
  /// place when it closes.
  void restorePlace();

  /// The user chose the command of `controlNumber` (menu item or button).
  void choose(int controlNumber);
  /// Starts the window of `threadName`, or brings it to the front when it is
  /// already open. False when the window is unknown or did not open.
  bool startWindow(const QString& threadName, int request = 0);
  /// The dispatcher of library procedures by code: starts the window the
  /// code names (by thread name). Returns 1 when something was started or
  /// brought to the front, 0 for codes without a procedure.
  uint8_t semaFore(int code);

  /// Title and menus for the current database.
  void refresh();
  /// The text after the product title ("[" + name + "]" or "[No Active Database]").
  QString titleSuffix() const;

  /// The printer the print commands use, as set up with "Print Setup".
  QPrinter* printer();

  /// The product title shown before the database name.
  static const char* const kProductTitle;

  /// Formats date and time as chosen in the display settings (settings 10
  /// and 13); an empty string for a setting value without a picture.
  static QString formatDate(const QDate& d, int dateFormat);
  static QString formatTime(const QTime& t, int timeFormat);

 signals:
  /// Emitted when a command has run (after desk clearing and deferral).
  void commandRan(int controlNumber);

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void buildMenus();
  void buildToolBar();
  void buildStatusBar();
  void buildWindowMenu();
  void updateStartPage();
  void closeActiveWindow();
  QAction* addCommand(QMenu* menu, int item);
  void run(int controlNumber);
  void numberedEvent(int number, int param);
  /// Clears the desk for `desk`; false when windows had to be asked to close
  /// (the command `controlNumber` is then re-posted).
  bool clearDesk(DeskClass desk, int controlNumber);
  void repost(int controlNumber);
  void replaceContext(int controlNumber);
  bool confirmDeskClearing(int controlNumber);
  bool commandAvailable(const Command& c) const;
  void applyPersonTexts();
  void updateClock();
  void showHelp(const QString& topic);
  void showClassifyPopup();
  QString openBrowseThread() const;

  Session* session_;
  UserChannel* channel_;
  WindowRegistry* registry_;
  QMdiArea* desk_;
  QStackedWidget* centre_ = nullptr;
  StartPage* startPage_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QMenu* personMenu_ = nullptr;
  QMenu* windowMenu_ = nullptr;
  QLabel* dateLabel_ = nullptr;
  QLabel* timeLabel_ = nullptr;
  QTimer* clock_ = nullptr;
  QPointer<HelpWindow> help_;
  std::unique_ptr<QPrinter> printer_;
  std::map<int, QAction*> menuActions_;
  std::map<int, QAction*> buttonActions_;
  struct Factory {
    WindowFactory make;
    bool inDesk;
  };
  std::map<QString, Factory> factories_;
  bool browseOpen_ = false;
  bool toolbarDisabled_ = false;  // event 1288 until the next refresh
  int replacingCommand_ = 0;      // a context-replacing command is starting
  bool exitConfirmed_ = false;
  int closeConfirmed_ = 0;  // the command whose desk clearing the user agreed to
};

}  // namespace vn::app
