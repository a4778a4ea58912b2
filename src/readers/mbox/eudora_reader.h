#pragma once
// The reader of "Eudora" mailboxes: messages begin at "From ???@???" lines;
// when the mailbox has a table of contents, only the messages it lists are
// read (a message deleted in Eudora stays in the mailbox until it is
// compacted, but leaves the table).

#include <vector>

#include "readers/mbox/mbox_reader.h"

namespace vn::readers::mbox {

class EudoraReader : public MboxReader {
 protected:
  bool begin(ReaderContext& context, const std::string& path) override;
  bool readMessage(ReaderContext& context) override;

 private:
  /// A separator at the scan position (at a line start).
  bool separatorHere() const;
  bool listed() const;
  void handleMessage(ReaderContext& context);

  std::vector<uint64_t> offsets_;
};

}  // namespace vn::readers::mbox
