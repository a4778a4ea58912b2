#pragma once
// The frame every mbox-family reader shares: the first call of a file opens
// it and prepares the reader, each later call reads one batch of messages.

#include <cstdint>
#include <string>
#include <string_view>

#include "readers/decode/internet_header.h"
#include "readers/decode/message_lines.h"
#include "readers/reader_step.h"
#include "readers/scan/line_scanner.h"

namespace vn::readers::mbox {

/// Phase of a file whose messages are being read (after the first call).
constexpr uint8_t kPhaseReading = 2;

class MboxReader : public ReaderStep {
 public:
  bool step(ReaderContext& context, uint8_t& phase, const std::string& path, uint64_t& progress) final;

 protected:
  /// Prepares a freshly opened, non-empty file (separator sniff, tables).
  /// False when the file holds nothing this reader can read.
  virtual bool begin(ReaderContext& context, const std::string& path) = 0;
  /// Reads the next message and writes or skips it. False when the file is
  /// exhausted (a last message has then been handled already).
  virtual bool readMessage(ReaderContext& context) = 0;
  /// Messages per call: the import's quantum, unless a reader handles one
  /// message per call.
  virtual uint32_t batchSize(const ReaderContext& context) const;

  /// What ParseInternetHeader needs from the context.
  static HeaderServices Services(ReaderContext& context);
  /// The multipart boundary the header of `lines` (from `first` to its
  /// blank line) declares; empty when the message is no multipart.
  static std::string MultipartBoundary(const MessageLines& lines, std::size_t first);
  /// True when the last entry of `lines` is the close delimiter of
  /// `boundary` ("--" boundary "--").
  static bool EndsParts(const MessageLines& lines, std::string_view boundary);

  static std::string_view FormatName(const ReaderContext& context) {
    return context.options().formatName.view();
  }

  /// Byte offset of the current position (where a message begins).
  uint64_t offsetHere() const { return scanner_.window().consumed(); }

  scan::LineScanner scanner_;
  MessageLines lines_;
  uint64_t messageOffset_ = 0;  // where the message being read begins
  uint32_t messagesFound_ = 0;  // messages met in this file so far
};

}  // namespace vn::readers::mbox
