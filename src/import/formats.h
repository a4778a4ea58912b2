#pragma once
// The table of import formats: 50 slots of a 22-character name and a
// three-digit code. Codes 1 to 40 are the client formats the import reads;
// slots 41 to 50 are reserved and never offered. The code selects the reader
// and the default file mask of a new import definition.

#include <cstdint>
#include <span>
#include <string_view>

namespace vn::import {

/// What kind of messages the files of a format carry.
enum class MessageKinds : uint8_t {
  OnlineService,  // CompuServe-style clients: forum messages and mail (the reader decides per file)
  Mail,
  Newsgroup,
};

/// One slot of the format table.
struct Format {
  uint8_t code;            // 1..40, stored in BAT:FILETYPE
  std::string_view name;   // at most 22 characters
  std::string_view masks;  // default mask list; empty: the format picks folders, not files
  MessageKinds kinds;
  bool namesNoForum;  // its files do not name the forum: a forum import needs a target database
};

constexpr uint8_t kFormatCount = 40;    // offered formats
constexpr uint8_t kFormatSlots = 50;    // slots of the table; 41..50 are reserved
constexpr uint8_t kDefaultFormat = 17;  // "WinCIM", used when no format has been chosen
constexpr uint8_t kOutlookMail = 33;    // folders of the installed client instead of files
constexpr uint8_t kVirtualAccess = 16;

/// The offered formats in code order (the format list of the wizard).
std::span<const Format> formats();

/// The format with this code; code 0 stands for the default format. Null for
/// reserved and unknown codes.
const Format* findFormat(uint8_t code);

/// The format whose name equals `name`, ignoring letter case; null when none.
const Format* findFormatByName(std::string_view name);

/// One line for the user: which programs write the files of the format and
/// what the files look like. Empty for reserved and unknown codes.
std::string_view formatDescription(uint8_t code);

/// The name shown for a code: code 0 gives "WinCIM", reserved codes "Reserv".
std::string_view formatName(uint8_t code);

}  // namespace vn::import
