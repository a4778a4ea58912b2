/*
 * Looks up record-file descriptors and turns a file number into its on-disk path. keyIndex and
 * fieldIndex search one descriptor by exact name, and findFile walks the merged allFiles() list in
 * a linear scan. recordFileName calls findFile, then builds the name from the descriptor's
 * directory class, its container flag and the directories held in Paths.
 */
#include "store/schema/schema.h"

#include <cstdio>

namespace vn::store {

int FileDesc::keyIndex(std::string_view keyName) const {
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i].name == keyName) return static_cast<int>(i);
  return -1;
}

int FileDesc::fieldIndex(std::string_view fieldName) const {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == fieldName) return static_cast<int>(i);
  return -1;
}

const FileDesc* findFile(int number) {
  for (const FileDesc* d : allFiles())
    if (d->number == number) return d;
  return nullptr;
}

std::string recordFileName(int number, const Paths& paths, std::string_view callerPath) {
  const FileDesc* d = findFile(number);
  if (!d) return {};
  // CallerPath is answered before any name is built, which is why its case in the switch only
  // breaks.
  if (d->dir == DirClass::CallerPath) return std::string(callerPath);
  char base[16];
  // For number 3 in a .TPS file this writes "IDX003.TPS". The %03d pads small numbers to three
  // digits.
  std::snprintf(base, sizeof base, "IDX%03d.%s", number, d->datContainer ? "DAT" : "TPS");
  // join gives an empty string for an unknown directory, so a missing directory yields empty
  // rather than a bare file name.
  auto join = [&](const std::string& dir) { return dir.empty() ? std::string() : dir + "/" + base; };
  switch (d->dir) {
    case DirClass::Config:
      return paths.dataRoot.empty() ? std::string() : join(paths.dataRoot + "/CFG");
    case DirClass::Temp:
      return join(paths.tempDir);
    case DirClass::Database:
      return paths.databaseRoot.empty() || paths.dirName.empty() ? std::string()
                                                                 : join(paths.databaseRoot + "/" + paths.dirName);
    case DirClass::WordIndex:
      return paths.wordIndexRoot.empty() || paths.dirName.empty()
                 ? std::string()
                 : join(paths.wordIndexRoot + "/" + paths.dirName);
    case DirClass::CallerPath:
      break;
  }
  return {};
}

}  // namespace vn::store
