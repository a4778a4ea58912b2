#include "readers/decode/qp_char.h"

namespace vn::readers {

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
int AnyHexValue(char c) {
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return HexValue(c);
}
}  // namespace

int QpHexByte(std::string_view two) {
  if (two.size() < 2) return -1;
  const int hi = AnyHexValue(two[0]), lo = AnyHexValue(two[1]);
  return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

bool DecodeQuotedPrintableLine(std::string_view line, std::string& out) {
  const std::size_t end = line.find_last_not_of(" \t");
  const bool soft = end != std::string_view::npos && line[end] == '=';
  if (soft) line = line.substr(0, end);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const int v = line[i] == '=' ? QpHexByte(line.substr(i + 1)) : -1;
    if (v >= 0) {
      out.push_back(static_cast<char>(v));
      i += 2;
    } else {
      out.push_back(line[i]);
    }
  }
  return soft;
}

char DecodeQpChar(std::string_view three) {
  if (three.size() < 3 || three[0] != '=') return 0;
  const char a = three[1], b = three[2];
  if (a == '2' && (b == '0')) return ' ';
  if (a == '0' && b == '9') return ' ';
  if (a == '2' && b == 'C') return ',';
  if (a == '2' && b == 'E') return '.';
  if (a == '3' && b == 'A') return ':';
  if (a == '3' && b == 'D') return '=';
  if (a == '3' && b == 'F') return '?';
  const int hi = HexValue(a), lo = HexValue(b);
  if (hi < 8 || lo < 0) return 0;
  return static_cast<char>(hi * 16 + lo);
}

}  // namespace vn::readers
