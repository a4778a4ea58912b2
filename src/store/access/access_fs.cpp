// File-system helpers of the access layer: existPath, dosFunc and getFSize.
// Their masks go through the shared wildcard matcher (store/wildcard.h).
//
// existPath tests a directory with std::filesystem instead of making it the
// current directory: the current directory belongs to the whole process and
// would be changed under every other thread.

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "store/access/access.h"
#include "base/wildcard.h"

namespace vn::store {

namespace fs = std::filesystem;

namespace {

bool hasWildcard(const std::string& s) {
  return s.find_first_of("*?") != std::string::npos;
}

// Splits "dir/mask" into its directory and name parts.
void splitPath(const std::string& path, std::string* dir, std::string* name) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    *dir = ".";
    *name = path;
  } else {
    *dir = slash == 0 ? "/" : path.substr(0, slash);
    *name = path.substr(slash + 1);
  }
}

}  // namespace

int existPath(Archive& a, PathCheck check, const std::string& path, const std::string& extra, bool silent) {
  if (path.empty() || path.front() != '/') return 0;
  std::error_code ec;
  if (fs::is_directory(path, ec)) return 1;
  // A database directory that the engine keeps although this machine's tree
  // lacks it (another machine made it on a shared server archive) exists:
  // its local folder is made to match.
  std::string dir, name;
  splitPath(path, &dir, &name);
  if (a.hasEngine() && dir == a.fileDir && a.engine().keepsArea(DirClass::Database, path) &&
      fs::create_directories(path, ec) && fs::is_directory(path, ec))
    return 1;
  if (!silent)
    a.channel().message(" Path Not Found", "The specified path " + path + " does not exist.\r\n" + extra);
  if (check == PathCheck::Create) {
    fs::create_directories(path, ec);
    if (ec || !fs::is_directory(path, ec)) {
      a.channel().halt(
          " Directory Creation Error",
          "The specified directory " + path + " could not be created.\r\nVarnolt will be halted.",
          "Probable access rights violation");
    }
  }
  return 0;
}

int existPathOfFile(Archive& a, PathCheck check, int number, const std::string& extra, bool silent) {
  a.slot(number);  // halts when the number names no file
  const std::string name = a.fullName(number);
  const auto slash = name.find_last_of('/');
  if (slash == std::string::npos) return 0;
  return existPath(a, check, slash == 0 ? "/" : name.substr(0, slash), extra, silent);
}

bool dosFunc(Archive& a, DosOp op, const std::string& path, const std::string& mask) {
  std::error_code ec;
  switch (op) {
    case DosOp::RemoveFile: {
      if (fs::remove(path, ec) || !ec) return true;  // removed, or there was nothing to remove
      if (ec.value() == EACCES || ec.value() == EPERM || ec.value() == EROFS)
        a.channel().message("Warning!", "No access rights - the file " + path + " cannot be removed");
      else
        a.channel().message("Warning!", "The file " + path + " is open and cannot be removed");
      return false;
    }
    case DosOp::RemoveMatching: {
      bool allRemoved = true;
      for (const auto& entry : fs::directory_iterator(path, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        if (!wildcardMatch(mask, entry.path().filename().string())) continue;
        std::error_code rm;
        if (!fs::remove(entry.path(), rm) && rm) allRemoved = false;
      }
      if (!allRemoved)
        a.channel().message("Warning!",
                            "One or more files have not been \r\nremoved in subdirectory " + path);
      return allRemoved;
    }
    case DosOp::FileExists: {
      std::string dir, name;
      splitPath(path, &dir, &name);
      if (!hasWildcard(name)) return fs::is_regular_file(path, ec);
      for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file(ec) && wildcardMatch(name, entry.path().filename().string())) return true;
      return false;
    }
  }
  return false;
}

uint64_t getFSize(const std::string& pathOrMask) {
  std::error_code ec;
  if (fs::is_regular_file(pathOrMask, ec)) return static_cast<uint64_t>(fs::file_size(pathOrMask, ec));
  std::string dir, name;
  if (fs::is_directory(pathOrMask, ec)) {
    dir = pathOrMask;
    name = "*";
  } else {
    splitPath(pathOrMask, &dir, &name);
  }
  uint64_t total = 0;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::error_code e;
    if (!entry.is_regular_file(e) || !wildcardMatch(name, entry.path().filename().string())) continue;
    const auto size = entry.file_size(e);
    if (!e) total += size;
  }
  return total;
}

}  // namespace vn::store
