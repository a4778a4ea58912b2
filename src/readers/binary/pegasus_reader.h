#pragma once
// The reader of "Pegasus" folder files (extension PMM).
//
// The format. A Pegasus folder is a text file: a short binary folder header
// (the folder's name, padded with NUL bytes) and then the messages, each an
// Internet message with CR LF line ends, closed by a Ctrl-Z byte (1A hex)
// directly after a line end (CR LF, a lone CR or a lone LF). A Ctrl-Z
// anywhere else is text.
//
// The first message starts at the first line that is a header line: the
// reader goes through the file line by line (a line starts at the beginning
// of the file, after a LF or after a NUL byte) and takes the first line that
// holds a colon and classifies as a header line. Every later message starts
// right after the Ctrl-Z that closed the one before.
//
// Lines are cut with the mbox line rules (400-character entries, soft line
// breaks and quoted-printable escapes). A line that ends in "==" is kept as
// written: quoted-printable text never holds "==", so such a line is plain
// text (a rule, or base64 padding) and its text must survive unchanged.
//
// A message whose first line is not a header line, found after a Ctrl-Z, is
// counted as skipped; blank space between messages (padding after the last
// Ctrl-Z) is no message at all. The mail header scan reads the header with
// the Pegasus date rule, and the mail goes to the owner's Mail database.

#include "readers/mbox/mbox_reader.h"

namespace vn::readers::binary {

class PegasusReader : public mbox::MboxReader {
 public:
  static constexpr char kCtrlZ = '\x1A';

 protected:
  bool begin(ReaderContext& context, const std::string& path) override;
  bool readMessage(ReaderContext& context) override;
  uint32_t batchSize(const ReaderContext&) const override { return 1; }

 private:
  /// True at a Ctrl-Z right after a line end.
  bool separatorHere() const;
  /// Looks for the first header line for at most kSearchSlice bytes; true
  /// when the scan stands at it.
  bool findFirstMessage();

  static constexpr uint64_t kSearchSlice = 256 * 1024;
  bool searching_ = true;
};

}  // namespace vn::readers::binary
