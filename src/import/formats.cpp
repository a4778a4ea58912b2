#include "import/formats.h"

#include <algorithm>
#include <array>

#include "import/text_util.h"

namespace vn::import {

namespace {

using K = MessageKinds;

constexpr std::array<Format, kFormatCount> kFormats{{
    {1, "AUTOSIG", "*.ATO", K::OnlineService, true},
    {2, "CISCOMM", "*.DBF", K::OnlineService, false},
    {3, "CompuServe 3 and 4", "FCABINET.DAT", K::OnlineService, false},
    {4, "CSNav", "*.THD;*.MSG;*.PLX", K::OnlineService, false},
    {5, "DOSCIM", "*.THD;*.MSG;*.PLX", K::OnlineService, false},
    {6, "Eudora", "*.MBX", K::Mail, false},
    {7, "GoldenCompass", "*.MSG", K::OnlineService, true},
    {8, "IE Mail", "*.MBX", K::Mail, false},
    {9, "IE News", "*.NCH", K::Newsgroup, false},
    {10, "NavCIS 1.6x", "RECV.DBF", K::OnlineService, false},
    {11, "NavCIS 1.7x-", "HRECV.DBF", K::OnlineService, false},
    {12, "OzCIS", "*.MSG;*.PRG;*.OBS", K::OnlineService, false},
    {13, "OzWin I", "*.MSG;*.PRG;*.OBS", K::OnlineService, false},
    {14, "OzWin II", "*.MSG;*.PRG;*.OBS", K::OnlineService, false},
    {15, "TAPCIS 5.x", "*.MSG;*.OLD", K::OnlineService, true},
    {16, "VirtualAccess", "*.", K::OnlineService, false},
    {17, "WinCIM", "*.THD;*.MSG;*.PLX", K::OnlineService, false},
    {18, "Agent News", "*.*", K::Newsgroup, false},
    {19, "TAPCIS 6.x", "*.MSG;*.OLD", K::OnlineService, true},
    {20, "Pegasus", "*.PMM", K::Mail, false},
    {21, "Netscape News", "*.SNM", K::Newsgroup, false},
    {22, "Netscape Mail", "*.*", K::Mail, false},
    {23, "Outlook Express 4 Mail", "*.MBX", K::Mail, false},
    {24, "Outlook Express 4 News", "*.NCH", K::Newsgroup, false},
    {25, "NavCIS Save format", "*.SAV", K::OnlineService, false},
    {26, "Generic Mail Type 1", "*.*", K::Mail, false},
    {27, "Becky Mail", "*.MBX", K::Mail, false},
    {28, "Unix News", "*.*", K::Newsgroup, false},
    {29, "Gravity", "*.*", K::Newsgroup, false},
    {30, "Agent Mail", "*.*", K::Mail, false},
    {31, "OUI", "MESSAGE.DBF", K::OnlineService, false},
    {32, "Outlook Express 5 Mail", "*.DBX", K::Mail, false},
    {33, "Outlook Mail", "", K::Mail, false},
    {34, "Outlook Express 5 News", "*.DBX", K::Newsgroup, false},
    {35, "Generic Mail Type 2", "*.*", K::Mail, false},
    {36, "AOL", "*.*", K::OnlineService, false},
    {37, "Winvn", "*.*", K::Newsgroup, false},
    {38, "CompuServe 2000", "*.*", K::OnlineService, false},
    {39, "Poco Mail", "*.MBX", K::Mail, false},
    {40, "TheBat", "*.TBB", K::Mail, false},
}};

static_assert(std::all_of(kFormats.begin(), kFormats.end(),
                          [](const Format& f) { return f.name.size() <= 22; }));

}  // namespace

std::span<const Format> formats() {
  return kFormats;
}

const Format* findFormat(uint8_t code) {
  if (code == 0) code = kDefaultFormat;
  if (code > kFormatCount) return nullptr;
  return &kFormats[code - 1];
}

const Format* findFormatByName(std::string_view name) {
  for (const Format& f : kFormats)
    if (equalsIgnoreCase(f.name, name)) return &f;
  return nullptr;
}

std::string_view formatName(uint8_t code) {
  if (const Format* f = findFormat(code)) return f->name;
  return "Reserv";
}

}  // namespace vn::import
