#pragma once
// The reader contract: how the import processing calls the reader of a
// format, and the registry of readers by format code.
//
// For each selected source file the import calls Reader::step once per tick
// until it reports the file finished. Between calls the import keeps the
// reader's phase byte and the progress value; everything else the reader
// needs (target resolver, identifier counter, temporary-file writers, the
// register, the owner and the options) comes through the ReaderContext.
// A reader never stops an import for a malformed message: it counts it as
// skipped and goes on; a file it cannot read it reports with a warning ending
// "This file will be skipped!" and finishes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vn::readers {
class ReaderContext;  // readers/reader_context.h
}

namespace vn::import {

/// Phase values the import names on its progress line; a reader may use any
/// others for its own passes.
constexpr uint8_t kPhaseFirstPass = 1;   // "Pre-import first pass"
constexpr uint8_t kPhaseConversion = 2;  // "Pre-import message conversion"

/// What one call of a reader gets and may change.
struct ReaderCall {
  uint8_t phase = 0;      // 0 on the first call for a file; kept between calls
  std::string path;       // full path of the source file
  uint64_t progress = 0;  // bytes or records done; advanced by the reader
  uint64_t total = 0;     // size of the file in bytes, for the progress bar
};

/// The reader of one format. One object reads the files of one import, one
/// file after another.
class Reader {
 public:
  virtual ~Reader() = default;
  /// Prepares the import before the first file (for a reader that talks to a
  /// client program: start it and check the selected folders). False ends
  /// the import before anything is read.
  virtual bool start(readers::ReaderContext&) { return true; }
  /// Does a bounded slice of work on the file of `call`. True when the file
  /// is finished (read to the end, or given up with a warning).
  virtual bool step(readers::ReaderContext& context, ReaderCall& call) = 0;
};

using ReaderFactory = std::function<std::unique_ptr<Reader>()>;

/// Registers the reader of a format code (used through ReaderRegistration)
/// and returns the factory it replaces (empty when there was none).
ReaderFactory registerReader(uint8_t formatCode, ReaderFactory factory);
/// A new reader for the format, or null when no reader is registered for it.
std::unique_ptr<Reader> makeReader(uint8_t formatCode);
bool hasReader(uint8_t formatCode);

/// Static registration of a reader: `static ReaderRegistration r{6, [] { ... }};`
struct ReaderRegistration {
  ReaderRegistration(uint8_t formatCode, ReaderFactory factory) {
    registerReader(formatCode, std::move(factory));
  }
};

}  // namespace vn::import
