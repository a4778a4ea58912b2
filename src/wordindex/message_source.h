#pragma once
// The messages of one database as the indexer and the search read them: the
// MsgText records in physical order with the heading of their thread (forum
// and newsgroup databases) or the subject of their mail header (mail).
// Positions are the 4-byte saved positions of MsgText records kept in the
// catalogue (FOR:LASTMSGID); 0 means none.

#include <cstdint>
#include <string>
#include <vector>

#include "base/database_kind.h"

namespace vn::wordindex {

/// One message read for indexing, the phrase check or a result line.
struct SourceMessage {
  uint32_t number = 0;    // the message number (MAS:SYSID)
  uint32_t position = 0;  // saved position of its MsgText record
  bool hasHeader = true;  // its header record (MsgNmbr or Mail) exists
  std::string heading;    // THR:HEADING or MAI:SUBJECT
  std::string text;       // the message text
  int32_t date = 0;       // date serial of the header
  std::string sender;     // name of the sender
};

class MessageSource {
 public:
  virtual ~MessageSource() = default;

  virtual DatabaseKind kind() const = 0;
  /// Number of MsgText records.
  virtual uint64_t textRecords() = 0;
  /// True when the MsgText record at `position` still exists.
  virtual bool positionExists(uint32_t position) = 0;
  /// Number of MsgText records after `position` in physical order.
  virtual uint64_t recordsAfter(uint32_t position) = 0;
  /// The position of the MsgText record of `message` (false when none).
  virtual bool findText(uint32_t message, uint32_t* position) = 0;

  /// Starts a walk at the first MsgText record (position 0) or after
  /// `position`; err::kRecordNotFound when that record no longer exists.
  virtual int startAfter(uint32_t position) = 0;
  /// The next message of the walk; err::kNotAvailable at the end.
  virtual int next(SourceMessage* msg) = 0;

  /// Up to `max` message numbers from the newest backwards, continuing from
  /// *pos (0: from the newest); *done is set when the oldest was read.
  virtual int newestFirst(int64_t* pos, std::size_t max, std::vector<uint32_t>* out, bool* done) = 0;
  /// Reads one message by its number; err::kRecordNotFound when missing.
  virtual int read(uint32_t message, SourceMessage* msg) = 0;
  /// Reads what a result line shows (heading, date, sender) without the
  /// text where the source can: a result list never needs the texts.
  virtual int readSummary(uint32_t message, SourceMessage* msg) { return read(message, msg); }
};

}  // namespace vn::wordindex
