#pragma once
// The address-book formats the address export writes, and how one person
// becomes one entry in each.
//
// A person has a first and a last name and one address: an Internet address
// (it holds "@") or a CompuServe numeric identifier ("12345,678"). The old
// address books want them in different shapes:
//
//   TAPCIS (1)          name " " address "|"            Internet address as "INTERNET:" + address,
//                                                       identifier unchanged; bytes 128..255 to DOS
//   OzWin II (4)        binary: length byte, name, length byte, address, "\r\n"; addresses as TAPCIS
//   Eudora (2)          "alias " entry                  identifier as "12345.678@compuserve.com"
//   Generic Mail,       entry                           as Eudora
//   Unix News (3)
//   dBase III (5)       one record (address_dbf.h)      as Eudora
//
// The entry is `"First Last" address` when both names are set and are not
// the pair "Name" / "Unknown" (the name importers give a person they know
// nothing about), `Last address` when only the last name is set, and the
// address alone otherwise. Text lines end with "\r\n".
//
// Two formats of today sit beside them: vCard 3.0 (one card per person,
// UTF-8) and a CSV list (UTF-8, RFC 4180 quoting) with the columns most
// address books read: "First Name", "Last Name", "Display Name",
// "E-mail Address".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vn::exporting {

/// Format numbers of the address export (Generic Mail and Unix News share
/// 3); vCard and CSV are numbered after them.
enum class AddressFormat : uint8_t { Tapcis = 1, Eudora = 2, Generic = 3, OzWin = 4, DBase = 5, VCard = 6, Csv = 7 };

struct AddressFormatInfo {
  AddressFormat format;
  std::string_view name;         // shown in the window: "OzWin II"
  std::string_view token;        // the command line's name: "ozwin"
  std::string_view defaultFile;  // "Address.Ab"
};

/// The formats a database kind (1 Forum, 2 Mail, 3 Newsgroup) offers, in
/// the order of the window's list; vCard and CSV close every list.
const std::vector<AddressFormatInfo>& addressFormatsFor(uint8_t databaseKind);
/// The format a kind offers under `nameOrToken` (the shown name or the
/// command line's token, letter case ignored).
std::optional<AddressFormatInfo> findAddressFormat(uint8_t databaseKind, std::string_view nameOrToken);

/// A person as the address export reads it (fields clipped, Windows-1252).
struct AddressPerson {
  uint32_t id = 0;
  std::string firstName;
  std::string lastName;
  std::string address;
};

/// The internet mail domain of CompuServe identifiers.
inline constexpr std::string_view kCompuServeDomain = "compuserve.com";

/// Whether the first / last name counts: not empty, and not the "Name" /
/// "Unknown" pair.
bool hasFirstName(const AddressPerson& p);
bool hasLastName(const AddressPerson& p);
/// "First Last"; the one set when only one is; "Unknown" when neither.
std::string addressName(const AddressPerson& p);

/// True for an address with "@".
bool isInternetAddress(std::string_view address);
/// True for a CompuServe numeric identifier: digits, one comma, digits.
bool isCompuServeId(std::string_view address);
/// TAPCIS and OzWin form: "INTERNET:" + an Internet address, others unchanged.
std::string tapcisAddress(std::string_view address);
/// Eudora form: a CompuServe identifier with "." for the comma and
/// "@compuserve.com" appended; others unchanged.
std::string internetAddress(std::string_view address);
/// The entry of Eudora, Generic Mail and Unix News (see above).
std::string addressEntry(const AddressPerson& p);

/// The bytes one person adds to a file of a text or binary format
/// (TAPCIS, Eudora, Generic, OzWin, vCard, CSV); dBase III records are
/// written by address_dbf.h.
std::string addressRecord(AddressFormat f, const AddressPerson& p);
/// What a new file of the format starts with (the CSV header line), else
/// empty.
std::string addressFileStart(AddressFormat f);

/// The DOS code-page (437) byte of Windows-1252 byte `c`; bytes below 128
/// unchanged, characters the code page lacks as their plain letter or "?".
char dosCharOf(char c);
/// Windows-1252 text as UTF-8.
std::string utf8OfWindows1252(std::string_view s);

}  // namespace vn::exporting
