#pragma once
// The frame the binary mail-store readers share: the first call of a file
// opens it and lets the reader check its signature, each later call handles
// a bounded slice of the file (at most the import's quantum of messages).

#include <cstdint>
#include <string>

#include "readers/binary/byte_file.h"
#include "readers/reader_step.h"

namespace vn::readers::binary {

/// Phase of a file whose messages are being read (after the first call).
constexpr uint8_t kPhaseReading = 2;

class BinaryReader : public ReaderStep {
 public:
  bool step(ReaderContext& context, uint8_t& phase, const std::string& path, uint64_t& progress) final;

 protected:
  /// Checks the freshly opened, non-empty file and positions the reader.
  /// False when the file holds nothing this reader can read.
  virtual bool begin(ReaderContext& context) = 0;
  /// Handles the next message, or scans on for a bounded number of bytes
  /// without finding one. False when the file is finished.
  virtual bool next(ReaderContext& context) = 0;
  /// Called when a file is done or abandoned; drops per-file state.
  virtual void reset() {}

  static std::string_view FormatName(const ReaderContext& context) {
    return context.options().formatName.view();
  }

  ByteFile file_;
  uint64_t pos_ = 0;  // how far into the file the reader is (0-based offset)

 private:
  bool finish(ReaderContext& context, const std::string& path, uint64_t& progress);
};

}  // namespace vn::readers::binary
