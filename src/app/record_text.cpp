#include "app/record_text.h"

#include "readers/decode/charset.h"

namespace vn::app {

QString fromRecordText(std::string_view s) {
  QString out(static_cast<qsizetype>(s.size()), Qt::Uninitialized);
  QChar* d = out.data();
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 && b < 0xA0) {
      const char16_t u = readers::kWindows1252High[b - 0x80];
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
    const char b = readers::Windows1252Of(u);
    out.push_back(b ? b : '?');
  }
  return out;
}

}  // namespace vn::app
