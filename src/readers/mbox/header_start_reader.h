#pragma once
// The reader of "Generic Mail Type 1", "Becky Mail" and "Agent Mail" files:
// messages simply follow each other, and a header line at the start of a
// line in a body begins the next message, except inside the MIME parts of a
// multipart message (up to its closing delimiter), whose part headers are
// no message starts. The header runs to the first empty line; except in
// Becky files it also ends at the first line that is not a header line.

#include <string>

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
