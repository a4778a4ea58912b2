#pragma once
// The fields of one message that the header decoders fill; they go into the
// temporary import record (NHR) with the same widths.

#include <cstdint>

#include "base/fixed_string.h"

namespace vn::store {
struct NewHRRecord;
}  // namespace vn::store

namespace vn::readers {

/// Kind of message the header walk found.
enum class MessageKind : uint8_t {
  SubjectFirst = 1,  // the header begins with "Subject:"; an "FM:" line gives the sender
  Mail = 2,
  News = 3,  // news mode, or a Newsgroups: header
};

/// Mail type: who wrote the mail (NHR:MAILTYPE).
enum class MailType : uint8_t { Undecided = 0, Received = 1, Sent = 2 };

/// Which side of a message an address belongs to.
enum class Side : uint8_t { Receiver = 1, Sender = 2 };

struct HeaderFields {
  uint32_t msgNumber = 0;           // TempID number of the Message-ID (0 none)  -> NHR:MSGNUMBER
  uint32_t refNumber = 0;           // TempID number of the ID answered (0 none) -> NHR:REFNUMBER
  FixedString<100> forDescription;  // newsgroup                               -> NHR:FOR_DESCRIPTION
  FixedString<100> heading;         // subject                                 -> NHR:HEADING
  FixedString<60> sAddress, sName;  // sender                                  -> NHR:S_CISADRESS, S_NAME
  FixedString<60> rAddress, rName;  // receiver                                -> NHR:R_CISADRESS, R_NAME
  int32_t date = 0;                 // date serial, 0 none                     -> NHR:DATE
  int32_t time = 0;                 // time serial, 0 none                     -> NHR:TIME
  MailType mailType = MailType::Undecided;  //                                 -> NHR:MAILTYPE
};

/// Puts every field the header decoders filled into the temporary import
/// record: numbers, newsgroup, subject, sender, receiver, date, time and mail
/// type. The fields the reader owns (target, section, receiver type, import
/// date) are left as they are.
void CopyHeaderFields(const HeaderFields& fields, store::NewHRRecord& record);

}  // namespace vn::readers
