#include "import/file_selection.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <set>
#include <utility>

#include "base/text_util.h"
#include "base/wildcard.h"

namespace vn::import {

std::vector<std::string> splitList(std::string_view list, bool outlook, bool cutMasks) {
  std::vector<std::string> out;
  list = readers::TrimRight(list);
  if (list.size() < 2) return out;
  const std::string_view sep = outlook ? "##" : ";";
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(sep, start);
    if (end == std::string_view::npos) end = list.size();
    std::string_view entry = readers::Trim(list.substr(start, end - start));
    if (cutMasks && entry.size() > kMaxMaskLength) entry = entry.substr(0, kMaxMaskLength);
    if (!entry.empty()) out.emplace_back(entry);
    start = end + sep.size();
  }
  return out;
}

std::string joinList(const std::vector<std::string>& entries, bool outlook) {
  std::string out;
  for (const auto& e : entries) {
    if (!out.empty()) out += outlook ? "##" : ";";
    out += e;
  }
  return out;
}

std::string joinPath(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

namespace {

enum class EntryKind { File, Directory, Other };

EntryKind kindOf(const std::string& path, struct stat* st) {
  if (::stat(path.c_str(), st) != 0) return EntryKind::Other;
  if (S_ISREG(st->st_mode)) return EntryKind::File;
  if (S_ISDIR(st->st_mode)) return EntryKind::Directory;
  return EntryKind::Other;
}

// Names of a directory's entries ("." and ".." left out), sorted by name with
// letter case ignored, then by bytes.
std::vector<std::string> listNames(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    names.emplace_back(n);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string ua = readers::UpperAscii(a), ub = readers::UpperAscii(b);
    return ua != ub ? ua < ub : a < b;
  });
  return names;
}

}  // namespace

std::vector<SourceFile> collectDirectoryFiles(const std::string& dir, const std::vector<std::string>& masks) {
  std::vector<SourceFile> files;
  for (const std::string& name : listNames(dir)) {
    if (!std::any_of(masks.begin(), masks.end(),
                     [&](const std::string& m) { return store::wildcardMatch(m, name); }))
      continue;
    SourceFile f{joinPath(dir, name), 0};
    struct stat st {};
    if (kindOf(f.path, &st) != EntryKind::File) continue;
    f.size = uint64_t(st.st_size);
    files.push_back(std::move(f));
  }
  return files;
}

std::vector<std::string> walkTree(const std::string& top) {
  std::vector<std::string> dirs;
  std::set<std::pair<dev_t, ino_t>> seen;
  struct stat st {};
  if (kindOf(top, &st) != EntryKind::Directory) return dirs;
  seen.insert({st.st_dev, st.st_ino});
  dirs.push_back(top);
  for (std::size_t next = 0; next < dirs.size(); ++next) {
    const std::string dir = dirs[next];  // copy: push_back below may move the vector
    for (const std::string& name : listNames(dir)) {
      std::string path = joinPath(dir, name);
      if (kindOf(path, &st) != EntryKind::Directory) continue;
      if (!seen.insert({st.st_dev, st.st_ino}).second) continue;
      dirs.push_back(std::move(path));
    }
  }
  return dirs;
}

uint64_t treeSize(const std::vector<std::string>& dirs, const std::vector<std::string>& masks) {
  uint64_t total = 0;
  for (const auto& d : dirs)
    for (const auto& f : collectDirectoryFiles(d, masks)) total += f.size;
  return total;
}

}  // namespace vn::import
