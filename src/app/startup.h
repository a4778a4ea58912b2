#pragma once
// The start-up sequence of the desktop program and the choice of the
// database at start. Both run before the frame takes user commands; they
// talk to the user through the archive's channel and ask for a replacement
// path through a callback (the NewPath dialog in the program, a script in
// the tests).

#include <QString>
#include <functional>
#include <optional>

#include "store/access/archive.h"

namespace vn::app {

struct Session;

/// Asks for a replacement of a root directory that no longer exists: `which`
/// 1 the database root, 2 the word-index root; `current` the stored path.
/// Returns the new path, or nothing when the user chose to exit.
using PathAsker = std::function<std::optional<QString>(int which, const QString& current)>;

/// What the start-up found.
struct StartupResult {
  bool proceed = false;     // false: the program ends (the user left the path dialog)
  bool firstStart = false;  // a new installation started for the first time
  bool upgraded = false;    // the upgrade message was shown
};

/// Runs the start-up over the installation at Archive::net: creates the
/// configuration directory, loads the general settings, the paths (asking
/// for a database or word-index root that no longer exists), the display
/// settings, the import directory and the speed values, handles the stored
/// program version (upgrade message, first start) and stores the current
/// version. Fills the session's date and time formats.
StartupResult runStartup(store::Archive& a, Session& session, const PathAsker& askPath);

/// The program version stored at start (configuration value 11).
constexpr int kProgramVersion = 470;

/// Chooses the current database at start: the last used one (general setting
/// 6) when it exists and its directory is there, else the first catalogue
/// entry in FOR:ID order whose directory is there. False when none could be
/// opened (the archive is then without a current database).
bool chooseDatabaseAtStart(store::Archive& a);

}  // namespace vn::app
