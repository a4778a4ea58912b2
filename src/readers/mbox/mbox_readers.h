#pragma once
// The mbox-family readers by import format name.

#include <array>
#include <memory>
#include <string_view>

#include "readers/reader_step.h"

namespace vn::readers::mbox {

/// The formats these readers read.
inline constexpr std::array<std::string_view, 17> kMboxFormats{"VirtualAccess",
                                                               "Agent News",
                                                               "Unix News",
                                                               "Netscape News",
                                                               "IE News",
                                                               "Outlook Express 4 News",
                                                               "Netscape Mail",
                                                               "IE Mail",
                                                               "Outlook Express 4 Mail",
                                                               "Eudora",
                                                               "Winvn",
                                                               "Generic Mail Type 2",
                                                               "Poco Mail",
                                                               "Generic Mail Type 1",
                                                               "Becky Mail",
                                                               "Agent Mail",
                                                               "Gravity"};

/// A new reader for the format (its name without trailing blanks), or null
/// when the format is not one of kMboxFormats.
std::unique_ptr<ReaderStep> MakeMboxReader(std::string_view formatName);

}  // namespace vn::readers::mbox
