/*
 * Holds the frame's fixed command table, one entry per menu item or toolbar button, plus the
 * per-kind captions of the person commands. It also answers the lookups the frame needs: the
 * command of a control number, whether it stays enabled without a database, whether a browse
 * serves its event, and which thread a SemaFore code starts. All data is constexpr and never
 * changes at run time. A Command's action and desk class decide what runs, and its thread name,
 * SemaFore code, browse event, request code and help topic supply the arguments for that action.
 */
#include "app/frame_commands.h"

#include <array>

namespace vn::app {

namespace {

using A = CommandAction;
using D = DeskClass;

// clang-format off
constexpr std::array kCommands{
  //       item btn caption                          status text                                        action            desk         defer  noTask replace thread           sema event req help
  Command{ 1, 48, "&Change Active Database",         "Select another database",                         A::StartWindow,   D::Standard, true,  true,  false, "ChangeForum",   0,   0,    0, nullptr},
  Command{46, 0,  "New &Forum Database...",          "Add a new Forum database",                        A::NewForum,      D::None,     false, true,  false, nullptr,         0,   0,    0, nullptr},
  Command{ 2, 47, "&Import Wizard",                  "Import messages from message files",              A::SemaFore,      D::Standard, true,  true,  true,  "ImportMeny",    201, 0,    0, nullptr},
  Command{ 3, 49, "&Preferences",                    "Change the preferences",                          A::SemaFore,      D::Standard, true,  true,  false, "UserPanel",     214, 0,    0, nullptr},
  Command{ 4, 0,  "Merge &Databases",                "Merge two databases",                             A::SemaFore,      D::Standard, true,  true,  true,  "MergeMeny",     203, 0,    0, nullptr},
  Command{ 5, 0,  "Import redirection",              "Redirect newsgroups into another database",       A::SemaFore,      D::Standard, true,  true,  true,  "RedirectMeny",  222, 0,    0, nullptr},
  Command{ 6, 0,  "&Rebuild Utility",                "Check and rebuild databases",                     A::StartWindow,   D::Standard, true,  true,  true,  "RebuildMeny",   0,   0,    0, nullptr},
  Command{ 7, 0,  "&Mail Database Setup",            "Add and update mail databases",                   A::StartWindow,   D::Standard, true,  true,  false, "BrowseBox",     0,   0,    0, nullptr},
  Command{ 8, 0,  "Task Manager",                    "",                                                A::Submenu,       D::None,     false, false, false, nullptr,         0,   0,    0, nullptr},
  Command{ 9, 0,  "Define Import Procedures",        "Define predefined import procedures",             A::TaskList,      D::Standard, true,  true,  true,  "BrowseBatch",   205, 0,    0, nullptr},
  Command{10, 50, "Schedule Tasks",                  "Schedule tasks",                                  A::TaskList,      D::Standard, true,  true,  true,  "BrowseTasks",   204, 0,    0, nullptr},
  Command{11, 0,  "Show Task Log",                   "Show the task log",                               A::SemaFore,      D::None,     false, false, false, "ShowLog",       202, 0,    0, nullptr},
  Command{12, 0,  "Word Index SetUp Wizard",         "Set up the word index",                           A::SemaFore,      D::IndexWizard, true, true, true,  "SearchWz",      219, 0,    0, nullptr},
  Command{13, 0,  "Print &Setup ...",                "Set up the printer",                              A::PrintSetup,    D::None,     false, false, false, nullptr,         0,   0,    0, nullptr},
  Command{14, 64, "E&xit Varnolt",                   "Exit Varnolt",                                    A::Exit,          D::Exit,     true,  false, false, nullptr,         0,   0,    0, nullptr},
  Command{15, 0,  "Forum Mem&bers",                  "",                                                A::Submenu,       D::None,     false, false, false, nullptr,         0,   0,    0, nullptr},
  Command{16, 51, "&Browse Forum Members",           "Show Forum Members browse list",                  A::StartWindow,   D::None,     false, false, false, "BrowsePerson",  0,   0,    0, nullptr},
  Command{17, 52, "&Merge Duplicate Forum Members",  "Show Merge Duplicate Forum Members starting window", A::StartWindow, D::None,     false, true,  false, "Duplicates",    0,   0,    0, nullptr},
  Command{18, 53, "&Export Address Book ",           "Export persons to an address book",               A::StartWindow,   D::None,     false, false, false, "AddressExport", 0,   0,    0, nullptr},
  Command{20, 0,  "&Browse Messages",                "Browse the messages of the database",             A::BrowseMessages, D::None,    false, false, false, nullptr,         0,   0,    0, nullptr},
  Command{21, 54, "&Count Messages",                 "Count the messages",                              A::StartWindow,   D::None,     false, true,  false, "PurgeMess",     0,   0,    2, nullptr},
  Command{22, 55, "Purge &Deleted Messages",         "Purge the messages marked for deletion",          A::StartWindow,   D::Standard, true,  true,  false, "PurgeMess",     0,   0,    1, nullptr},
  Command{23, 62, "&Standard Search",                "Search the browse list",                          A::PostToBrowse,  D::None,     false, false, false, nullptr,         0,   1364, 0, nullptr},
  Command{24, 63, "&Word Search",                    "Search the word index",                           A::PostToBrowse,  D::None,     false, false, false, nullptr,         0,   1395, 0, nullptr},
  Command{25, 0,  "Classify Messages",               "",                                                A::Submenu,       D::None,     false, false, false, nullptr,         0,   0,    0, nullptr},
  Command{26, 0,  "Topics",                          "Show the topics",                                 A::StartWindow,   D::None,     false, false, false, "BrowseTopics",  0,   0,    0, nullptr},
  Command{27, 0,  "Attach Topics",                   "Attach topics to messages",                       A::PostToBrowse,  D::None,     false, false, false, nullptr,         0,   1365, 0, nullptr},
  Command{28, 0,  "Classify Message Sets",           "Classify sets of messages",                       A::PostToBrowse,  D::None,     false, false, false, nullptr,         0,   1408, 0, nullptr},
  Command{ 0, 56, "Classify Messages",               "Classify messages",                               A::ClassifyPopup, D::None,     false, false, false, nullptr,         0,   0,    0, nullptr},
  Command{29, 0,  "Message Stat&us",                 "Change the status of messages",                   A::PostToBrowse,  D::None,     false, false, false, nullptr,         0,   1409, 0, nullptr},
  Command{30, 57, "&Export Messages",                "Export messages",                                 A::PostToBrowse,  D::None,     false, false, false, nullptr,         0,   1400, 0, nullptr},
  Command{31, 58, "P&rint Messages",                 "Print messages",                                  A::PostToBrowse,  D::None,     false, false, false, nullptr,         0,   1401, 0, nullptr},
  Command{32, 59, "C&opy to Clip-board",             "Copy messages to the clipboard",                  A::PostToBrowse,  D::None,     false, false, false, nullptr,         0,   1332, 0, nullptr},
  Command{33, 0,  "Show T&hread Tree",               "Show the thread tree",                            A::ThreadTree,    D::None,     false, false, false, nullptr,         0,   1315, 0, nullptr},
  Command{35, 60, "Indexed Words",                   "Show the indexed words",                          A::SemaFore,      D::None,     false, false, false, "WordList",      217, 0,    0, nullptr},
  Command{36, 0,  "Non Indexed Words",               "Show the words that are not indexed",             A::SemaFore,      D::None,     false, false, false, "StopList",      211, 0,    0, nullptr},
  Command{37, 61, "Build Word Index",                "Build the word index",                            A::SemaFore,      D::Standard, true,  true,  false, "AutoIndex",     218, 0,    1, nullptr},
  Command{38, 0,  "Word Index Status",               "Show the word-index state of the database",       A::StartWindow,   D::None,     false, false, false, "SetIndex",      0,   0,    0, nullptr},
  Command{39, 0,  "&Contents",                       "Show the help contents",                          A::Help,          D::None,     false, false, false, nullptr,         0,   0,    0, ""},
  Command{40, 0,  "&Search for Help On...",          "Search the help",                                 A::Help,          D::None,     false, false, false, nullptr,         0,   0,    0, "~Search"},
  Command{41, 0,  "How to &Use Help",                "How to use the help",                             A::Help,          D::None,     false, false, false, nullptr,         0,   0,    0, "~How_to_use_help"},
  Command{42, 0,  "What is new?",                    "What is new in this version",                     A::Help,          D::None,     false, false, false, nullptr,         0,   0,    0, "~What_s_new_in_Varnolt_4.6_"},
  Command{44, 0,  "Su&pport",                        "Support and future updates",                      A::Help,          D::None,     false, false, false, nullptr,         0,   0,    0, "~Support_and_future_updates"},
  Command{45, 0,  "&About..",                        "About Varnolt",                                   A::StartWindow,   D::None,     false, false, false, "About",         0,   0,    0, nullptr},
};

// Indexed by personTexts: entry 0 for Forum (and any kind not listed there), 1 for Mail, 2 for
// Newsgroup. Each entry has the same eight texts in the field order of PersonTexts, so the frame
// can swap menu and toolbar captions when the active database's kind changes.
constexpr std::array<PersonTexts, 3> kPersonTexts{
  PersonTexts{"Forum Mem&bers", "&Browse Forum Members", "Show Forum Members browse list",
              "&Merge Duplicate Forum Members", "Show Merge Duplicate Forum Members starting window",
              "Show Forum members browse list", "Browse Forum members", "Merge duplicate Forum members"},
  PersonTexts{"Mail &Partners", "&Browse Mail Partners", "Show mail partners browse list",
              "&Merge Duplicate Mail Partners", "Show Merge Duplicate Mail Partners starting window",
              "Show mail partners browse list", "Browse mail partners", "Merge duplicate mail partners"},
  PersonTexts{"Newsgroup &Participants", "&Browse Newsgroup Participants", "Show Newsgroup Participants browse list",
              "&Merge Duplicate Newsgroup Participants", "Show Merge Duplicate Newsgroup Participants starting window",
              "Show Newsgroup participants browse list", "Browse Newsgroup participants",
              "Merge duplicate Newsgroup participants"},
};
// clang-format on

}  // namespace

// The span covers the whole constexpr table in declaration order, which is the menu order. Submenu
// titles sit among the commands, and the toolbar-only classify entry (item 0, button 56) follows
// item 28.
std::span<const Command> frameCommands() {
  return kCommands;
}

// Menu items are searched before toolbar buttons, so if a number were ever used for both, the menu
// item would win. In the current table the item numbers (1 to 46) and button numbers (47 to 64) do
// not overlap.
const Command* findCommand(int controlNumber) {
  // Zero and negative numbers never match. Without this check, 0 would find the first menu-only
  // entry through its button field, or the toolbar-only entry through its item field.
  if (controlNumber <= 0) return nullptr;
  for (const Command& c : kCommands)
    if (c.item == controlNumber) return &c;
  // Reached only when no item matched. Example: 62 is no item number, so the "Standard Search"
  // entry is found by its button.
  for (const Command& c : kCommands)
    if (c.button == controlNumber) return &c;
  return nullptr;
}

// Maps a database kind to its person-command texts, so the submenu reads "Forum Members", "Mail
// Partners" or "Newsgroup Participants".
const PersonTexts& personTexts(DatabaseKind databaseKind) {
  switch (databaseKind) {
    case DatabaseKind::Mail:
      return kPersonTexts[1];
    case DatabaseKind::Newsgroup:
      return kPersonTexts[2];
    // Forum, and any other kind, falls back to the Forum texts, so a valid reference is always
    // returned.
    default:
      return kPersonTexts[0];
  }
}

// Only the numbers listed here stay enabled; every other control number, including unknown ones,
// is disabled while no database is active.
bool enabledWithoutDatabase(int controlNumber) {
  // Menu items: import wizard, new Forum database, preferences, "Rebuild Utility" to the
  // word-index set-up wizard (6-12), exit, and the help menu (39-45: help
  // never touches a database). Toolbar: import (47), preferences (49).
  const int n = controlNumber;
  // The range 6 to 12 also covers the Task Manager submenu title (8) and Show Task Log (11). 13
  // (Print Setup) falls just outside it. Button 64 is the toolbar's exit, the counterpart of item
  // 14. Example: 7 (Mail Database Setup) passes, while 48 (the Change Active Database button) does
  // not.
  return n == 2 || n == 3 || n == 46 || (n >= 6 && n <= 12) || n == 14 || (n >= 39 && n <= 45) || n == 47 || n == 49 ||
         n == 64;
}

// Lists all eight browse events used by the table's PostToBrowse entries. The thread tree's 1315
// is not here, since that entry uses the ThreadTree action instead.
bool browseServes(int browseEvent) {
  switch (browseEvent) {
    case 1364:  // standard search
    case 1395:  // word search
    case 1332:  // copy to clipboard
    case 1365:  // attach topics (classification window)
    case 1400:  // export messages
    case 1401:  // print messages
    case 1408:  // classify message sets
    case 1409:  // message status
      return true;
    // Any event not listed counts as unserved, so its command is shown disabled.
    default:
      return false;
  }
}

// Maps a SemaFore code to the thread name of the window it starts. Each code used in the command
// table gives the same name as that entry's thread name; 22, 207 and 215 have no entry in the
// table.
QString semaForeThreadName(int code) {
  switch (code) {
    case 22:
      return "StartUpWizard";
    case 201:
      return "ImportMeny";
    case 202:
      return "ShowLog";
    case 203:
      return "MergeMeny";
    case 204:
      return "BrowseTasks";
    case 205:
      return "BrowseBatch";
    case 207:
      return "StartTask";
    case 211:
      return "StopList";
    case 214:
      return "UserPanel";
    case 215:
      return "NextIdCheck";
    case 217:
      return "WordList";
    case 218:
      return "AutoIndex";
    case 219:
      return "SearchWz";
    case 222:
      return "RedirectMeny";
    // Unknown codes return an empty QString, which callers take as "starts no window".
    default:
      return {};
  }
}

}  // namespace vn::app
