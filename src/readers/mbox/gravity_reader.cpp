#include "readers/mbox/gravity_reader.h"

#include <utility>

#include "readers/decode/mime_header.h"
#include "readers/mbox/message_writer.h"

namespace vn::readers::mbox {

namespace {
constexpr std::size_t kClassifyReach = 50;
}  // namespace

bool GravityReader::begin(ReaderContext&, const std::string&) {
  block_.clear();
  started_ = false;
  return true;
}

bool GravityReader::headerLineHere() const {
  return ClassifyHeaderLine(scanner_.window().ahead(kClassifyReach)) != HeaderLineClass::Body;
}

bool GravityReader::readMessage(ReaderContext& context) {
  static const scan::StopSet kNoStops;
  if (!started_) {
    // The first article begins at a line start that classifies as a header line.
    while (!scanner_.atEnd() && !(scanner_.atLineStart() && headerLineHere())) scanner_.skip();
    started_ = true;
    lines_.clear();
    scanner_.dropLine();
    if (scanner_.atEnd()) return false;
    messageOffset_ = offsetHere();
    // Its header runs to the first empty line.
    bool freshLine = scanner_.step(lines_, kNoStops) == scan::Step::LineEnd;
    while (!scanner_.atEnd() && !(freshLine && scan::EmptyLineAhead(scanner_.window())))
      freshLine = scanner_.step(lines_, kNoStops) == scan::Step::LineEnd;
  }
  if (scanner_.atEnd() && lines_.empty()) return false;

  // Body lines; a header line at a line start opens a candidate block that
  // becomes the next article's header when it reaches an empty line.
  bool pending = false;
  bool freshLine = false;
  uint64_t pendingOffset = 0;
  // No article begins inside the parts of a multipart body.
  const std::string boundary = MultipartBoundary(lines_, 0);
  bool inParts = !boundary.empty();
  while (!scanner_.atEnd()) {
    if (inParts && freshLine && EndsParts(lines_, boundary)) inParts = false;
    if (freshLine && !inParts) {
      if (pending && scan::EmptyLineAhead(scanner_.window())) {
        handleMessage(context);
        messageOffset_ = pendingOffset;
        std::swap(lines_, block_);
        block_.clear();
        return true;
      }
      if (!pending && headerLineHere()) {
        pending = true;
        pendingOffset = offsetHere();
        block_.clear();
      }
    }
    freshLine = scanner_.step(pending ? block_ : lines_, kNoStops) == scan::Step::LineEnd;
  }
  scanner_.finishLine(pending ? block_ : lines_);
  scan::AppendEntries(lines_, block_);
  block_.clear();
  handleMessage(context);
  lines_.clear();
  return false;
}

void GravityReader::handleMessage(ReaderContext& context) {
  ++messagesFound_;
  HeaderServices services = Services(context);
  const HeaderResult h = ParseInternetHeader(lines_, 0, false, services);
  WriteNewsgroup(context, h.fields, MessageBody{lines_, h.firstBodyLine, h.bodyKind, messageOffset_});
}

}  // namespace vn::readers::mbox
