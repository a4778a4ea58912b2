#pragma once
// One message as the export writers see it: every field a header layout,
// a list export or a dBase record can name, already looked up (persons,
// thread heading, section, message identifiers) and clipped of trailing
// blanks. Texts are Windows-1252 bytes, as the archive keeps them.
//
// The export run fills one of these per message from its source and hands
// it to the writer; the writers never read the archive themselves, so they
// can be tested on plain values.

#include <cstdint>
#include <string>
#include <vector>

#include "base/database_kind.h"

namespace vn::exporting {


/// A sender or receiver.
struct ExportPerson {
  std::string name;     // the person's name ("Name Unknown" when the source had none)
  std::string address;  // the address as imported

  /// What the header layouts show: the name, or the address when the name
  /// is unknown or empty.
  std::string shown() const;
};

struct ExportMessage {
  DatabaseKind kind = DatabaseKind::Forum;
  uint32_t number = 0;     // MSG:MsgNumber, or MAI:MailId for mail
  uint32_t refNumber = 0;  // message this one answers (forum, newsgroup), 0 when none
  std::string subject;     // thread heading (forum, newsgroup) or mail subject
  ExportPerson from;
  ExportPerson to;
  std::vector<ExportPerson> copies;  // mail: the further receivers (carbon copies)
  int32_t date = 0;        // date serial, 0 when none
  int32_t time = 0;        // time serial (mail only), 0 when none
  std::string database;    // the database's description ("Forum" of the layouts)
  uint32_t sectionNumber = 0;
  std::string section;     // the section's description
  std::string messageId;   // the message's identifier string (newsgroup, mail), empty when none
  std::string references;  // the identifier string of the message it answers
  bool outbox = false;     // mail sent by the database's owner
  std::string text;        // the message text, lines ended by "\r\n" (or "\n")
};

}  // namespace vn::exporting
