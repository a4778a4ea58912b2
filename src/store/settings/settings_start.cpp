// The start of an installation: directories, settings and the text store,
// and the save step of the window that asks for a root path that is gone.

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "base/text_util.h"
#include "store/access/access.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"

namespace vn::store {

namespace {

bool isDirectory(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

bool sameIgnoringCase(const std::string& x, const std::string& y) { return readers::EqualsNoCaseAscii(x, y); }

}  // namespace

StartResult startArchive(Archive& a) {
  existPath(a, PathCheck::Create, a.net, {}, true);
  existPath(a, PathCheck::Create, a.net + "/CFG", {}, true);
  // The control file stays open through every load below.
  opClose(a, open_mode::kShared, {file::kControl});
  konfig(a, konfig_op::kLoadGeneral, 0, nullptr);
  autoPath(a, 1, 0, nullptr);
  konfig(a, konfig_op::kLoadDisplay, 0, nullptr);
  konfig(a, konfig_op::kLoadImportDir, 14, nullptr);
  wsVars(a, wsvars_op::kLoad, 0);
  speedVal(a, 2);
  opClose(a, open_mode::kRelease, {file::kControl});

  existPath(a, PathCheck::Create, a.tempDir, {}, true);
  StartResult result;
  if (a.fileDir == a.net)
    existPath(a, PathCheck::Create, a.fileDir, {}, true);
  else
    result.databaseRootMissing = !isDirectory(a.fileDir);
  result.wordIndexRootMissing = a.masIdxPath != a.fileDir && !isDirectory(a.masIdxPath);
  ensureNeoTexts(a);
  return result;
}

bool newPath(Archive& a, int which, const std::string& path) {
  if (path.empty() || path.front() != '/' || (which != 1 && which != 2)) return false;
  const std::string& current = which == 1 ? a.fileDir : a.masIdxPath;
  if (sameIgnoringCase(path, current) && isDirectory(path)) return true;
  existPath(a, PathCheck::Create, path, {}, true);
  if (which == 1) {
    std::string p = path;
    return autoPath(a, 2, 18, &p) && autoPath(a, 4, 18, nullptr);
  }
  std::string p = path;
  return wsVars(a, wsvars_op::kSet, 44, &p) && wsVars(a, wsvars_op::kSave, 44);
}

}  // namespace vn::store
