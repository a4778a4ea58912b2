#pragma once
// Text pieces every export layout shares: the parts of a date and a time,
// the wrapping of text lines at a column, and the replacement of the
// Windows characters 128..255 by characters of the DOS code page.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vn::exporting {

/// "Sun" .. "Sat" for a date serial; "???" for no date.
std::string weekdayName(int32_t date);
/// The day as two digits ("05"); "00" for no date.
std::string dayText(int32_t date);
/// "Jan" .. "Dec"; "???" for no date.
std::string monthName(int32_t date);
/// The year as four digits ("1999"), or its last two ("99") when `shortYear`.
std::string yearText(int32_t date, bool shortYear = false);
/// day "-" month "-" two-digit year: "05-Jan-99".
std::string shortDate(int32_t date);
/// day "-" month "-" four-digit year: "05-Jan-1999".
std::string longDate(int32_t date);
/// hours ":" minutes ":" seconds of a time serial; `zeroFilled` pads the
/// hours to two digits ("08:05:00"), otherwise they are unpadded ("8:05:00").
std::string timeText(int32_t time, bool zeroFilled);

/// How text lines leave the archive.
struct TextOptions {
  bool hardCRs = false;        // write every line whole
  int wrapColumn = 78;         // break longer lines here (0 means 78)
  bool ansiToAscii = false;    // replace bytes 128..255 through ansiToAscii()
};

/// The column a wrap setting stands for (0 and below mean 78).
int effectiveWrapColumn(int column);

/// Appends `line` (without its line end) to `out` as one or more lines,
/// each ended by `eol`. Unless hard CRs are on, a line longer than the
/// column is broken at the last blank at or before the column (without
/// one, at the column); the blank at the break is dropped, so a line that
/// goes on with two blanks keeps one.
void appendWrapped(std::string_view line, const TextOptions& o, std::string_view eol, std::string* out);

/// Appends the lines of `text` (ended by "\r\n", "\n" or a lone "\r") to
/// `out`, each through appendWrapped. A final line end does not make an
/// extra empty line.
void appendText(std::string_view text, const TextOptions& o, std::string_view eol, std::string* out);

/// Splits a text into its lines (see appendText).
std::vector<std::string_view> splitLines(std::string_view text);

/// The DOS code-page byte for Windows byte `c` (bytes below 128 unchanged).
char ansiToAscii(char c);
/// Replaces every byte 128..255 of `s` in place.
void ansiToAscii(std::string* s);

/// Windows-1252 text as UTF-8 (for the list and Internet-mail exports).
std::string windows1252ToUtf8(std::string_view s);

}  // namespace vn::exporting
