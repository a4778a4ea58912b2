#pragma once
// The state of one running desktop program that the frame reads and writes:
// the current database, the directories, the display formats and the run
// flags. Windows read it; the frame writes the current database only while
// the desk is clear (no window of the three groups open).

#include <QString>
#include <cstdint>

namespace vn::app {

/// Database kinds of the catalogue.
enum DatabaseKind : uint8_t { kNoKind = 0, kForum = 1, kMail = 2, kNewsgroup = 3 };

/// The current database (ForumNumber 0: no active database).
struct CurrentDatabase {
  uint32_t forumNumber = 0;
  QString description;  // catalogue name, at most 100 characters
  QString dirName;      // "F" + directory number
  uint8_t forumType = kNoKind;
  uint8_t forumCheck = 0;
  uint8_t targetNG = 0;
  int32_t personId = 0;
  int32_t wordListIndexNeedsUpdate = 0;
};

struct Session {
  CurrentDatabase db;
  QString dataRoot;    // program start directory: CFG lies below it
  QString fileDir;     // top directory of the database directories
  QString masIdxPath;  // top directory of the word-index directories
  QString tempDir;
  int dateFormat = 17;              // setting 10: 2, 6, 10 or 17
  int timeFormat = 7;               // setting 13: 1, 3 or 7
  bool doTask = false;              // unattended task processing runs
  bool indexingInProgress = false;  // a word-index run is active
  bool firstStart = false;
};

}  // namespace vn::app
