#pragma once
// The registry of message-file readers by format code.
//
// A reader is a readers::ReaderStep: for each selected source file the
// import calls step() once per tick until it reports the file finished,
// keeping the reader's phase byte and the progress value between calls;
// everything else it needs (target resolver, identifier counter,
// temporary-file writers, the register, the owner and the options) comes
// through the ReaderContext. The import layer knows the reader families
// (reader_table.cpp registers them) because it stands above the readers.

#include <cstdint>
#include <functional>
#include <memory>

#include "readers/reader_step.h"

namespace vn::import {

/// Phase values the import names on its progress line; a reader may use any
/// others for its own passes.
constexpr uint8_t kPhaseFirstPass = 1;   // "Pre-import first pass"
constexpr uint8_t kPhaseConversion = 2;  // "Pre-import message conversion"

using ReaderFactory = std::function<std::unique_ptr<readers::ReaderStep>()>;

/// Registers the reader of a format code and returns the factory it
/// replaces (empty when there was none).
ReaderFactory registerReader(uint8_t formatCode, ReaderFactory factory);
/// A new reader for the format, or null when no reader is registered for it.
std::unique_ptr<readers::ReaderStep> makeReader(uint8_t formatCode);
bool hasReader(uint8_t formatCode);

}  // namespace vn::import
