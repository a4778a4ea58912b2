#pragma once
// The reader of "Gravity" files: articles follow each other without
// separators. A line that classifies as a header line begins the next
// article when the lines from it on reach an empty line (a complete header
// block); when the file ends first, they stay in the current body. Inside
// the parts of a multipart article (up to its close delimiter) no article
// begins. One article is handled per call.

#include "readers/mbox/mbox_reader.h"

namespace vn::readers::mbox {

class GravityReader : public MboxReader {
 protected:
  bool begin(ReaderContext& context, const std::string& path) override;
  bool readMessage(ReaderContext& context) override;
  uint32_t batchSize(const ReaderContext&) const override { return 1; }

 private:
  bool headerLineHere() const;
  void handleMessage(ReaderContext& context);

  MessageLines block_;  // a candidate header block
  bool started_ = false;
};

}  // namespace vn::readers::mbox
