/*
 * Opens the listed record files through an engine of their own and keeps them by file number. A
 * file that has no descriptor, has no id under the archive's paths, or fails to open is left out,
 * so file() returns null for it.
 */
#include "browse/own_files.h"

#include <string>

#include "store/schema/schema.h"

namespace vn::browse {

OwnFiles::OwnFiles(store::Archive& archive, std::initializer_list<int> numbers)
    : engine_(archive.makeEngine()) {
  if (!engine_) return;  // an archive without a factory: every file stays closed
  const store::Paths paths = archive.paths();
  for (int n : numbers) {
    const store::FileDesc* desc = store::findFile(n);
    const store::FileId id = store::recordFileId(n, paths);
    if (!desc || id.empty()) continue;
    int code = 0;
    std::string text;
    std::unique_ptr<store::RecordFile> f =
        engine_->open(*desc, id, store::Access::ReadOnly, store::Sharing::Shared, &code, &text);
    if (f && code == store::err::kNone) files_[n] = std::move(f);
  }
}

OwnFiles::~OwnFiles() {
  // Closes the files before the engine that opened them is destroyed.
  files_.clear();
}

store::RecordFile* OwnFiles::file(int number) const {
  auto it = files_.find(number);
  return it == files_.end() ? nullptr : it->second.get();
}

}  // namespace vn::browse
