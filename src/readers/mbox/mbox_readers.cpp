#include "readers/mbox/mbox_readers.h"

#include "base/text_util.h"
#include "readers/mbox/eudora_reader.h"
#include "readers/mbox/from_line_reader.h"
#include "readers/mbox/gravity_reader.h"
#include "readers/mbox/header_start_reader.h"
#include "readers/mbox/mail_reader.h"
#include "readers/mbox/news_spool_reader.h"
#include "readers/mbox/news_va_reader.h"

namespace vn::readers::mbox {

std::unique_ptr<ReaderStep> MakeMboxReader(std::string_view name) {
  name = TrimRight(name);
  if (name == "VirtualAccess" || name == "Agent News" || name == "Unix News")
    return std::make_unique<NewsVaReader>();
  if (name == "Netscape News" || name == "IE News" || name == "Outlook Express 4 News")
    return std::make_unique<NewsSpoolReader>();
  if (name == "Netscape Mail" || name == "IE Mail" || name == "Outlook Express 4 Mail")
    return std::make_unique<MailReader>();
  if (name == "Eudora") return std::make_unique<EudoraReader>();
  if (name == "Winvn" || name == "Generic Mail Type 2" || name == "Poco Mail")
    return std::make_unique<FromLineReader>();
  if (name == "Generic Mail Type 1" || name == "Becky Mail" || name == "Agent Mail")
    return std::make_unique<HeaderStartReader>();
  if (name == "Gravity") return std::make_unique<GravityReader>();
  return nullptr;
}

}  // namespace vn::readers::mbox
