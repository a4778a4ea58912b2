// The start of an installation: directories, settings and the text store.

#include "store/access.h"
#include "store/records.h"
#include "store/settings.h"

namespace vn::store {

void startArchive(Archive& a) {
  existPath(a, 3, a.net, {}, true);
  existPath(a, 3, a.net + "/CFG", {}, true);
  // The control file stays open through every load below.
  opClose(a, open_mode::kShared, {file::kControl});
  konfig(a, konfig_op::kLoadGeneral, 0, nullptr);
  autoPath(a, 1, 0, nullptr);
  existPath(a, 3, a.tempDir, {}, true);
  existPath(a, 3, a.fileDir, {}, true);
  konfig(a, konfig_op::kLoadDisplay, 0, nullptr);
  konfig(a, konfig_op::kLoadImportDir, 14, nullptr);
  wsVars(a, wsvars_op::kLoad, 0);
  speedVal(a, 2);
  opClose(a, open_mode::kRelease, {file::kControl});
  ensureNeoTexts(a);
}

}  // namespace vn::store
