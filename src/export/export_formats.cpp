/*
 * Describes the message export formats: their shown names, command-line tokens and numbers, which
 * formats each database kind offers, and their default output file names. One constant table holds
 * the facts about each format and is indexed by the enum value. The per-kind lists decide what
 * numbers and names resolve to, so one number can mean different formats in different kinds.
 */
#include "export/export_formats.h"

#include <array>

#include "base/text_util.h"

namespace vn::exporting {
namespace {

using F = ExportFormat;

// formatInfo indexes this array by the enum's value, so a row must sit at the index of its own
// format.
constexpr std::array<FormatInfo, 10> kFormats = {{
    {F::Tapcis, "TAPCIS", "tapcis", 1},
    {F::Eudora, "Eudora", "eudora", 2},
    {F::GenericMail1, "Generic Mail Type 1", "generic1", 3},
    {F::OzWin, "OzWin II", "ozwin", 4},
    {F::GenericMail2, "Generic Mail Type 2", "generic2", 5},
    {F::UnixNews, "Unix News", "unixnews", 5},
    {F::DBase, "dBase III", "dbase", 6},
    {F::Mbox, "mbox", "mbox", 7},
    {F::Eml, "EML files", "eml", 8},
    {F::Csv, "CSV list", "csv", 9},
}};

std::string_view trimmed(std::string_view s) { return readers::Trim(s); }

}  // namespace

const FormatInfo& formatInfo(ExportFormat f) { return kFormats[static_cast<std::size_t>(f)]; }

const std::vector<ExportFormat>& formatsFor(DatabaseKind kind) {
  static const std::vector<ExportFormat> forum = {F::OzWin, F::Tapcis, F::DBase, F::Mbox, F::Eml, F::Csv};
  static const std::vector<ExportFormat> mail = {F::Eudora,       F::OzWin,        F::Tapcis, F::GenericMail1,
                                                 F::GenericMail2, F::DBase,        F::Mbox,   F::Eml,
                                                 F::Csv};
  static const std::vector<ExportFormat> news = {F::UnixNews, F::DBase, F::Mbox, F::Eml, F::Csv};
  switch (kind) {
    case DatabaseKind::Mail:
      return mail;
    case DatabaseKind::Newsgroup:
      return news;
    case DatabaseKind::Forum:
    // A Forum and a database of no kind both get the forum list.
    case DatabaseKind::None:
      break;
  }
  return forum;
}

std::optional<ExportFormat> formatOfNumber(DatabaseKind kind, int number) {
  for (ExportFormat f : formatsFor(kind))
    if (formatInfo(f).number == number) return f;
  return std::nullopt;
}

std::optional<ExportFormat> formatOfName(DatabaseKind kind, std::string_view name) {
  // Blanks around the input are trimmed first. Case is then ignored for both the shown name and
  // the token.
  name = trimmed(name);
  for (ExportFormat f : formatsFor(kind)) {
    const FormatInfo& i = formatInfo(f);
    if (readers::EqualsNoCase(i.name, name) || readers::EqualsNoCase(i.token, name)) return f;
  }
  return std::nullopt;
}

int formatSettingOf(DatabaseKind kind) {
  switch (kind) {
    case DatabaseKind::Mail:
      return 61;
    case DatabaseKind::Newsgroup:
      return 63;
    case DatabaseKind::Forum:
    case DatabaseKind::None:
      break;
  }
  // Mail gives 61, Newsgroup 63, and Forum or no kind 62.
  return 62;
}

bool hasTwoMailboxes(ExportFormat f, DatabaseKind kind) {
  // Only mail exported in these formats gets both an in file and an out file, matching the two
  // names defaultFileNames returns for them.
  return kind == DatabaseKind::Mail &&
         (f == F::Eudora || f == F::OzWin || f == F::GenericMail1 || f == F::GenericMail2);
}

DefaultNames defaultFileNames(ExportFormat f, DatabaseKind kind, std::string_view description) {
  const bool mail = kind == DatabaseKind::Mail;
  switch (f) {
    case F::Tapcis:
      return {mail ? "SaveMail.Txt" : "SaveMsg.Txt", ""};
    case F::OzWin:
      if (mail) return {"CISMAIL.IN", "CISMAIL.OUT"};
      // A forum's OzWin file is named after the first eight characters of its trimmed description,
      // so "Travel Forum" gives "Travel F.SAV".
      return {std::string(trimmed(description).substr(0, 8)) + ".SAV", ""};
    case F::Eudora:
    case F::GenericMail1:
    case F::GenericMail2:
      return {"InBox.MBX", "OutBox.MBX"};
    case F::UnixNews:
      return {"SaveMsg.TXT", ""};
    case F::DBase:
      return {mail ? "Mail.DBF" : "SaveMsg.DBF", ""};
    case F::Mbox:
      return {"Messages.mbox", ""};
    case F::Eml:
      return {"Messages", ""};
    case F::Csv:
      return {"Messages.csv", ""};
  }
  return {};
}

}  // namespace vn::exporting
