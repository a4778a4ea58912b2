#pragma once
// The info line and reference line that VirtualAccess writes before the
// header of each captured forum message, e.g.
//   DELPHI/12_Tools & Tips  #123456, from Jane Doe, 1234 chars, 05 Mar 1998
//   Comment to 123400.

#include <cstdint>
#include <string>
#include <string_view>

namespace vn::readers::mbox {

struct VaInfo {
  std::string forum;           // text before the first "/", upper case
  uint32_t sectionNumber = 0;  // digits before the "_" of the section text
  std::string sectionName;     // text after the "_" (the whole section text without one)
  uint32_t msgNumber = 0;      // number after the "#", 0 when not numeric
  int32_t date = 0;            // date after "chars, ", 0 when none
  uint32_t refNumber = 0;      // parent from "Comment to ", 0 when none or implausible
};

/// Reads the info line and the (possibly empty) reference line. A parent
/// number stays only when it is not 0, not greater than the message number
/// and not more than 30,000 below it.
VaInfo ParseVaInfo(std::string_view info, std::string_view reference);

}  // namespace vn::readers::mbox
