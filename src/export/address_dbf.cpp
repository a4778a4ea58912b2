#include "export/address_dbf.h"

#include <algorithm>
#include <cstring>

#include "base/date_serial.h"

namespace vn::exporting {

namespace {

struct Field {
  const char* name;
  char type;
  uint8_t length;
};
constexpr Field kFields[] = {{"PERSONID", 'N', 8}, {"FIRSTNAME", 'C', 25}, {"LASTNAME", 'C', 25}, {"ADDRESS", 'C', 60}};

void put16(std::string* s, std::size_t at, uint32_t v) {
  (*s)[at] = static_cast<char>(v & 0xFF);
  (*s)[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string* s, std::size_t at, uint32_t v) {
  put16(s, at, v & 0xFFFF);
  put16(s, at + 2, v >> 16);
}

uint32_t get32(std::string_view s, std::size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

// The descriptors and terminator of the layout (bytes 32 to the end of the
// header).
std::string descriptors() {
  std::string out;
  for (const Field& f : kFields) {
    std::string d(32, '\0');
    std::memcpy(d.data(), f.name, std::strlen(f.name));
    d[11] = f.type;
    d[16] = static_cast<char>(f.length);
    out += d;
  }
  return out + '\x0D';
}

std::string padded(std::string_view s, std::size_t width) {
  std::string out(s.substr(0, std::min(s.size(), width)));
  out.resize(width, ' ');
  return out;
}

}  // namespace

std::string addressDbfHeader(uint32_t records, int32_t date) {
  std::string h(32, '\0');
  h[0] = '\x03';
  const CivilDate d = civilDate(date);
  h[1] = static_cast<char>(std::clamp(d.year - 1900, 0, 255));
  h[2] = static_cast<char>(d.month);
  h[3] = static_cast<char>(d.day);
  put32(&h, 4, records);
  put16(&h, 8, kAddressDbfHeaderSize);
  put16(&h, 10, kAddressDbfRecordSize);
  return h + descriptors();
}

std::string addressDbfRecord(const AddressPerson& p) {
  std::string id = std::to_string(p.id);
  id = id.size() > 8 ? std::string(8, '*') : std::string(8 - id.size(), ' ') + id;
  std::string r = " " + id;
  r += padded(p.firstName == "Name" ? std::string_view() : std::string_view(p.firstName), 25);
  r += padded(p.lastName == "Unknown" ? std::string_view() : std::string_view(p.lastName), 25);
  r += padded(internetAddress(p.address), 60);
  return r;
}

bool readAddressDbfHeader(std::string_view header, uint32_t* records, std::string* why) {
  if (header.size() < kAddressDbfHeaderSize || header[0] != '\x03') {
    *why = "The file is not a dBase III table.";
    return false;
  }
  const std::string h(header.substr(0, kAddressDbfHeaderSize));
  if (h.compare(32, std::string::npos, descriptors()) != 0 ||
      static_cast<unsigned char>(h[8]) + 256 * static_cast<unsigned char>(h[9]) != kAddressDbfHeaderSize ||
      static_cast<unsigned char>(h[10]) + 256 * static_cast<unsigned char>(h[11]) != kAddressDbfRecordSize) {
    *why = "The table has other fields than an address table.";
    return false;
  }
  *records = get32(h, 4);
  return true;
}

}  // namespace vn::exporting
