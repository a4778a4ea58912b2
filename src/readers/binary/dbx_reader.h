#pragma once
// The reader of "Outlook Express 5 Mail" and "Outlook Express 5 News" folder
// files (extension DBX).
//
// The format. A DBX folder file holds a file header, index trees of its own
// and the messages. This reader does not use the index trees: they are often
// the first thing to break in an old folder, while the message data itself
// usually survives. Each message is stored as a chain of data blocks. Every
// block starts with a 16-byte header of four 32-bit little-endian values:
//
//   offset 0   the block's own file offset (0-based)
//   offset 4   size of the block body; 512 in a message data block
//   offset 8   number of data bytes used in this block, at most 512
//   offset 12  file offset of the next block of the same message, 0 in the
//              last block
//
// and its data bytes follow the header directly. A block that names its own
// offset is unlikely to occur by chance, so the reader scans the file byte by
// byte for such headers.
//
// Finding a message. A block starts a message when its header names its own
// position, its body size is 512, it uses at most 512 bytes, its next offset
// is 0 or lies at least one whole block (528 bytes) further on, at least 65
// bytes of the file remain from it, and its data begins with "From -" or with
// a header line. The chain is then followed block by block, each next block
// read where its predecessor points; a later block is taken when it names its
// own position, uses at most 512 bytes and points again at least 528 bytes
// further on (its body size is not tested). The message is complete at the
// block whose next offset is 0.
//
// Damaged chains. Every link must point forward and inside the file, so a
// chain cannot loop and is at most file size / 528 blocks long. A chain that
// points backwards, outside the file, or at a position that holds no valid
// block header is abandoned: that message is counted as skipped and the scan
// goes on after the chain's first block, so the later messages of the file
// are still found. The blocks of completed chains are remembered until the
// scan passes them, so that the middle of a message is never taken for the
// start of another, and messages whose blocks are interleaved are all read.
//
// Rebuilding the text. The data bytes of the chain are joined in chain
// order; the first 64,000 characters are kept (later data is followed for the
// chain but dropped). The text is cut into lines with the mbox line rules
// (CR LF, soft line breaks, quoted-printable escapes).
//
// Mail folders: the header lines that do not begin with a blank must include
// at least three of the four kinds sender, date, receiver and subject;
// otherwise the message is skipped. The mail header scan then reads the
// header; a multipart mail gets its text part selected here with the boundary
// the scan hands over. The mail goes to the owner's Mail database.
// News folders: the full Internet header walk reads the header, and only
// messages with a Newsgroups header are taken.
//
// One message (or a bounded stretch of scanning) is handled per step; memory
// is bounded by one message text and the remembered block offsets of the
// chains ahead of the scan position.

#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "readers/binary/binary_reader.h"
#include "readers/decode/message_lines.h"

namespace vn::readers::binary {

class DbxReader : public BinaryReader {
 public:
  static constexpr uint32_t kBlockHeader = 16;
  static constexpr uint32_t kBlockBody = 512;
  static constexpr uint32_t kBlock = kBlockHeader + kBlockBody;  // 528
  static constexpr std::size_t kMaxText = 64'000;
  /// File positions tested per step when no message starts among them.
  static constexpr uint64_t kScanSlice = 256 * 1024;

  /// The header of one block as it stands in the file.
  struct BlockHeader {
    uint32_t self = 0, bodySize = 0, used = 0, next = 0;
  };
  /// True when `h`, read at file offset `at`, may continue a chain: it names
  /// its own position, uses at most 512 bytes and points forward by a whole
  /// block or ends the chain.
  static bool LinkOk(const BlockHeader& h, uint64_t at);

 protected:
  bool begin(ReaderContext& context) override;
  bool next(ReaderContext& context) override;
  void reset() override;

 private:
  /// True when the block at the scan position starts a message.
  bool startsMessage(const BlockHeader& h);
  /// Follows the chain from the block at `first`; the joined data goes to
  /// text_. False when the chain is broken.
  bool followChain(uint64_t first);
  /// Skips a remembered block of a completed chain at the scan position.
  bool skipTakenBlock();
  void handleMessage(ReaderContext& context);

  bool news_ = false;
  std::string text_;
  std::vector<uint64_t> chain_;  // continuation blocks of the chain being followed
  std::priority_queue<uint64_t, std::vector<uint64_t>, std::greater<>> taken_;
  MessageLines lines_;
};

}  // namespace vn::readers::binary
