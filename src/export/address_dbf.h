#pragma once
// The dBase III table of the address export ("Address.Dbf").
//
// A dBase III file is a 32-byte header (version 0x03, the date of the last
// update as year - 1900, month, day, the number of records as a 32-bit
// little-endian number, the header's and a record's length in bytes as
// 16-bit numbers), one 32-byte descriptor per field (name in 11 bytes padded
// with zeros, type letter, four reserved bytes, length, decimals, 14
// reserved bytes), the byte 0x0D, then the records one after the other and
// the end-of-file byte 0x1A. Each record starts with a blank (0x2A marks a
// deleted record); character fields are blank-padded on the right, numeric
// fields right-aligned digits.
//
// The address table has four fields, 118 bytes of data per record:
//   PERSONID   N  8   the person identifier
//   FIRSTNAME  C 25   first name, blank when it is "Name"
//   LASTNAME   C 25   last name, blank when it is "Unknown"
//   ADDRESS    C 60   the address, CompuServe identifiers in Internet form
// An identifier of more than eight digits does not fit its field and is
// written as eight "*", the way dBase itself shows an overflow.
// Text stays Windows-1252.

#include <cstdint>
#include <string>
#include <string_view>

#include "export/address_format.h"

namespace vn::exporting {

/// Bytes of the header with its descriptors and terminator, and of one
/// record with its deletion flag.
constexpr std::size_t kAddressDbfHeaderSize = 32 + 4 * 32 + 1;
constexpr std::size_t kAddressDbfRecordSize = 1 + 8 + 25 + 25 + 60;

/// The header for `records` records, dated `date` (a date serial).
std::string addressDbfHeader(uint32_t records, int32_t date);
/// One record.
std::string addressDbfRecord(const AddressPerson& p);
/// Checks that `header` (the first kAddressDbfHeaderSize bytes of a file)
/// is an address table of this layout and reads its record count. False
/// with the reason in `why` otherwise.
bool readAddressDbfHeader(std::string_view header, uint32_t* records, std::string* why);

}  // namespace vn::exporting
