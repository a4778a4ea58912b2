#include "readers/cis/cis_header.h"

#include <array>

#include "readers/decode/cis_address.h"
#include "base/text_util.h"

namespace vn::readers::cis {

namespace {

constexpr uint32_t kMaxForumNumber = 9'000'000;  // forum message numbers lie below this
constexpr uint32_t kParentReach = 30'000;        // a parent further below the message is not believed
constexpr std::size_t kSectionWidth = 30;

constexpr std::array<std::pair<std::string_view, CisFormat>, 8> kNames{{
    {"TAPCIS 5.x", CisFormat::Tapcis5},
    {"TAPCIS 6.x", CisFormat::Tapcis6},
    {"AUTOSIG", CisFormat::Autosig},
    {"OzCIS", CisFormat::OzCis},
    {"OzWin I", CisFormat::OzWin1},
    {"OzWin II", CisFormat::OzWin2},
    {"GoldenCompass", CisFormat::GoldenCompass},
    {"NavCIS Save format", CisFormat::NavCisSave},
}};

bool IsOz(CisFormat f) {
  return f == CisFormat::OzCis || f == CisFormat::OzWin1 || f == CisFormat::OzWin2;
}
// Formats that may end header lines with the "@b" mark.
bool HasEndMarks(CisFormat f) {
  return f == CisFormat::Tapcis5 || f == CisFormat::GoldenCompass;
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view Line(HeaderLines lines, std::size_t i) {
  return i < lines.size() ? lines[i] : std::string_view();
}

std::string_view WithoutEndMark(std::string_view s, CisFormat f) {
  s = TrimRight(s);
  if (HasEndMarks(f) && s.ends_with("@b")) s = TrimRight(s.substr(0, s.size() - 2));
  return s;
}

// A digit run as a number; 0 when it is empty, not all digits or too long.
uint32_t DigitsValue(std::string_view s) {
  if (s.empty() || s.size() > 9) return 0;
  uint32_t v = 0;
  for (char c : s) {
    if (!IsDigit(c)) return 0;
    v = v * 10 + uint32_t(c - '0');
  }
  return v;
}

std::size_t DigitCount(uint32_t n) {
  std::size_t d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

// A "dd-Mmm-yy" date at the start of `s` (a one-digit day "d-Mmm-yy" is
// accepted); `used` gets the number of characters it took.
int32_t ReadDate(std::string_view s, std::size_t& used, bool upperMonth) {
  std::array<char, 9> d{};
  std::size_t from = 0, to = 0;
  if (s.size() >= 2 && s[1] == '-') d[to++] = '0';
  while (to < d.size() && from < s.size()) d[to++] = s[from++];
  used = from;
  const std::string_view date(d.data(), to);
  if (date.size() < 9 || !IsDigit(date[0]) || !IsDigit(date[1]) || !IsDigit(date[7]) || !IsDigit(date[8]))
    return 0;
  std::string month(date.substr(3, 3));
  if (upperMonth) month = Upper(month);
  const int day = (date[0] - '0') * 10 + (date[1] - '0');
  const int year = (date[7] - '0') * 10 + (date[8] - '0');
  return MonthDate(month, day, year);
}

// The first blank-delimited word of s.
std::string_view Word(std::string_view s) {
  s = TrimLeft(s);
  return s.substr(0, s.find(' '));
}

void SetPerson(Side side, const AddressName& p, HeaderFields& f) {
  (side == Side::Sender ? f.sAddress : f.rAddress) = p.address;
  (side == Side::Sender ? f.sName : f.rName) = p.name;
}

// The owner takes one side of a mail; the other party's address is kept in
// lower case, as owner matching would leave it.
void SetOwnerSide(MailType type, const OwnerIdentity& owner, HeaderFields& f) {
  f.mailType = type;
  FixedString<60>& own = type == MailType::Sent ? f.sAddress : f.rAddress;
  own = owner.mainAddress.view();
  (type == MailType::Sent ? f.sName : f.rName) = owner.name.view();
  FixedString<60>& other = type == MailType::Sent ? f.rAddress : f.sAddress;
  other = Lower(other.view());
}

// A person field of a forum header ("Fm:", "To:") from position 5.
AddressName ForumPerson(std::string_view line, CisFormat f) {
  std::string_view v = WithoutEndMark(Sub(line, 4), f);
  if (v.size() >= 3 && v[v.size() - 3] == '(' && v.back() == ')') v = TrimRight(v.substr(0, v.size() - 3));
  return FindCISAdress(CisKind::Forum, v);
}

AddressName MailPerson(std::string_view value) {
  return SplitCisMailField(Trim(value));
}

}  // namespace

std::optional<CisFormat> CisFormatByName(std::string_view name) {
  name = TrimRight(name);
  for (const auto& [n, f] : kNames)
    if (n == name) return f;
  return std::nullopt;
}

bool IsStartLine(CisFormat format, FileKind kind, std::string_view line) {
  if (format == CisFormat::NavCisSave) return line.starts_with("Subject:  ");
  if (IsOz(format) && kind == FileKind::Mail) return line.starts_with("Date:  ");
  return line.starts_with("#:");
}

void KindTest::feed(std::string_view line) {
  if (done_) return;
  if (format_ == CisFormat::NavCisSave) {
    static constexpr std::array<std::string_view, 2> kPersons{"   From:  ", "     To:  "};
    if (candidate_ == 1 || candidate_ == 2) {
      candidate_ = line.starts_with(kPersons[candidate_ - 1]) ? candidate_ + 1 : 0;
    } else if (candidate_ == 3) {
      if (line.starts_with("   Date:  ")) return decide(FileKind::Mail);
      if (line.starts_with("  Forum:  ")) return decide(FileKind::Forum);
      candidate_ = 0;
    }
    if (candidate_ == 0 && line.starts_with("Subject:  ")) candidate_ = 1;
    return;
  }
  if (IsOz(format_)) {
    if (candidate_ == 0) {
      if (line.starts_with("#:")) {
        candidate_ = 1;
        pending_ = 2;
      } else if (line.starts_with("Date:  ")) {
        candidate_ = 2;
        pending_ = 1;
      }
      return;
    }
    if (--pending_ > 0) return;
    if (candidate_ == 1) return decide(line.starts_with("Sb:") ? FileKind::Forum : FileKind::None);
    return decide(line.starts_with("MgTo:") || line.starts_with("From:") ? FileKind::Mail : FileKind::None);
  }
  const bool start = format_ == CisFormat::GoldenCompass ? line.find("#:") != std::string_view::npos
                                                         : line.starts_with("#:");
  if (start) decide(mailImport_ ? FileKind::Mail : FileKind::Forum);
}

void ParseSection(std::string_view text, uint32_t& number, std::string& name) {
  text = TrimLeft(text);
  if (text.size() >= 4 && text[0] == '(' && text[2] == ')' && text[3] == ' ') text.remove_prefix(4);
  const std::string_view head = Sub(text, 0, kSectionWidth);
  const std::size_t slash = head.find('/');
  number = 0;
  if (slash == std::string_view::npos) {
    name = Trim(head);
    return;
  }
  if (slash >= 2) number = static_cast<uint32_t>(LeadingNumber(head.substr(1, slash - 1)));
  name = Trim(head.substr(slash + 1));
}

SubjectParent SplitSubjectParent(std::string_view text, uint32_t msgNumber) {
  SubjectParent out{0, text};
  const bool hash = text.starts_with('#');
  const std::size_t first = hash ? 1 : 0;
  if (first < text.size() && IsDigit(text[first])) {
    // The run must end, at a blank or "-", within the reach.
    const std::size_t reach = DigitCount(msgNumber) + (hash ? 6 : 5);
    std::size_t end = first;
    while (end < text.size() && end < reach && IsDigit(text[end])) ++end;
    if (end < text.size() && end < reach && (text[end] == ' ' || text[end] == '-')) {
      const uint32_t parent = DigitsValue(text.substr(first, end - first));
      if (parent != 0 && parent <= msgNumber && msgNumber - parent <= kParentReach) {
        out.parent = parent;
        out.subject = TrimLeft(text.substr(end + 1));
      }
    }
  }
  if (out.subject.starts_with('#')) out.subject.remove_prefix(1);
  return out;
}

DateTime ParseForumDateLine(CisFormat format, std::string_view line) {
  DateTime dt;
  std::size_t at = 0;
  if (format != CisFormat::Tapcis5 && line.starts_with(' ')) {
    if (line.size() < 2 || line[1] == ' ') return dt;  // blank date
    at = 1;
  }
  std::size_t used = 0;
  dt.date = ReadDate(Sub(line, at), used, format == CisFormat::Tapcis5);
  const std::string_view rest = Sub(line, at + used);
  const std::size_t t = rest.find_first_not_of(' ');
  if (t != std::string_view::npos && t < 5) dt.time = ReadClockTime(Word(rest.substr(t)));
  return dt;
}

CisHeader ParseForumHeader(CisFormat format, HeaderLines lines) {
  CisHeader h;
  const std::string_view first = Line(lines, 0);
  if (!first.starts_with("#:")) return h;
  // Line 1: "#: number section [(forum)]".
  const std::size_t blank = first.find(' ', 3);
  const std::size_t numberEnd = blank != std::string_view::npos && blank < 15 ? blank : 15;
  const std::string_view number = Trim(Sub(first, 3, numberEnd - 3));
  h.msgNumber = DigitsValue(number);
  if (h.msgNumber == 0 || h.msgNumber >= kMaxForumNumber) return h;
  std::string_view section = Sub(first, numberEnd + 1);
  if (IsOz(format)) {
    const std::size_t open = first.rfind('(');
    const std::size_t close = open == std::string_view::npos ? open : first.find(')', open);
    // The forum's parentheses, not a "(X) " mark opening the section.
    const bool mark = open == numberEnd + 1 && close == open + 2;
    if (open != std::string_view::npos && open >= 2 && close != std::string_view::npos && !mark) {
      std::string_view forum = Trim(first.substr(open + 1, close - open - 1));
      if (StartsWithNoCase(forum, "CIS:")) forum = Trim(forum.substr(4));
      h.forum = forum;
      section = open > numberEnd ? first.substr(numberEnd + 1, open - numberEnd - 1) : std::string_view();
    }
  } else {
    section = WithoutEndMark(section, format);
  }
  ParseSection(section, h.sectionNumber, h.sectionName);

  const DateTime dt = ParseForumDateLine(format, Line(lines, 1));
  h.fields.date = dt.date;
  h.fields.time = dt.time;

  const std::string_view sb = Line(lines, 2);
  if (!sb.starts_with("Sb:")) return h;
  const std::string_view subjectText = WithoutEndMark(Sub(sb, 4), format);
  SubjectParent sp{0, subjectText};
  std::string_view par;
  if (format == CisFormat::OzWin2) {
    const std::string_view sixth = Sub(Line(lines, 5), 0, 40);
    if (const std::size_t p = sixth.find("Par:"); p != std::string_view::npos)
      par = Sub(TrimLeft(Sub(Line(lines, 5), p + 4)), 0, 8);
  }
  if (!par.empty()) {
    sp.parent = static_cast<uint32_t>(LeadingNumber(par));
    if (sp.subject.starts_with('#')) sp.subject.remove_prefix(1);
  } else {
    sp = SplitSubjectParent(subjectText, h.msgNumber);
  }
  h.refNumber = sp.parent;
  h.fields.heading = sp.subject;

  const std::string_view fm = Line(lines, 3), to = Line(lines, 4);
  if (!fm.starts_with("Fm:") || !to.starts_with("To:")) return h;
  SetPerson(Side::Sender, ForumPerson(fm, format), h.fields);
  SetPerson(Side::Receiver, ForumPerson(to, format), h.fields);
  h.bodyLine = 6;
  h.ok = true;
  return h;
}

CisHeader ParseMailHeader(CisFormat format, HeaderLines lines, const OwnerIdentity& owner) {
  CisHeader h;
  HeaderFields& f = h.fields;
  if (IsOz(format)) {
    const std::string_view first = Line(lines, 0);
    if (!first.starts_with("Date:  ")) return h;
    const std::string_view value = Sub(first, 7);
    std::size_t used = 0;
    f.date = ReadDate(value, used, false);
    const std::string_view rest = Sub(value, used);
    f.time = ReadClockTime(Word(rest));
    const std::string_view second = Line(lines, 1);
    MailType type;
    if (second.starts_with("From:  ")) {
      type = MailType::Received;
      SetPerson(Side::Sender, MailPerson(Sub(second, 7)), f);
    } else if (second.starts_with("MgTo:  ")) {
      type = MailType::Sent;
      SetPerson(Side::Receiver, MailPerson(Sub(second, 7)), f);
    } else {
      return h;
    }
    const std::string_view subj = Line(lines, 2);
    if (!subj.starts_with("Subj:")) return h;
    f.heading = Trim(Sub(subj, 7));
    SetOwnerSide(type, owner, f);
    h.bodyLine = format == CisFormat::OzWin2 && type == MailType::Received ? 5 : 4;
    h.ok = true;
    return h;
  }

  const std::string_view first = Line(lines, 0), sb = Line(lines, 2);
  if (!first.starts_with("#:") || !sb.starts_with("Sb:")) return h;
  f.heading = Trim(WithoutEndMark(Sub(sb, 4), format));
  if (format == CisFormat::Tapcis6 || format == CisFormat::Autosig) {
    const std::string_view second = Line(lines, 1);
    std::size_t used = 0;
    f.date = ReadDate(Sub(second, 4), used, false);
    f.time = ReadClockTime(Word(Sub(second, 15)));
    const std::string_view fm = Line(lines, 3), to = Line(lines, 4);
    if (!fm.starts_with("Fm:") || !to.starts_with("To:")) return h;
    SetPerson(Side::Sender, MailPerson(Sub(fm, 4)), f);
    SetPerson(Side::Receiver, MailPerson(Sub(to, 4)), f);
    f.mailType = MailType::Undecided;  // the owner's addresses decide
    h.bodyLine = 6;
    h.ok = true;
    return h;
  }
  // TAPCIS 5.x and GoldenCompass.
  const DateTime dt = ParseForumDateLine(format, Line(lines, 1));
  f.date = dt.date;
  f.time = dt.time;
  const bool sent = first.find("/Outbox") != std::string_view::npos;
  const std::string_view person = Line(lines, sent ? 4 : 3);
  if (!person.starts_with(sent ? "To:" : "Fm:")) return h;
  SetPerson(sent ? Side::Receiver : Side::Sender, MailPerson(WithoutEndMark(Sub(person, 4), format)), f);
  SetOwnerSide(sent ? MailType::Sent : MailType::Received, owner, f);
  h.bodyLine = sent ? 6 : 5;
  h.ok = true;
  return h;
}

CisHeader ParseNavCisHeader(FileKind kind, HeaderLines lines, const OwnerIdentity& owner) {
  CisHeader h;
  HeaderFields& f = h.fields;
  const std::string_view first = Line(lines, 0);
  if (!first.starts_with("Subject:  ")) return h;
  std::string_view subject = Sub(first, 10);
  if (const std::size_t n = first.find("Msg Number: ", 10); n != std::string_view::npos) {
    subject = Sub(first, 10, n >= 12 ? n - 12 : 0);
    h.msgNumber = DigitsValue(Word(Sub(first, n + 12)));
  }
  if (kind == FileKind::Forum && subject.starts_with('#')) {
    std::size_t end = 1;
    while (end < subject.size() && end < 8 && IsDigit(subject[end])) ++end;
    h.refNumber = DigitsValue(subject.substr(1, end - 1));
    subject.remove_prefix(end);
    if (subject.starts_with('#')) subject.remove_prefix(1);
    if (subject.starts_with(' ')) subject.remove_prefix(1);
  }
  f.heading = Trim(subject);

  const std::string_view from = Line(lines, 1), to = Line(lines, 2), fourth = Line(lines, 3);
  if (!from.starts_with("   From:  ") || !to.starts_with("     To:  ")) return h;
  SetPerson(Side::Sender, MailPerson(Sub(from, 10)), f);
  SetPerson(Side::Receiver, MailPerson(Sub(to, 10)), f);

  std::size_t used = 0;
  if (kind == FileKind::Forum) {
    if (h.msgNumber == 0 || h.msgNumber >= kMaxForumNumber) return h;
    if (!fourth.starts_with("  Forum:  ")) return h;
    const std::size_t sec = fourth.find("Sec: ", 9);
    std::string_view forum = Trim(Sub(fourth, 10, sec == std::string_view::npos ? sec : sec - 10));
    if (StartsWithNoCase(forum, "CIS:")) forum = Trim(forum.substr(4));
    h.forum = forum;
    if (sec != std::string_view::npos) {
      const std::string_view s = Sub(fourth, sec + 5);
      const std::size_t dash = s.find('-');
      h.sectionNumber = static_cast<uint32_t>(LeadingNumber(s.substr(0, dash)));
      h.sectionName = dash == std::string_view::npos ? std::string_view() : Trim(s.substr(dash + 1));
    }
    const std::string_view date = Line(lines, 4);
    if (!date.starts_with("   Date:  ")) return h;
    f.date = ReadDate(Sub(date, 10), used, false);
    h.bodyLine = 6;
    h.ok = true;
    return h;
  }
  if (!fourth.starts_with("   Date:  ")) return h;
  const std::string_view value = Sub(fourth, 10);
  f.date = ReadDate(value, used, false);
  const std::string_view clock = TrimLeft(Sub(value, used));
  if (clock.size() >= 3 && clock[2] == ':') f.time = ReadClockTime(Sub(clock, 0, 5));
  const bool sent = !owner.mainAddress.blank() && Upper(f.sAddress.view()) == Upper(owner.mainAddress.view());
  SetOwnerSide(sent ? MailType::Sent : MailType::Received, owner, f);
  h.bodyLine = 5;
  h.ok = true;
  return h;
}

}  // namespace vn::readers::cis
