// Fuzz target: the header walk with its dates and addresses, and the mail
// header scan. The first byte picks news mode and the format.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_fakes.h"
#include "readers/decode/header_address.h"
#include "readers/decode/header_date.h"
#include "readers/decode/internet_header.h"
#include "readers/decode/mail_header_scan.h"

using namespace vn::readers;
using namespace vn::readers::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static constexpr std::string_view kFormats[] = {"Generic Mail Type 2", "Agent News", "Pegasus",
                                                  "Outlook Express 5 Mail"};
  const uint8_t mode = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string_view format = kFormats[mode % 4];

  static MessageLines lines;
  const OwnerIdentity owner = Owner();
  Targets targets;
  Counter counter;
  TempIds tempIds;

  lines.clear();
  lines.addText(text);
  HeaderServices services{format, owner, targets, counter, tempIds};
  const HeaderResult r = ParseInternetHeader(lines, 0, (mode & 4) != 0, services);
  Check(r.firstBodyLine <= lines.size());

  lines.clear();
  lines.addText(text);
  const MailHeaderResult m = ScanMailHeader(lines, 0, format, owner);
  Check(m.firstBodyLine <= lines.size());

  // The single-value parsers on the raw text.
  const std::string_view value = text.substr(0, 200);
  ParseHeaderDate(value);
  ParseMailDate(value, "Pegasus");
  SplitNewsAddress(value);
  HeaderFields f;
  SplitMailAddress(value, vn::readers::Side::Sender, MessageKind::Mail, owner, f);
  SplitMailAddress(value, vn::readers::Side::Receiver, MessageKind::Mail, owner, f);
  StripReplyPrefix(value);
  PickNewsgroup(value, targets);
  IsHeaderKeywordLine(value);
  return 0;
}
