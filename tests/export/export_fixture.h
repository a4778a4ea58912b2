#pragma once
// Sample messages of each database kind for the export tests.

#include "base/date_serial.h"
#include "export/export_message.h"

namespace vn::exporting::testing {

/// A forum reply: message 4711 answering 4700 in section 3 "Hardware".
inline ExportMessage forumReply() {
  ExportMessage m;
  m.kind = DatabaseKind::Forum;
  m.number = 4711;
  m.refNumber = 4700;
  m.subject = "Modem settings";
  m.from = {"Jane Doe", "76543,210"};
  m.to = {"John Smith", "71234,567"};
  m.date = dateSerial(5, 1, 1999);
  m.database = "IBM Hardware Forum";
  m.sectionNumber = 3;
  m.section = "Hardware";
  m.text = "First line.\r\nSecond line.\r\n";
  return m;
}

/// A mail received at 08:05:09 on Tuesday 5 January 1999.
inline ExportMessage inboxMail() {
  ExportMessage m;
  m.kind = DatabaseKind::Mail;
  m.number = 250123;
  m.subject = "Lunch";
  m.from = {"Jane Doe", "jane@example.org"};
  m.to = {"John Smith", "john@example.org"};
  m.date = dateSerial(5, 1, 1999);
  m.time = timeSerial(8, 5, 9);
  m.database = "Private mail";
  m.text = "See you at noon.\r\n";
  return m;
}

/// A newsgroup article answering another.
inline ExportMessage newsArticle() {
  ExportMessage m;
  m.kind = DatabaseKind::Newsgroup;
  m.number = 260001;
  m.refNumber = 260000;
  m.subject = "Re: Compiler flags";
  m.from = {"Jane Doe", "jane@example.org"};
  m.date = dateSerial(13, 12, 2026);
  m.database = "comp.lang.c++";
  m.messageId = "<b@example.org>";
  m.references = "<a@example.org>";
  m.text = "Use -O2.\r\n";
  return m;
}

}  // namespace vn::exporting::testing
