#pragma once
// The entry point of a message-file reader as the import calls it.
//
// For each source file the import calls step() once per tick until it
// returns true. The phase byte is 0 on the first call of a file and kept by
// the import between calls; `progress` is the number of bytes of the file
// done so far, which the reader advances.

#include <cstdint>
#include <string>

#include "readers/reader_context.h"

namespace vn::readers {

class ReaderStep {
 public:
  virtual ~ReaderStep() = default;
  /// Does a bounded slice of work on the file at `path`. True when the file
  /// is finished.
  virtual bool step(ReaderContext& context, uint8_t& phase, const std::string& path, uint64_t& progress) = 0;
};

}  // namespace vn::readers
