/*
 * Formats the date and time parts the export layouts share, wraps text lines at a column, and
 * converts Windows-1252 bytes to the DOS code page or to UTF-8. appendText splits a text with
 * splitLines and passes each line to appendWrapped, which applies the TextOptions and the caller's
 * line end. The date parts take date serials and give placeholders for 0 and below.
 */
#include "export/export_text.h"

#include <array>
#include <cstdio>

#include "base/date_serial.h"
#include "readers/decode/charset.h"

namespace vn::exporting {
namespace {

constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Windows-1252 bytes 128..255 in the DOS code page 437: the same character
// where the DOS page has it, else the nearest plain letter or sign (a bullet
// becomes the DOS middle dot, typographic quotes plain quotes, the euro "E").
constexpr std::array<unsigned char, 128> kAnsiToDos = {
    0x45, 0x3F, 0x2C, 0x9F, 0x22, 0x2E, 0x2B, 0x2B, 0x5E, 0x25, 0x53, 0x3C, 0x4F, 0x3F, 0x5A, 0x3F,  // 80-8F
    0x3F, 0x27, 0x27, 0x22, 0x22, 0xF9, 0x2D, 0x2D, 0x7E, 0x54, 0x73, 0x3E, 0x6F, 0x3F, 0x7A, 0x59,  // 90-9F
    0xFF, 0xAD, 0x9B, 0x9C, 0x2A, 0x9D, 0x7C, 0x15, 0x22, 0x63, 0xA6, 0xAE, 0xAA, 0x2D, 0x72, 0x2D,  // A0-AF
    0xF8, 0xF1, 0xFD, 0x33, 0x27, 0xE6, 0x14, 0xFA, 0x2C, 0x31, 0xA7, 0xAF, 0xAC, 0xAB, 0x33, 0xA8,  // B0-BF
    0x41, 0x41, 0x41, 0x41, 0x8E, 0x8F, 0x92, 0x80, 0x45, 0x90, 0x45, 0x45, 0x49, 0x49, 0x49, 0x49,  // C0-CF
    0x44, 0xA5, 0x4F, 0x4F, 0x4F, 0x4F, 0x99, 0x78, 0x4F, 0x55, 0x55, 0x55, 0x9A, 0x59, 0x54, 0xE1,  // D0-DF
    0x85, 0xA0, 0x83, 0x61, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,  // E0-EF
    0x64, 0xA4, 0x95, 0xA2, 0x93, 0x6F, 0x94, 0xF6, 0x6F, 0x97, 0xA3, 0x96, 0x81, 0x79, 0x74, 0x98,  // F0-FF
};

std::string twoDigits(int n) {
  char b[8];
  // Keeps the last two digits, so year 1999 gives "99" and 5 gives "05".
  std::snprintf(b, sizeof b, "%02d", n % 100);
  return b;
}

}  // namespace

// Serials of 0 or below stand for no date and are never looked up.
std::string weekdayName(int32_t date) { return date > 0 ? kWeekdays[weekday(date)] : "???"; }

std::string dayText(int32_t date) { return twoDigits(date > 0 ? civilDate(date).day : 0); }

std::string monthName(int32_t date) { return date > 0 ? kMonths[civilDate(date).month - 1] : "???"; }

std::string yearText(int32_t date, bool shortYear) {
  const int y = date > 0 ? civilDate(date).year : 0;
  if (shortYear) return twoDigits(y);
  char b[12];
  std::snprintf(b, sizeof b, "%04d", y);
  return b;
}

std::string shortDate(int32_t date) { return dayText(date) + "-" + monthName(date) + "-" + yearText(date, true); }

std::string longDate(int32_t date) { return dayText(date) + "-" + monthName(date) + "-" + yearText(date); }

std::string timeText(int32_t time, bool zeroFilled) {
  const ClockTime t = clockTime(time);
  char b[16];
  std::snprintf(b, sizeof b, zeroFilled ? "%02d:%02d:%02d" : "%d:%02d:%02d", t.hours, t.minutes, t.seconds);
  return b;
}

int effectiveWrapColumn(int column) { return column > 0 ? column : 78; }

void appendWrapped(std::string_view line, const TextOptions& o, std::string_view eol, std::string* out) {
  const std::size_t col = static_cast<std::size_t>(effectiveWrapColumn(o.wrapColumn));
  // Converts only the bytes just appended, leaving the eol and the earlier content of out
  // untouched.
  const auto put = [&](std::string_view s) {
    const std::size_t from = out->size();
    out->append(s);
    if (o.ansiToAscii)
      for (std::size_t i = from; i < out->size(); ++i) (*out)[i] = ansiToAscii((*out)[i]);
    out->append(eol);
  };
  if (o.hardCRs) return put(line);
  while (line.size() > col) {
    // The last blank at or before the column (columns count from 1, so at
    // an index below col); a blank in the first place would leave an
    // empty line and is not a break.
    const std::size_t blank = line.substr(0, col).find_last_of(' ');
    if (blank != std::string_view::npos && blank > 0) {
      put(line.substr(0, blank));
      line.remove_prefix(blank + 1);
    } else {
      put(line.substr(0, col));
      line.remove_prefix(col);
    }
  }
  put(line);
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    // A "\r\n" pair is one line end, so "a\r\nb\n\nc" gives "a", "b", "" and "c".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Only a last line without a line end is added here, so a final line end adds no empty line and
  // an empty text gives no lines.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

void appendText(std::string_view text, const TextOptions& o, std::string_view eol, std::string* out) {
  for (std::string_view line : splitLines(text)) appendWrapped(line, o, eol, out);
}

char ansiToAscii(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Bytes from 128 up are looked up by their offset from 128.
  return u < 128 ? c : static_cast<char>(kAnsiToDos[u - 128]);
}

void ansiToAscii(std::string* s) {
  for (char& c : *s) c = ansiToAscii(c);
}

std::string windows1252ToUtf8(std::string_view s) {
  std::string out;
  // Room for one byte in eight to take a second byte; the string grows if more do.
  out.reserve(s.size() + s.size() / 8);
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    char32_t cp = u;
    // Only 0x80..0x9F go through the table, and a zero entry becomes '?'; every other byte is its
    // own code point, so 0xE9 becomes C3 A9.
    if (u >= 0x80 && u < 0xA0) cp = readers::kWindows1252High[u - 0x80] ? readers::kWindows1252High[u - 0x80] : u'?';
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace vn::exporting
