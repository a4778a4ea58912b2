#pragma once
// Base64 with the standard alphabet ("A"-"Z", "a"-"z", "0"-"9", "+", "/"),
// decoded one character at a time. Characters outside the alphabet (line
// breaks, the "=" padding, stray bytes) yield nothing, so text that lacks
// its padding is accepted.

namespace vn::readers {

class Base64Decoder {
 public:
  /// Feeds one character; true when it completes a byte, stored in *byte.
  bool feed(char c, char* byte) {
    const int v = digit(c);
    if (v < 0) return false;
    bits_ = (bits_ << 6) | static_cast<unsigned>(v);
    count_ += 6;
    if (count_ < 8) return false;
    count_ -= 8;
    *byte = static_cast<char>((bits_ >> count_) & 0xFF);
    return true;
  }

 private:
  static int digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  }
  unsigned bits_ = 0;
  int count_ = 0;
};

}  // namespace vn::readers
