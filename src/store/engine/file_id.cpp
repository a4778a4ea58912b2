/*
 * Splits and joins record-file identities. The path constructor cuts at the last slash:
 * "/a/b/X.TPS" gives dir "/a/b" and name "X.TPS", "/X" gives dir "/", and a bare name leaves dir
 * empty. path() joins them again without doubling a trailing slash, and areaName() takes the last
 * directory component after dropping trailing slashes, so ".../F12//" gives "F12".
 */
#include "store/engine/file_id.h"

namespace vn::store {

FileId::FileId(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    name = path;
  } else {
    dir = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

std::string FileId::path() const {
  if (dir.empty()) return name;
  if (name.empty()) return dir;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string FileId::areaName() const {
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  const auto slash = d.find_last_of('/');
  return slash == std::string::npos ? d : d.substr(slash + 1);
}

FileId recordFileId(int number, const Paths& paths, std::string_view callerPath) {
  const std::string full = recordFileName(number, paths, callerPath);
  if (full.empty()) return {};
  FileId id(full);
  // The identity takes its area class from the file's table entry, while dir and name come from
  // the resolved full name.
  id.area = findFile(number)->dir;
  return id;
}

}  // namespace vn::store
