#pragma once
// Which record file an engine call means: the area the file belongs to and
// its name there, independent of where a backend keeps it.
//
// An area is the configuration directory, one database directory ("F12",
// whose word-index files belong to it too), the temporary directory, or a
// directory a caller names outright (tests and tools). A file engine keeps a
// record file at path() (the directory and name the system has always
// used); a server engine keeps it as a table named after the file in a
// schema named after the area (docs/architecture.md).

#include <string>

#include "store/schema/schema.h"

namespace vn::store {

struct FileId {
  /// The class of the area (DirClass::CallerPath: a directory named outright).
  DirClass area = DirClass::CallerPath;
  /// The area's directory in the local tree ("/home/u/vn/CFG", ".../F12").
  std::string dir;
  /// The file's name in its area ("IDX003.TPS").
  std::string name;

  FileId() = default;
  FileId(DirClass area, std::string dir, std::string name)
      : area(area), dir(std::move(dir)), name(std::move(name)) {}
  /// A record file named by its full local path (tests, benchmarks, tools):
  /// its area is that directory.
  FileId(const std::string& path);  // NOLINT: a path names a file as it stands
  FileId(const char* path) : FileId(std::string(path)) {}

  /// Directory and name joined: the name a file engine uses and messages quote.
  std::string path() const;
  /// The area's own name: the last component of its directory ("CFG", "F12").
  std::string areaName() const;
  bool empty() const { return name.empty(); }
  bool operator==(const FileId&) const = default;
};

/// The identity of file `number` under `paths` (empty when the number names
/// no file or a needed directory is unknown); its path() is
/// recordFileName(number, paths, callerPath).
FileId recordFileId(int number, const Paths& paths, std::string_view callerPath = {});

}  // namespace vn::store
