#include "app/record_text.h"

namespace vn::app {

namespace {

// Unicode of the bytes 0x80..0x9F; 0 where Windows-1252 leaves the code
// unassigned (shown as the replacement character).
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

QString fromRecordText(std::string_view s) {
  QString out(static_cast<qsizetype>(s.size()), Qt::Uninitialized);
  QChar* d = out.data();
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 && b < 0xA0) {
      const char16_t u = kHigh[b - 0x80];
      *d++ = QChar(u ? u : char16_t{0xFFFD});
    } else {
      *d++ = QChar(static_cast<char16_t>(b));
    }
  }
  return out;
}

std::string toRecordText(const QString& s) {
  std::string out;
  out.reserve(static_cast<std::size_t>(s.size()));
  for (QChar qc : s) {
    const char16_t u = qc.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      out.push_back(static_cast<char>(u));
      continue;
    }
    char b = '?';
    for (int i = 0; i < 32; ++i)
      if (kHigh[i] == u && u != 0) b = static_cast<char>(0x80 + i);
    out.push_back(b);
  }
  return out;
}

}  // namespace vn::app
