#pragma once
// The reader of "Winvn", "Generic Mail Type 2" and "Poco Mail" files:
// messages begin at a "From " separator line (IsMboxFromLine: at the start
// of a line, with a sender and a date) when a header block follows.
// The candidate's own line is read, then the lines after it as long as they
// are header lines; an empty line after at least one of them, any other line
// after at least two of them, or the end of the file after at least one
// confirms the boundary. Otherwise the candidate is rejected and the lines
// read stay in the body of the current message.

#include "readers/mbox/mbox_reader.h"

namespace vn::readers::mbox {

class FromLineReader : public MboxReader {
 protected:
  bool begin(ReaderContext& context, const std::string& path) override;
  bool readMessage(ReaderContext& context) override;

 private:
  bool candidateHere() const;
  /// Puts a rejected block back into the current message.
  void reject();
  void handleMessage(ReaderContext& context);
  /// The candidate is a message: the current one (if any) is handled and the
  /// candidate becomes current. True when a message was handled.
  bool confirm(ReaderContext& context);

  MessageLines block_;           // lines of the candidate being tested
  bool open_ = false;            // a message is being read
  bool pending_ = false;         // a candidate is being tested
  bool freshLine_ = false;       // the last step ended a line
  std::size_t headerLines_ = 0;  // header lines of the candidate so far
  std::size_t prefixEntry_ = 0;  // entry holding the text before the candidate on its line
  bool hasPrefix_ = false;
  uint64_t candidateOffset_ = 0;
};

}  // namespace vn::readers::mbox
