#pragma once
// The output formats of the message export: their names, the numbers under
// which the chosen format is stored in the configuration, which database
// kinds offer them, whether a Mail export writes two mailboxes (in-box and
// out-box) and the default file names.
//
// Beside the formats of the old message programs there are three of today:
// "mbox" (one file, mboxrd quoting), "EML files" (a directory with one
// Internet message per file) and "CSV list" (one line per message).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/export_message.h"

namespace vn::exporting {

enum class ExportFormat : uint8_t {
  Tapcis,
  Eudora,
  GenericMail1,
  OzWin,
  GenericMail2,
  UnixNews,
  DBase,
  Mbox,
  Eml,
  Csv,
};

struct FormatInfo {
  ExportFormat format;
  std::string_view name;   // shown in the format list: "OzWin II", "Generic Mail Type 2", …
  std::string_view token;  // the command line's name: "ozwin", "generic2", …
  uint8_t number;          // stored format number (TAPCIS 1 … dBase III 6; ours 7, 8, 9)
};

const FormatInfo& formatInfo(ExportFormat f);

/// The formats a database kind offers, in the order of the format list.
const std::vector<ExportFormat>& formatsFor(DatabaseKind kind);

/// The format a stored number names for a kind (5 is Generic Mail Type 2 in
/// Mail and Unix News in Newsgroup databases); none when the kind does not
/// offer it.
std::optional<ExportFormat> formatOfNumber(DatabaseKind kind, int number);

/// The format named `name` (its shown name or its token, letter case
/// ignored) when the kind offers it.
std::optional<ExportFormat> formatOfName(DatabaseKind kind, std::string_view name);

/// The configuration value that keeps the last format of a kind: 62 Forum,
/// 61 Mail, 63 Newsgroup.
int formatSettingOf(DatabaseKind kind);

/// True when a Mail export in this format writes an in-box and an out-box
/// file (Eudora, OzWin II, Generic Mail Type 1 and 2).
bool hasTwoMailboxes(ExportFormat f, DatabaseKind kind);

/// Default file names (the second is the out-box, empty when the format
/// writes one file). `description` is the database's description.
struct DefaultNames {
  std::string first;
  std::string second;
};
DefaultNames defaultFileNames(ExportFormat f, DatabaseKind kind, std::string_view description);

}  // namespace vn::exporting
