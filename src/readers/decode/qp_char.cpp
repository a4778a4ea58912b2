#include "readers/decode/qp_char.h"

namespace vn::readers {

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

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
