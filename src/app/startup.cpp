#include "app/startup.h"

#include <QDir>
#include <QFileInfo>
#include <vector>

#include "app/session.h"
#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "store/settings/settings.h"
#include "store/settings/window_layout.h"

namespace vn::app {

namespace {

using store::Archive;

bool sameDir(const std::string& x, const std::string& y) {
  return QDir::cleanPath(fromRecordText(x))
             .compare(QDir::cleanPath(fromRecordText(y)), Qt::CaseInsensitive) == 0;
}

bool dirExists(const std::string& p) {
  return !p.empty() && QFileInfo(fromRecordText(p)).isDir();
}

// Asks for a root that no longer exists and keeps the answer. False when the
// user chose to exit.
bool replaceRoot(Archive& a, int which, const std::string& stored, const PathAsker& askPath) {
  const char* what =
      which == 1 ? "The path to your data files cannot be found!\r\nUpdate file path on next screen\r\n"
                 : "The path to your word indexing files cannot be found!\r\nUpdate file path on "
                   "next screen\r\n";
  a.channel().message("Path not found!", what);
  const std::optional<QString> answer = askPath(which, fromRecordText(stored));
  if (!answer) return false;
  std::string path = toRecordText(QDir::cleanPath(*answer));
  std::string& current = which == 1 ? a.fileDir : a.masIdxPath;
  if (!sameDir(path, current)) {
    store::existPath(a, store::PathCheck::Create, path, {}, true);
    if (which == 1) {
      store::autoPath(a, 2, 18, &path);
      store::autoPath(a, 4, 0, nullptr);
    } else {
      store::wsVars(a, store::wsvars_op::kSet, 44, &path);
      store::wsVars(a, store::wsvars_op::kSave, 0);
    }
  }
  current = path;
  return true;
}

}  // namespace

StartupResult runStartup(Archive& a, Session& session, const PathAsker& askPath) {
  StartupResult result;
  store::existPath(a, store::PathCheck::Create, a.net, {}, true);
  const bool installed = QFileInfo::exists(fromRecordText(a.net + "/CFG/IDX008.TPS"));
  store::existPath(a, store::PathCheck::Create, a.net + "/CFG", {}, true);
  a.forumNumber = 0;
  if (!store::konfig(a, store::konfig_op::kLoadGeneral, 0, nullptr)) return result;

  // Temporary directory (setting 17): recreated below the data root when gone.
  if (!store::autoPath(a, 1, 0, nullptr)) return result;
  const std::string storedRoot = a.fileDir;
  if (!dirExists(a.tempDir)) {
    std::string temp = a.net + "/TEMP";
    store::autoPath(a, 2, 17, &temp);
    store::autoPath(a, 4, 0, nullptr);
    store::existPath(a, store::PathCheck::Create, temp, {}, true);
  }

  // Database root (setting 18).
  a.fileDir = a.net;
  if (!sameDir(storedRoot, a.net)) {
    if (dirExists(storedRoot))
      a.fileDir = storedRoot;
    else if (!replaceRoot(a, 1, storedRoot, askPath))
      return result;
  }

  // Word-index root (option 44); blank means the database root.
  a.masIdxPath = a.fileDir;
  if (!store::wsVars(a, store::wsvars_op::kLoad, 0)) return result;
  const std::string storedIndex = a.masIdxPath;
  a.masIdxPath = a.fileDir;
  if (!storedIndex.empty() && !sameDir(storedIndex, a.fileDir)) {
    if (dirExists(storedIndex))
      a.masIdxPath = storedIndex;
    else if (!replaceRoot(a, 2, storedIndex, askPath))
      return result;
  }

  store::konfig(a, store::konfig_op::kLoadDisplay, 0, nullptr);
  store::konfig(a, store::konfig_op::kLoadImportDir, 14, nullptr);
  store::loadSpeedValues(a);
  store::ensureNeoTexts(a);

  const int32_t version = store::generalSetting(a, 11);
  if (version < 430) {
    if (installed) {
      a.channel().message(
          "Upgrading to version 4.70",
          "This new version needs new default values! All window positions, window sizes and list "
          "box column widths will be reset to default!");
      result.upgraded = true;
    } else if (version == 0) {
      result.firstStart = true;
    }
    store::resetWindowLayouts(a);
  }
  store::setGeneralSetting(a, 11, kProgramVersion);

  std::string label, picture;
  session.dateFormat = store::setDate(a, &label, &picture);
  session.timeFormat = store::setTime(a, &label, &picture);
  session.firstStart = result.firstStart;
  result.proceed = true;
  return result;
}

bool chooseDatabaseAtStart(Archive& a) {
  std::vector<store::DatabaseInfo> rows;
  if (!store::listDatabases(a, &rows) || rows.empty()) return false;
  auto tryRow = [&a](const store::DatabaseInfo& db) {
    if (!dirExists(a.fileDir + "/F" + std::to_string(db.dirNumber))) return false;
    store::loadDatabaseState(a, db);
    return true;
  };
  const uint32_t last = static_cast<uint32_t>(store::generalSetting(a, 6));
  if (last != 0)
    for (const store::DatabaseInfo& db : rows)
      if (db.id == last && tryRow(db)) return true;
  for (const store::DatabaseInfo& db : rows)
    if (db.id != last && tryRow(db)) return true;
  clearCurrentDatabase(a);
  return false;
}

}  // namespace vn::app
