#pragma once
// A reader for tests: writes temporary import records straight from a table
// of messages, keyed by source file name, following the reader contract
// (target resolver, include flag and kind, register check, identifier
// counter, TempID and carbon-copy rows). Two messages per call, so a file
// takes several steps.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "import/reader.h"

namespace vn::import::test {

enum class Kind { Mail, Forum, News };

struct TableMessage {
  Kind kind = Kind::Forum;
  std::string target;       // forum, newsgroup or Mail database name
  uint32_t number = 0;      // forum message number
  uint32_t ref = 0;         // forum: number answered
  std::string idString;     // newsgroup: own message identifier
  std::string refIdString;  // newsgroup: identifier answered
  uint32_t section = 0;     // forum section number
  std::string sectionName;
  std::string heading;
  std::string fromName, fromAddress, toName, toAddress;
  int32_t date = 0, time = 0;
  uint8_t mailType = 1;  // mail: 1 in-box, 2 out-box
  std::string text;
  std::vector<std::pair<std::string, std::string>> carbonCopies;  // name, address
};

/// file name (without directory) -> its messages
using MessageTable = std::map<std::string, std::vector<TableMessage>>;

/// Registers the table reader for `formatCode` while it lives.
class TableReaderRegistration {
 public:
  TableReaderRegistration(uint8_t formatCode, std::shared_ptr<MessageTable> table);
  ~TableReaderRegistration();

 private:
  uint8_t code_;
  ReaderFactory previous_;
};

}  // namespace vn::import::test
