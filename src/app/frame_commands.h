#pragma once
// The command table of the frame: every menu item and toolbar button with
// its control number, caption, status text and the rules that govern it
// (deferred, not while tasks run, desk clearing, context replacement, the
// thread name of the window it starts). The frame builds its menus and
// toolbar from this table and routes commands by control number.

#include <QString>
#include <span>

#include "base/database_kind.h"

namespace vn::app {

/// Which windows must close before a command runs ("clearing the desk").
enum class DeskClass {
  None,             // browse-level commands: go ahead at once
  Exit,             // close "FindGroup", "ImportGroup", "NotToolsGroup" in turn
  IndexWizard,      // goes ahead at once while indexing runs, else as Standard
  Standard,         // close "FindGroup", then "NotToolsGroup", then go ahead
  DatabaseRemoved,  // Standard, then remove the deleted database's directory
};

/// What the command does once the desk is clear.
enum class CommandAction {
  StartWindow,     // start (or bring to front) the window `threadName`
  SemaFore,        // SemaFore(code) by thread name `threadName`
  PostToBrowse,    // post `browseEvent` to the open browse window
  ThreadTree,      // Forum/Newsgroup only: post 1315 to "BrowseMsgNmbr"
  BrowseMessages,  // "BrowseMail" or "BrowseMsgNmbr" by database kind
  TaskList,        // items 9 and 10: desk/context only unless a task list is open
  PrintSetup,
  Exit,
  Help,           // help topic `helpTopic` (empty: contents)
  Submenu,        // a submenu title, not a command
  ClassifyPopup,  // toolbar button 56
  NewForum,       // the Add New Forum dialog, also on an empty archive
  CountMessages,  // counts the messages of the active database again
};

struct Command {
  int item;             // menu control number, 0 when toolbar only
  int button;           // toolbar control number, 0 when menu only
  const char* caption;  // menu caption
  const char* statusText;
  CommandAction action;
  DeskClass desk;
  bool deferred;         // runs on event 1280 so the busy cursor shows first
  bool notInTasks;       // ignored while task processing runs
  bool replacesContext;  // shows "[No Active Database]" and disables menus first
  const char* threadName;
  int semaFore;     // SemaFore code, 0 when none
  int browseEvent;  // event posted to the open browse window
  int request;      // request code handed to the started window
  const char* helpTopic;
};

/// The whole command table in menu order.
std::span<const Command> frameCommands();
/// The command of menu item `item` (or of toolbar button `item` when no
/// menu item has that number), or null.
const Command* findCommand(int controlNumber);

/// Captions and status texts of the person commands by database kind
/// (1 Forum, 2 Mail, 3 Newsgroup).
struct PersonTexts {
  const char* submenu;
  const char* browseItem;
  const char* browseStatus;
  const char* mergeItem;
  const char* mergeStatus;
  const char* browseButtonStatus;
  const char* browseButtonTip;
  const char* mergeButton;
};
const PersonTexts& personTexts(DatabaseKind databaseKind);

/// True for the commands that stay enabled with no active database: the
/// import wizard, a new Forum database, preferences, the maintenance and task commands from
/// "Rebuild Utility" to the word-index set-up wizard, exit, the import and
/// preferences buttons, and the help menu.
bool enabledWithoutDatabase(int controlNumber);

/// Whether the browse windows act on `browseEvent` (a PostToBrowse command
/// whose event no browse serves yet is shown disabled, not left silent).
bool browseServes(int browseEvent);

/// Why a command is disabled, shown as its tooltip and in the status bar.
namespace reason {
inline constexpr const char* kNoDatabase = "No active database";
inline constexpr const char* kNoBrowse = "Needs an open browse: Messages > Browse Messages";
inline constexpr const char* kNotYet = "Not available in this version yet";
inline constexpr const char* kThreadTreeMail = "The thread tree is for Forum and Newsgroup databases";
inline constexpr const char* kWindowOpening = "Not available until the open window has closed";
inline constexpr const char* kCommandStarting = "Not available while a command is starting";
}  // namespace reason

/// Thread name started by SemaFore `code`, or empty when the code starts no
/// window.
QString semaForeThreadName(int code);

}  // namespace vn::app
