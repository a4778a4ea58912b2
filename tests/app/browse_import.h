#pragma once
// Imports a fixture file (tests/data/readers/mbox by default) through the import
// processing, as the import wizard would, for the browse tests that need a
// database filled by the real import.

#include <string>

#include "import/import_job.h"
#include "import/import_process.h"
#include "store/access/archive.h"
#include "store/catalogue/catalogue.h"
#include "store/settings/settings.h"

namespace vn::test {

/// Imports `fileName` of directory `dir` (default: the mbox fixtures) in
/// format `format`: newsgroup articles when `mailDatabase` is 0, else mails
/// into that Mail database. Returns the number of imported messages.
inline uint64_t importFixture(store::Archive& a, uint8_t format, const std::string& fileName,
                              uint32_t mailDatabase = 0,
                              const std::string& dir = std::string(VN_TEST_DATA) + "/readers/mbox") {
  import::ImportJob job;
  import::chooseFormat(job, format);
  job.method = import::SelectionMethod::Files;
  job.importDir = dir;
  job.chosenList = fileName;
  job.importNewsgroup = mailDatabase == 0;
  job.importMail = mailDatabase != 0;
  job.targetMail = mailDatabase;
  if (!import::acceptJob(job, a.channel(), [&a](int n) { return store::callNeo(a, n); })) return 0;
  import::ImportProcess process(a, job);
  while (process.step()) {
  }
  return process.result().imported;
}

}  // namespace vn::test
