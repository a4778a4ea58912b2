#pragma once
// Record strings and texts hold Windows-1252 bytes, as the decoders produce
// them. Windows show them decoded: Latin-1 except for the 32 codes 0x80 to
// 0x9F, which Windows-1252 uses for curly quotes, dashes, the euro sign and a
// few letters. Text typed into a window goes back the same way; characters
// that Windows-1252 cannot hold become "?".

#include <QString>
#include <string>
#include <string_view>

namespace vn::app {

QString fromRecordText(std::string_view s);
std::string toRecordText(const QString& s);

}  // namespace vn::app
