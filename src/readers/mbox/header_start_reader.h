#pragma once
// The reader of "Generic Mail Type 1", "Becky Mail" and "Agent Mail" files:
// messages simply follow each other, and any header line (not after a
// letter) in a body begins the next message. The header runs to the first
// empty line; except in Becky files it also ends at the first line that is
// not a header line.

#include "readers/mbox/mbox_reader.h"

namespace vn::readers::mbox {

class HeaderStartReader : public MboxReader {
 protected:
  bool begin(ReaderContext& context, const std::string& path) override;
  bool readMessage(ReaderContext& context) override;

 private:
  bool startHere() const;
  void handleMessage(ReaderContext& context);

  bool becky_ = false;
  bool started_ = false;
};

}  // namespace vn::readers::mbox
