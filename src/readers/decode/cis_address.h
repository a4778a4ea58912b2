#pragma once
// CompuServe person fields: a name followed by a CompuServe number
// ("Jane Doe 12345,678", "Jane Doe [12345,678]", "Jane Doe 12345.678"), or a
// name with an Internet address behind "INTERNET:", or the gateway forms with
// "CSINET". Name and number are separated by a blank or by byte B3 (a
// vertical line in the DOS character set). Numbers are always stored in the
// comma form without blanks.

#include <string>
#include <string_view>

namespace vn::readers {

/// An address and name pair as a person field gives it.
struct AddressName {
  std::string address;
  std::string name;
};

/// Kind of field for FindCISAdress.
enum class CisKind { Forum = 1, Mail = 2 };

/// Splits a CompuServe person field. A value that matches no pattern still
/// yields a pair: in mail the whole value as address, in a forum the whole
/// value as name.
AddressName FindCISAdress(CisKind kind, std::string_view value);

/// The mail splitter: "INTERNET:" forms first, else FindCISAdress in mail
/// kind; a blank name makes it look for a name inside the address once more.
AddressName SplitCisMailField(std::string_view value);

/// Last name and first names of a full name.
struct PersonName {
  std::string last;
  std::string first;
};

/// Splits a full name at its last blank; a generation suffix ("I" to "V",
/// and the look-alikes written with a lower-case L) stays with the surname.
PersonName ParseName(std::string_view fullName);

}  // namespace vn::readers
