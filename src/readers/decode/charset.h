#pragma once
// The archive keeps every text as Windows-1252 bytes. Mail written in UTF-8
// (most mail and news of the last twenty years) is turned into Windows-1252
// on the way in: every character Windows-1252 holds keeps its meaning, any
// other becomes "?". Bytes that are not valid UTF-8 are kept as they are
// (such text was written in a single-byte character set after all).
//
// Text in any other character set a MIME header names (koi8-r, gb2312,
// iso-2022-jp, windows-1256, ...) goes through the C library's iconv to
// UTF-8 and then the same way; bytes the converter rejects become "?" too,
// so no raw escape text reaches the archive. Latin-1, Windows-1252 and
// US-ASCII text, and text in a character set iconv does not know, is kept as
// its bytes.

#include <string>
#include <string_view>

namespace vn::readers {

/// Unicode of the Windows-1252 bytes 0x80..0x9F; 0 where the code is unused.
extern const char16_t kWindows1252High[32];

/// The Windows-1252 byte of Unicode character `u`, or 0 when it has none.
char Windows1252Of(char32_t u);

/// Converts UTF-8 text to Windows-1252 (see above).
std::string Utf8ToWindows1252(std::string_view utf8);

/// Character sets named by a MIME charset parameter or an encoded word that
/// the readers convert: UTF-8, ISO-8859-2; all others are kept as bytes.
enum class TextCharset { Other, Utf8, Latin2 };

/// The character set named at the start of `name` (letter case ignored).
TextCharset CharsetOfName(std::string_view name);

/// Converts `text` written in the MIME character set `charsetName` (letter
/// case ignored, surrounding quotes and blanks allowed) to Windows-1252 as
/// described above. An empty name means the text's own bytes are kept.
std::string ToWindows1252(std::string_view text, std::string_view charsetName);

}  // namespace vn::readers
