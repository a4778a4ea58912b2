#include "import/import_job.h"

#include "import/file_selection.h"
#include "import/formats.h"
#include "base/user_channel.h"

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

SelectionTexts selectionTexts(SelectionMethod method) {
  switch (method) {
    case SelectionMethod::Tree:
      return {"Top directory for import files: ", "Select top directory for import files",
              "Import file extensions"};
    case SelectionMethod::Directory:
      return {"Directory for import files: ", "Select import file(s) directory", "Import file extensions"};
    case SelectionMethod::Files:
      break;
  }
  return {"Directory for import files: ", "Select import file(s)", "Selected message file names"};
}

std::string selectionLine(const ImportJob& job) {
  if (job.method == SelectionMethod::Files)
    return " Import " + job.formatName + " file(s): " + job.chosenList;
  return " Import " + job.formatName + " file(s) with extensions: " + job.maskList;
}

std::string processingTitle(const ImportJob& job, bool scheduled) {
  return std::string(scheduled ? "Scheduled import - " : "") + job.formatName + " Import Processing";
}

bool acceptSelection(const ImportJob& job, UserChannel& user) {
  if (job.method == SelectionMethod::Files) {
    if (!splitList(job.chosenList, job.formatCode == kOutlookMail).empty()) return true;
    user.message("Warning!", "No file(s) selected");
    return false;
  }
  if (!splitList(job.maskList, false, true).empty()) return true;
  user.message("Warning!", "No file extension(s) specified");
  return false;
}

bool acceptJob(const ImportJob& job, UserChannel& user, const TextStore& texts) {
  const int entry = validateJob(job);
  if (entry == 0) return true;
  user.message(texts(entry), texts(entry + 1));
  return false;
}

}  // namespace vn::import
