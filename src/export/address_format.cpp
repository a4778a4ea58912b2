/*
 * Turns one address-book person into the bytes of each address export format, and lists which
 * formats each database kind offers. The format entries are constant AddressFormatInfo values
 * grouped into per-kind lists, and lookups walk one list comparing names and tokens without regard
 * to case. The record builders share the name rules of hasFirstName and hasLastName and the two
 * address rewrites, tapcisAddress and internetAddress. The older formats keep Windows-1252 bytes
 * or map them to DOS 437 through kDos, while vCard and CSV convert each field to UTF-8 first.
 */
#include "export/address_format.h"

#include <cctype>

#include "readers/decode/charset.h"

namespace vn::exporting {

namespace {

// clang-format off
constexpr AddressFormatInfo kTapcis{AddressFormat::Tapcis, "TAPCIS", "tapcis", "Address.Txt"};
constexpr AddressFormatInfo kEudora{AddressFormat::Eudora, "Eudora", "eudora", "Address.Txt"};
constexpr AddressFormatInfo kGeneric{AddressFormat::Generic, "Generic Mail", "generic", "Address.Txt"};
// Unix News reuses the Generic format value, so its records are written exactly as Generic Mail's;
// only the shown name and the token differ.
constexpr AddressFormatInfo kUnixNews{AddressFormat::Generic, "Unix News", "unixnews", "Address.Txt"};
constexpr AddressFormatInfo kOzWin{AddressFormat::OzWin, "OzWin II", "ozwin", "Address.Ab"};
constexpr AddressFormatInfo kDBase{AddressFormat::DBase, "dBase III", "dbase", "Address.Dbf"};
constexpr AddressFormatInfo kVCard{AddressFormat::VCard, "vCard 3.0", "vcard", "Address.vcf"};
constexpr AddressFormatInfo kCsv{AddressFormat::Csv, "CSV", "csv", "Address.csv"};

// Windows-1252 bytes 128..255 in the DOS code page 437. Characters the code
// page lacks become their plain letter (Š -> S) or a look-alike (“ -> "),
// the five unused Windows codes "?".
constexpr unsigned char kDos[128] = {
    0x45, 0x3F, 0x2C, 0x9F, 0x22, 0x2E, 0x2B, 0x2B, 0x5E, 0x25, 0x53, 0x3C, 0x4F, 0x3F, 0x5A, 0x3F,  // 0x80
    0x3F, 0x27, 0x27, 0x22, 0x22, 0xF9, 0x2D, 0x2D, 0x7E, 0x54, 0x73, 0x3E, 0x6F, 0x3F, 0x7A, 0x59,  // 0x90
    0xFF, 0xAD, 0x9B, 0x9C, 0x2A, 0x9D, 0x7C, 0x15, 0x22, 0x63, 0xA6, 0xAE, 0xAA, 0x2D, 0x72, 0x2D,  // 0xA0
    0xF8, 0xF1, 0xFD, 0x33, 0x27, 0xE6, 0x14, 0xFA, 0x2C, 0x31, 0xA7, 0xAF, 0xAC, 0xAB, 0x33, 0xA8,  // 0xB0
    0x41, 0x41, 0x41, 0x41, 0x8E, 0x8F, 0x92, 0x80, 0x45, 0x90, 0x45, 0x45, 0x49, 0x49, 0x49, 0x49,  // 0xC0
    0x44, 0xA5, 0x4F, 0x4F, 0x4F, 0x4F, 0x99, 0x78, 0x4F, 0x55, 0x55, 0x55, 0x9A, 0x59, 0x54, 0xE1,  // 0xD0
    0x85, 0xA0, 0x83, 0x61, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,  // 0xE0
    0x64, 0xA4, 0x95, 0xA2, 0x93, 0x6F, 0x94, 0xF6, 0x6F, 0x97, 0xA3, 0x96, 0x81, 0x79, 0x74, 0x98,  // 0xF0
};
// clang-format on

bool equalsNoCase(std::string_view a, std::string_view b) {
  // Views of different lengths can never match, which also lets the loop index both views with one
  // counter.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string toDos(std::string s) {
  // Every byte goes through dosCharOf, so ASCII stays as it is, only bytes 128..255 are replaced,
  // and the length never changes.
  for (char& c : s) c = dosCharOf(c);
  return s;
}

// A vCard text value: backslash, comma, semicolon and line breaks escaped.
std::string vcardText(std::string_view s) {
  std::string out;
  // Escaping runs on the UTF-8 form. The escaped characters are ASCII, and UTF-8 multibyte
  // sequences never contain ASCII bytes, so no sequence is split.
  for (char c : utf8OfWindows1252(s)) {
    if (c == '\\' || c == ',' || c == ';') out += '\\';
    // Carriage returns are dropped and each line feed becomes a backslash and an "n", so "a\r\nb"
    // comes out as the four characters a, backslash, n, b.
    if (c == '\r') continue;
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out;
}

// A content line folded after 75 octets (never inside a UTF-8 sequence),
// ended by "\r\n".
std::string vcardLine(std::string_view line) {
  std::string out;
  std::size_t width = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    // Bytes of the form 10xxxxxx continue a UTF-8 sequence, and a fold before one would split a
    // character. The line therefore runs past 75 octets until the next lead byte.
    const bool continuation = (c & 0xC0) == 0x80;
    if (width >= 75 && !continuation) {
      out += "\r\n ";
      // The fold's leading space counts toward the new line's width. An 80-octet ASCII line
      // becomes 75 octets, then "\r\n ", then the last 5, so the second line holds 6 octets.
      width = 1;
    }
    out += line[i];
    ++width;
  }
  return out + "\r\n";
}

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string csvField(std::string_view s) {
  const std::string u = utf8OfWindows1252(s);
  // A field with none of these characters is written bare. Otherwise it is wrapped in quotes with
  // each quote doubled: Say "hi" becomes "Say ""hi""".
  if (u.find_first_of(",\"\r\n") == std::string::npos) return u;
  std::string out = "\"";
  for (char c : u) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

const std::vector<AddressFormatInfo>& addressFormatsFor(uint8_t kind) {
  static const std::vector<AddressFormatInfo> forum{kOzWin, kTapcis, kVCard, kCsv};
  static const std::vector<AddressFormatInfo> mail{kEudora, kOzWin, kTapcis, kGeneric, kDBase, kVCard, kCsv};
  static const std::vector<AddressFormatInfo> news{kUnixNews, kVCard, kCsv};
  // Kind 2 gives the Mail list and 3 the News list. Any other value, including 1 and 0, falls back
  // to the Forum list.
  return kind == 2 ? mail : kind == 3 ? news : forum;
}

std::optional<AddressFormatInfo> findAddressFormat(uint8_t kind, std::string_view nameOrToken) {
  for (const AddressFormatInfo& f : addressFormatsFor(kind))
    if (equalsNoCase(f.name, nameOrToken) || equalsNoCase(f.token, nameOrToken)) return f;
  return std::nullopt;
}

bool hasFirstName(const AddressPerson& p) {
  // The "Name"/"Unknown" pair disqualifies both names at once, so such a person is nameless in
  // every format.
  return !p.firstName.empty() && !(p.firstName == "Name" && p.lastName == "Unknown");
}

bool hasLastName(const AddressPerson& p) {
  return !p.lastName.empty() && !(p.firstName == "Name" && p.lastName == "Unknown");
}

std::string addressName(const AddressPerson& p) {
  const bool first = hasFirstName(p), last = hasLastName(p);
  if (first && last) return p.firstName + " " + p.lastName;
  if (first) return p.firstName;
  if (last) return p.lastName;
  // Reached for a nameless person, including the "Name"/"Unknown" pair, so TAPCIS and OzWin
  // records always carry some name.
  return "Unknown";
}

bool isInternetAddress(std::string_view address) {
  return address.find('@') != std::string_view::npos;
}

bool isCompuServeId(std::string_view a) {
  const std::size_t comma = a.find(',');
  // A missing comma, or one at either end, fails: ",678" and "12345," are rejected. The loop then
  // demands digits everywhere else, so a second comma also fails, as in "12,34,5".
  if (comma == std::string_view::npos || comma == 0 || comma + 1 == a.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (i != comma && !std::isdigit(static_cast<unsigned char>(a[i]))) return false;
  return true;
}

std::string tapcisAddress(std::string_view address) {
  return isInternetAddress(address) ? "INTERNET:" + std::string(address) : std::string(address);
}

std::string internetAddress(std::string_view address) {
  if (!isCompuServeId(address)) return std::string(address);
  std::string out(address);
  out[out.find(',')] = '.';
  return out + "@" + std::string(kCompuServeDomain);
}

std::string addressEntry(const AddressPerson& p) {
  const std::string address = internetAddress(p.address);
  if (hasFirstName(p) && hasLastName(p)) return "\"" + p.firstName + " " + p.lastName + "\" " + address;
  if (hasLastName(p) && p.firstName.empty()) return p.lastName + " " + address;
  return address;
}

std::string addressFileStart(AddressFormat f) {
  return f == AddressFormat::Csv ? "First Name,Last Name,Display Name,E-mail Address\r\n" : std::string();
}

std::string addressRecord(AddressFormat f, const AddressPerson& p) {
  switch (f) {
    case AddressFormat::Tapcis:
      // The "|" closes the entry before the line break. DOS conversion covers the name and the
      // address but not the line end.
      return toDos(addressName(p) + " " + tapcisAddress(p.address) + "|") + "\r\n";
    case AddressFormat::OzWin: {
      // Both fields are short (a name of two 25-character parts, an address
      // of 60 plus the prefix), so each length fits its byte; cut anyway.
      std::string name = addressName(p).substr(0, 255);
      std::string address = tapcisAddress(p.address).substr(0, 255);
      std::string out;
      // Each length is one byte written before its text. After the cut to 255 the cast cannot
      // wrap.
      out += static_cast<char>(name.size());
      out += name;
      out += static_cast<char>(address.size());
      out += address;
      return out + "\r\n";
    }
    case AddressFormat::Eudora:
      return "alias " + addressEntry(p) + "\r\n";
    case AddressFormat::Generic:
      return addressEntry(p) + "\r\n";
    case AddressFormat::VCard: {
      const std::string first = hasFirstName(p) ? p.firstName : std::string();
      const std::string last = hasLastName(p) ? p.lastName : std::string();
      const std::string address = internetAddress(p.address);
      // With no usable name, FN falls back to the address, so FN is never empty.
      const std::string shown = first.empty() && last.empty() ? address : addressName(p);
      std::string out = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
      // N puts the family name first, then the given name, then three empty parts.
      out += vcardLine("N:" + vcardText(last) + ";" + vcardText(first) + ";;;");
      out += vcardLine("FN:" + vcardText(shown));
      // Only addresses holding "@" get the INTERNET type. internetAddress has already rewritten
      // CompuServe identifiers, so they are typed as well.
      out += vcardLine((isInternetAddress(address) ? "EMAIL;TYPE=INTERNET:" : "EMAIL:") + vcardText(address));
      return out + "END:VCARD\r\n";
    }
    case AddressFormat::Csv: {
      const std::string first = hasFirstName(p) ? p.firstName : std::string();
      const std::string last = hasLastName(p) ? p.lastName : std::string();
      // Display Name stays empty when neither name counts, unlike vCard's FN, so the CSV never
      // carries "Unknown".
      const std::string shown = first.empty() && last.empty() ? std::string() : addressName(p);
      return csvField(first) + "," + csvField(last) + "," + csvField(shown) + "," +
             csvField(internetAddress(p.address)) + "\r\n";
    }
    case AddressFormat::DBase:
      // dBase III has no text record here, so the empty string below is returned.
      break;
  }
  return {};
}

char dosCharOf(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Bytes 0..127 pass unchanged, and higher bytes index kDos by their offset from 128.
  return u < 128 ? c : static_cast<char>(kDos[u - 128]);
}

std::string utf8OfWindows1252(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    char32_t u = c;
    // Only 0x80..0x9F differ from Latin-1, and a zero entry in the shared table becomes "?". Bytes
    // 0xA0..0xFF keep their own value as the code point.
    if (c >= 0x80 && c < 0xA0) u = readers::kWindows1252High[c - 0x80] ? readers::kWindows1252High[c - 0x80] : U'?';
    // Code points below 0x800 take two bytes and larger ones take three, so 0xE9 (é) becomes C3
    // A9.
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

}  // namespace vn::exporting
