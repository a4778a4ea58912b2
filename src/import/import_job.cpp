#include "import/import_job.h"

#include "import/formats.h"
#include "store/user_channel.h"

namespace vn::import {

void chooseFormat(ImportJob& job, uint8_t code) {
  const Format* f = findFormat(code);
  if (f == nullptr) return;
  job.formatCode = f->code;
  job.formatName = std::string(f->name);
  if (!f->masks.empty()) job.maskList = std::string(f->masks);
}

int validateJob(const ImportJob& job) {
  if (!job.importMail && !job.importForum && !job.importNewsgroup) return 29;
  if (job.importMail && job.targetMail == 0) return 31;
  const Format* f = findFormat(job.formatCode);
  if (job.importForum && f != nullptr && f->namesNoForum && job.targetForum == 0) return 33;
  return 0;
}

bool acceptJob(const ImportJob& job, UserChannel& user, const TextStore& texts) {
  const int entry = validateJob(job);
  if (entry == 0) return true;
  user.message(texts(entry), texts(entry + 1));
  return false;
}

}  // namespace vn::import
