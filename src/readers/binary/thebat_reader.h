#pragma once
// The reader of "TheBat" folder files (extension TBB).
//
// The format. A folder file begins with a file header: the 32-bit
// little-endian value 0x19790620 (bytes 20 06 79 19) and, at offset 4, the
// 16-bit length of the file header. The messages follow one after another,
// each behind a message header of 48 bytes:
//
//   offset 0   32-bit value 0x19700921 (bytes 21 09 70 19)
//   offset 4   16-bit length of the message header (48 in the files seen)
//   offset 36  32-bit length of the message data, counted from the end of
//              the message header
//
// (the other fields hold flags and dates of the mail program that the reader
// does not use). The message data is the Internet message as received, with
// CR LF line ends; the next message header follows right after it.
//
// A file whose first four bytes are not the file magic yields nothing. A
// message whose data length runs past the end of the file is read to the end
// of the file. A message header without its magic value (or with a header
// length below 48, which cannot be a message header) does not end the file:
// the reader looks for the next message magic further on whose header is
// sound, so a damaged stretch costs only the messages in it.
//
// Header lines are read from the data up to the first empty line; a message
// without an empty line in its data is skipped. The mail header scan reads
// the header and the mail goes to the owner's Mail database. Only the first
// 1 MiB of a message's data is kept: the archive stores at most 64,000
// characters of text, and that cap keeps memory bounded whatever the file
// holds.

#include <cstdint>
#include <string>

#include "readers/binary/binary_reader.h"
#include "readers/decode/message_lines.h"

namespace vn::readers::binary {

class TheBatReader : public BinaryReader {
 public:
  static constexpr uint32_t kFileMagic = 0x19790620;
  static constexpr uint32_t kMessageMagic = 0x19700921;
  static constexpr uint32_t kMessageHeader = 48;
  static constexpr std::size_t kMaxData = 1024 * 1024;

 protected:
  bool begin(ReaderContext& context) override;
  bool next(ReaderContext& context) override;

 private:
  /// True when a sound message header stands at `at`.
  bool headerAt(uint64_t at, uint32_t* headerLength, uint32_t* dataLength) const;
  /// Moves pos_ to the next sound message header after it; false when there
  /// is none.
  bool resync();
  void handleMessage(ReaderContext& context);

  std::string data_;
  MessageLines lines_;
};

}  // namespace vn::readers::binary
