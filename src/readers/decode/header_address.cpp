#include "readers/decode/header_address.h"

#include <array>

#include "readers/decode/encoded_word.h"
#include "readers/decode/owner_match.h"
#include "base/text_util.h"

namespace vn::readers {

namespace {

std::string_view StripPair(std::string_view s, char open, char close) {
  s = Trim(s);
  if (s.size() >= 2 && s.front() == open && s.back() == close) s = Trim(s.substr(1, s.size() - 2));
  return s;
}

// Names are decoded here, before they are cut to the field width (an
// encoded word cut in the middle could not be decoded later).
void Store(Side side, HeaderFields& f, std::string_view address, std::string_view name) {
  const std::string decoded = DecodeEncodedWord(name, 60);
  if (side == Side::Sender) {
    f.sAddress = address;
    f.sName = decoded;
  } else {
    f.rAddress = address;
    f.rName = decoded;
  }
}

}  // namespace

std::string StripReplyPrefix(std::string_view subject) {
  std::string_view s = TrimLeft(subject);
  if (StartsWithNoCase(s, "RE:")) s = TrimLeft(s.substr(3));
  return std::string(TrimRight(s));
}

AddressName SplitNewsAddress(std::string_view value) {
  const std::string_view v = Trim(value);
  AddressName r;
  if (v.empty()) return r;
  const auto at = v.find('@');
  if (at == std::string_view::npos) {
    // Without an at sign: "Name <>", "user at host (Name)" (archives that
    // hide addresses), an encoded name alone, or a bare value.
    const auto lt = v.rfind('<'), open = v.rfind('(');
    if (v.back() == '>' && lt != std::string_view::npos) {
      r.address = std::string(Trim(v.substr(lt + 1, v.size() - lt - 2)));
      r.name = std::string(Trim(v.substr(0, lt)));
    } else if (v.back() == ')' && open != std::string_view::npos && open > 0) {
      r.address = std::string(Trim(v.substr(0, open)));
      r.name = std::string(Trim(v.substr(open + 1, v.size() - open - 2)));
    } else if (v.find("=?") != std::string_view::npos) {
      r.name = std::string(v);
    } else {
      r.address = std::string(v);
    }
  } else if (v.back() == '>') {
    const auto lt = v.rfind('<');
    if (lt == std::string_view::npos) {
      r.address = std::string(v);
    } else {
      r.address = std::string(Trim(v.substr(lt + 1, v.size() - lt - 2)));
      r.name = std::string(Trim(v.substr(0, lt)));
    }
  } else if (const auto after = v.find(' ', at); after != std::string_view::npos) {
    r.address = std::string(v.substr(0, after));
    r.name = std::string(Trim(v.substr(after + 1)));
  } else if (const auto before = v.rfind(' ', at); before != std::string_view::npos) {
    r.address = std::string(v.substr(before + 1));
    r.name = std::string(Trim(v.substr(0, before)));
  } else {
    r.address = std::string(v);
  }
  r.name = std::string(StripPair(StripPair(r.name, '"', '"'), '(', ')'));
  r.address = Lower(r.address);
  return r;
}

void StoreNewsAddress(std::string_view value, Side side, HeaderFields& fields) {
  const AddressName an = SplitNewsAddress(value);
  Store(side, fields, an.address, an.name);
}

AddressName SplitMailAddressPair(std::string_view value) {
  const std::string_view v = Trim(value);
  const auto at = v.find('@');
  if (at == std::string_view::npos) return SplitCisMailField(v);

  AddressName r;
  // Backwards from the at sign to the nearest "<" or blank.
  std::size_t q = at;
  while (q > 0 && v[q - 1] != '<' && v[q - 1] != ' ') --q;
  const bool found = q > 0;
  const std::size_t mark = q - 1;  // 0-based position of "<" or blank, when found

  if (found && v[mark] == '<') {
    const std::string_view rest = v.substr(mark + 1);
    const auto gt = rest.substr(0, std::min<std::size_t>(rest.size(), 60)).find('>');
    r.address = std::string(Trim(gt == std::string_view::npos ? rest : rest.substr(0, gt)));
    const std::string_view local = v.substr(mark + 1, at - mark - 1);
    if (mark == at - 1) {
      r.name = std::string(v);  // no room for a name
    } else if (mark == 0) {
      r.name = std::string(Trim(local));
    } else {
      r.name = std::string(Trim(v.substr(0, mark)));
    }
  } else if (const auto inet = v.find("INTERNET"); inet != std::string_view::npos) {
    std::size_t a = inet + 8;
    if (a < v.size() && v[a] == ':') ++a;
    r.address = std::string(Trim(Sub(v, a)));
    if (found && mark < inet)
      r.name = std::string(Trim(v.substr(0, mark)));
    else
      r.name = std::string(Trim(v.substr(0, inet)));
  } else if (found) {
    // "Name address": the address is the text from the blank on.
    const std::string_view rest = TrimLeft(v.substr(mark));
    const auto end = rest.find(' ');
    r.address = std::string(end == std::string_view::npos ? rest : rest.substr(0, end));
    r.name = std::string(Trim(v.substr(0, mark)));
  } else {
    // A bare address (possibly followed by a comment): the local part is the name.
    const auto end = v.find(' ', at);
    r.address = std::string(end == std::string_view::npos ? v : v.substr(0, end));
    r.name = std::string(Trim(v.substr(0, at)));
  }
  r.name = std::string(StripPair(r.name, '"', '"'));
  return r;
}

void SplitMailAddress(std::string_view value, Side side, MessageKind kind, const OwnerIdentity& owner,
                      HeaderFields& f) {
  const AddressName an = SplitMailAddressPair(value);
  const std::string address = Lower(an.address);
  if (kind != MessageKind::Mail) {
    Store(side, f, address, an.name);
    return;
  }
  if (side == Side::Sender) {
    f.sAddress = address;
    f.mailType = MatchOwner::decide(owner, f.sAddress, f.rAddress);
    f.sName = f.mailType == MailType::Sent ? owner.name.view() : std::string_view(DecodeEncodedWord(an.name, 60));
    return;
  }
  if (f.mailType == MailType::Received) {
    Store(side, f, owner.mainAddress.view(), owner.name.view());
  } else {
    Store(side, f, address, an.name);
  }
}

bool IsNewsgroupName(std::string_view name) {
  if (name.empty() || name.size() > 100) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == '+' || c == '_' || c == '&';
    if (!ok) return false;
  }
  return name.front() != '.' && name.back() != '.';
}

std::string PickNewsgroup(std::string_view value, const TargetLookup& targets) {
  if (value.find(',') == std::string_view::npos) {
    const std::string_view group = Trim(value);
    return IsNewsgroupName(group) ? std::string(group) : std::string();
  }
  std::string_view first;
  bool haveFirst = false;
  std::string upper;
  while (true) {
    const auto comma = value.find(',');
    const std::string_view group = Trim(value.substr(0, comma));
    if (!IsNewsgroupName(group)) {
      if (comma == std::string_view::npos) break;
      value.remove_prefix(comma + 1);
      continue;
    }
    if (!haveFirst) {
      first = group;
      haveFirst = true;
    }
    UpperInto(group, upper);
    if (!group.empty() && targets.hasTarget(upper)) return std::string(group);
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return std::string(first);
}

bool IsHeaderKeywordLine(std::string_view line) {
  static constexpr std::array<std::string_view, 7> kKeywords{
      "SENDER:", "RECEIVED:", "MESSAGE-ID:", "FROM:", "DATE:", "SUBJECT:", "TO:"};
  line = line.substr(0, std::min<std::size_t>(line.size(), 15));
  for (auto k : kKeywords)
    if (StartsWithNoCase(line, k)) return true;
  return false;
}

}  // namespace vn::readers
