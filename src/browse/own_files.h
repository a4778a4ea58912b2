#pragma once
// Record files of the current database opened read-only through an engine
// of their own, made by the archive's engine factory. A window that walks a file across many timer ticks (the
// find dialog) or jumps around in it (the thread tree) keeps its own
// cursors this way, so the browse reading the same files in between never
// moves them.

#include <initializer_list>
#include <map>
#include <memory>

#include "store/access/archive.h"
#include "store/engine/engine.h"

namespace vn::browse {

class OwnFiles {
 public:
  /// Opens each file of `numbers` in the current database shared and
  /// read-only; a file that cannot be opened (for example one that was
  /// never created) stays closed.
  OwnFiles(store::Archive& archive, std::initializer_list<int> numbers);
  ~OwnFiles();
  OwnFiles(const OwnFiles&) = delete;
  OwnFiles& operator=(const OwnFiles&) = delete;

  /// The open file `number`, or null.
  store::RecordFile* file(int number) const;

 private:
  std::unique_ptr<store::Engine> engine_;
  std::map<int, std::unique_ptr<store::RecordFile>> files_;
};

}  // namespace vn::browse
