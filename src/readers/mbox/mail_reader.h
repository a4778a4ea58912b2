#pragma once
// The reader of "Netscape Mail", "IE Mail" and "Outlook Express 4 Mail"
// files. Netscape marks each message with a "From - " line (at the start of
// a line, followed by a date: a quoted ">From - " in a forwarded message is
// text); the other two store each message behind the three bytes 7F 00 7F. The message proper
// begins at its first "From:", "Date:", "To:" or "Subject:" header and runs
// to the next marker. One message is handled per call.

#include "readers/mbox/mbox_reader.h"

namespace vn::readers::mbox {

class MailReader : public MboxReader {
 protected:
  bool begin(ReaderContext& context, const std::string& path) override;
  bool readMessage(ReaderContext& context) override;
  uint32_t batchSize(const ReaderContext&) const override { return 1; }

 private:
  bool markerHere() const;
  /// Drops what stands before the first header keyword of the message.
  void dropBeforeHeader();

  std::string_view marker_;
  bool netscape_ = false;
  MessageLines scratch_;  // the message from its first header on (storage kept between messages)
};

}  // namespace vn::readers::mbox
