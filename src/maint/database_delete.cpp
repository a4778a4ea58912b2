/*
 * Deletes an archive database so that a kill at any point can be settled later, and settles such
 * deletes. deleteDatabase hides F<n> under every root by renaming it to .F<n>.deleting, then
 * removes the catalogue entry, then the renamed trees. finishPendingDeletes, run at the start of
 * every delete, compares the pending names with the directory numbers the catalogue still holds,
 * and renames each back or removes it.
 */
#include "maint/database_delete.h"

#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "maint/database_files.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"

namespace vn::maint {

namespace fs = std::filesystem;
using namespace store;

namespace {

std::string pendingName(uint32_t dirNumber) { return ".F" + std::to_string(dirNumber) + ".deleting"; }

/// The database root and, when it is another directory, the word-index root.
std::vector<fs::path> roots(const Archive& a) {
  std::vector<fs::path> out{fs::path(a.fileDir)};
  if (!a.masIdxPath.empty()) {
    std::error_code ec;
    // A failed equivalence check sets ec and returns false, so the lexical comparison alone
    // decides then.
    if (!fs::equivalent(a.masIdxPath, a.fileDir, ec) && fs::path(a.masIdxPath).lexically_normal() !=
                                                            fs::path(a.fileDir).lexically_normal())
      out.emplace_back(a.masIdxPath);
  }
  return out;
}

/// The directory numbers the catalogue names.
bool catalogued(Archive& a, std::set<uint32_t>* dirs) {
  std::vector<DatabaseInfo> dbs;
  if (!listDatabases(a, &dbs)) return false;
  for (const DatabaseInfo& d : dbs)
    if (!d.noDir) dirs->insert(d.dirNumber);
  return true;
}

}  // namespace

int finishPendingDeletes(Archive& a) {
  std::set<uint32_t> dirs;
  // Without the catalogue nothing is touched, since a pending directory whose entry still exists
  // would otherwise be removed.
  if (!catalogued(a, &dirs)) return 0;
  int settled = 0;
  for (const fs::path& root : roots(a)) {
    std::error_code ec;
    std::vector<fs::path> pending;
    for (const auto& e : fs::directory_iterator(root, ec)) {
      const std::string name = e.path().filename().string();
      // ".F" and ".deleting" together take 11 characters, so at least one character lies between
      // them. For example, .F12.deleting has size 13, and substr(2, 2) gives 12.
      if (name.size() > 11 && name.rfind(".F", 0) == 0 && name.ends_with(".deleting")) pending.push_back(e.path());
    }
    for (const fs::path& p : pending) {
      const std::string digits = p.filename().string().substr(2, p.filename().string().size() - 11);
      uint32_t n = 0;
      try {
        n = uint32_t(std::stoul(digits));
      } catch (...) {
        continue;
      }
      const fs::path live = root / ("F" + std::to_string(n));
      // A directory is restored only when its entry exists and no live F<n> has taken its place;
      // otherwise it is removed.
      if (dirs.contains(n) && !fs::exists(live, ec))
        fs::rename(p, live, ec);
      else
        fs::remove_all(p, ec);
      if (!ec) ++settled;
    }
  }
  return settled;
}

bool deleteDatabase(Archive& a, uint32_t id, std::string* error) {
  finishPendingDeletes(a);
  DatabaseInfo db;
  if (!findDatabase(a, id, &db)) {
    *error = "there is no database with the identifier " + std::to_string(id);
    return false;
  }
  // 1. Out of sight in one rename per root.
  std::vector<std::pair<fs::path, fs::path>> moved;
  if (!db.noDir) {
    for (const fs::path& root : roots(a)) {
      const fs::path live = root / ("F" + std::to_string(db.dirNumber));
      const fs::path gone = root / pendingName(db.dirNumber);
      std::error_code ec;
      if (!fs::exists(live, ec)) continue;
      fs::remove_all(gone, ec);
      fs::rename(live, gone, ec);
      // A failed rename moves back the directories already hidden under earlier roots, so the
      // database stays whole.
      if (ec) {
        for (const auto& [from, to] : moved) fs::rename(to, from, ec);
        *error = "the directory " + live.string() + " cannot be moved: " + ec.message();
        return false;
      }
      moved.emplace_back(live, gone);
    }
  }
  // 2. The catalogue entry.
  {
    // An empty DatabaseInfo selects the configuration files, which hold the Forums catalogue.
    DatabaseFiles files(a, DatabaseInfo{});
    std::string cause;
    RecordFile* forums = files.open({file::kForums}, false, &cause) ? files.file(file::kForums) : nullptr;
    ForumsRecord key, entry;
    key.id = id;
    int rc = forums ? forums->get(ForumsRecord::kForumKey, &key, &entry) : err::kFileNotFound;
    if (rc == 0) rc = forums->remove();
    // An entry that is already gone counts as deleted. Any other failure undoes step 1.
    if (rc != 0 && rc != err::kRecordNotFound) {
      std::error_code ec;
      for (const auto& [from, to] : moved) fs::rename(to, from, ec);
      *error = "the catalogue entry cannot be deleted: " + (forums ? forums->errorText() : cause);
      return false;
    }
  }
  // 3. The files themselves.
  for (const auto& [from, to] : moved) {
    std::error_code ec;
    fs::remove_all(to, ec);
  }
  return true;
}

}  // namespace vn::maint
