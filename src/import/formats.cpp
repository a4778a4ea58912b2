#include "import/formats.h"

#include <algorithm>
#include <array>

#include "base/text_util.h"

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

// What the import wizard says of each format, by code (index code - 1).
constexpr std::array<std::string_view, kFormatCount> kDescriptions{{
    "Messages captured by the AUTOSIG program for CompuServe (DOS); files named *.ATO",
    "CompuServe messages kept by CISCOMM in dBASE tables; files named *.DBF",
    "The filing cabinet of CompuServe 3 and 4; the file FCABINET.DAT",
    "Threads and messages saved by CompuServe Navigator; files named *.THD, *.MSG or *.PLX",
    "Threads and messages saved by CompuServe Information Manager for DOS; files named *.THD, *.MSG or *.PLX",
    "Eudora mailboxes: Unix-style mail files beside their *.toc tables; files named *.mbx",
    "Forum messages captured by Golden CommPass; files named *.MSG",
    "Mail folders of Internet Mail (Internet Explorer 3); files named *.mbx",
    "Newsgroup folders of Internet News (Internet Explorer 3); files named *.nch",
    "Messages received by NavCIS 1.6 in dBASE tables; the file RECV.DBF",
    "Messages received by NavCIS 1.7 and later in dBASE tables; the file HRECV.DBF",
    "Message files of OzCIS; files named *.MSG, *.PRG or *.OBS",
    "Message files of OzWin I; files named *.MSG, *.PRG or *.OBS",
    "Message files of OzWin II; files named *.MSG, *.PRG or *.OBS",
    "Message files of TAPCIS 5; files named *.MSG or *.OLD",
    "Message folders of Virtual Access, messages separated by lines of equals signs; files without extension",
    "Filing cabinet and saved threads of CompuServe Information Manager for Windows; files named *.THD, *.MSG or "
    "*.PLX",
    "Newsgroup messages saved as text by Agent and Free Agent, one after another; any file name",
    "Message files of TAPCIS 6; files named *.MSG or *.OLD",
    "Mail folders of Pegasus Mail; files named *.pmm",
    "News folders of Netscape Communicator; files named *.snm",
    "Mail folders of Netscape and Mozilla: Unix mbox; files without extension",
    "Mail folders of Outlook Express 4; files named *.mbx",
    "Newsgroup folders of Outlook Express 4; files named *.nch",
    "Messages saved by NavCIS in its save format; files named *.SAV",
    "Mail saved as plain text, each message starting with its header lines and no separator; any file name",
    "Mail folders of Becky! Internet Mail; files named *.mbx",
    "Newsgroup articles saved as Unix mbox by newsreaders such as tin, slrn or Pan; any file name",
    "Newsgroup articles saved as text by Gravity, one after another without separators; any file name",
    "Mail saved as text by Agent, each message starting with its header lines; any file name",
    "Messages of the OUI client for CompuServe in dBASE tables; the file MESSAGE.DBF",
    "Mail folders of Outlook Express 5 and 6; files named *.dbx",
    "Mail folders of an installed Outlook (read through Outlook itself, not from files)",
    "Newsgroup folders of Outlook Express 5 and 6; files named *.dbx",
    "Unix mbox as written by Thunderbird, mutt, Gmail's export and mailing-list archives; files named *.mbox, "
    "*.mbx or without extension",
    "Mail and forum messages saved by the AOL client; its personal filing cabinet files",
    "Newsgroup articles saved by WinVN as Unix mbox; any file name",
    "Messages saved by CompuServe 2000; its personal filing cabinet files",
    "Mail folders of PocoMail: Unix mbox; files named *.mbx",
    "Mail bases of The Bat!; files named *.tbb",
}};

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
    if (readers::EqualsNoCaseAscii(f.name, name)) return &f;
  return nullptr;
}

std::string_view formatDescription(uint8_t code) {
  if (code == 0 || code > kFormatCount) return {};
  return kDescriptions[code - 1];
}

std::string_view formatName(uint8_t code) {
  if (const Format* f = findFormat(code)) return f->name;
  return "Reserv";
}

}  // namespace vn::import
