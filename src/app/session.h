#pragma once
// The state of the running desktop program that the frame reads and writes:
// the open installation (its paths and current database live in the
// archive context), the display formats and the run flags. Windows read it;
// the frame changes the current database only while the desk is clear (no
// window of the three groups open).

#include <QString>

#include "app/record_text.h"
#include "browse/view_context.h"
#include "store/access/archive.h"

namespace vn::app {

struct Session {
  explicit Session(store::Archive& a) : archive(&a) {}
  store::Archive* archive;
  int dateFormat = 17;              // setting 10: 2, 6, 10 or 17
  int timeFormat = 7;               // setting 13: 1, 3 or 7
  bool doTask = false;              // unattended task processing runs
  bool indexingInProgress = false;  // a word-index run is active
  bool firstStart = false;          // the start-up sequence found a new installation
  browse::ContextStore contexts;    // the browses' published views (cleared with the current database)
};

/// Leaves the archive without a current database.
inline void clearCurrentDatabase(store::Archive& a) {
  a.forumNumber = 0;
  a.description.clear();
  a.dirName.clear();
  a.forumType = StoredKind(DatabaseKind::None);
  a.personId = 0;
}

}  // namespace vn::app
