#include "readers/decode/cis_address.h"

#include <array>

#include "base/text_util.h"

namespace vn::readers {

namespace {

constexpr char kBar = static_cast<char>(0xB3);

bool IsNameSeparator(char c) {
  return c == ' ' || c == kBar;
}

// The name before a separator: trailing ">", blanks and B3 bytes removed,
// leading blanks too.
std::string CleanName(std::string_view s) {
  while (!s.empty() && (s.back() == '>' || IsNameSeparator(s.back()))) s.remove_suffix(1);
  return std::string(TrimLeft(s));
}

std::string_view Unquote(std::string_view s) {
  s = Trim(s);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = Trim(s.substr(1, s.size() - 2));
  return s;
}

// Text after "KEYWORD" or "KEYWORD:" at p.
std::string AfterKeyword(std::string_view value, std::size_t p, std::size_t keywordLen) {
  std::size_t a = p + keywordLen;
  if (a < value.size() && value[a] == ':') ++a;
  return std::string(Trim(Sub(value, a)));
}

// Split at the last blank or B3 byte: address after it, name before it.
// In mail, an address of the form "prefix:address" keeps the part after the
// first colon (so "Jane Doe >INTERNET:jane@example.com" gives the Internet
// address).
AddressName SplitAtLastSeparator(std::string_view v) {
  AddressName r;
  std::size_t b = v.size();
  while (b > 0 && !IsNameSeparator(v[b - 1])) --b;
  if (b == 0) {
    r.address = std::string(v);
  } else {
    r.address = std::string(v.substr(b));
    r.name = CleanName(v.substr(0, b - 1));
  }
  const auto colon = r.address.find(':');
  if (colon != std::string::npos && colon + 1 < r.address.size()) r.address.erase(0, colon + 1);
  return r;
}

AddressName LastResort(CisKind kind, std::string_view v) {
  if (kind == CisKind::Mail) return SplitAtLastSeparator(v);
  return {std::string(), std::string(TrimLeft(v))};
}

}  // namespace

AddressName FindCISAdress(CisKind kind, std::string_view value) {
  std::string v(TrimRight(value));
  const std::size_t L = v.size();

  if (kind == CisKind::Mail) {
    const auto p = v.find("CSINET");
    if (p != std::string::npos) {
      AddressName r;
      r.address = AfterKeyword(v, p, 6);
      r.name = CleanName(std::string_view(v).substr(0, p));
      const auto at = r.address.find('@');
      if (r.address.size() >= 5 && at != std::string::npos && at > 0) r.address.resize(at);
      return r;
    }
  }

  // The number separator: the last comma or point between position 2 and
  // L - 1, so that a number with one digit after the comma ("70000,1") is
  // found too. (A separator at L - 1 followed by anything but a digit fails
  // the numeric test below, the same result as finding none.)
  std::size_t s = 0;  // 1-based; 0 = none
  if (L > 3) {
    for (std::size_t pos = L - 1; pos >= 2; --pos) {
      if (v[pos - 1] == ',' || v[pos - 1] == '.') {
        s = pos;
        break;
      }
    }
  }
  if (s == 0) {
    if (kind == CisKind::Mail) return SplitAtLastSeparator(v);
    return LastResort(kind, v);
  }

  const bool bracketed = v.back() == ']';
  std::size_t end = bracketed ? L - 1 : L;  // 1-based last character of the number
  if (!IsDigits(std::string_view(v).substr(s, end - s))) return LastResort(kind, v);

  v[s - 1] = ',';
  if (s < v.size() && v[s] == ' ' && end - s >= 2) {
    v.erase(s, 1);
    --end;
  }

  std::size_t b = s - 1;  // 1-based position of the separator before the number
  while (b > 0 && !IsNameSeparator(v[b - 1])) --b;
  AddressName r;
  if (b > 0) {
    std::size_t from = b;  // 0-based first character of the number
    if (bracketed && from < v.size() && v[from] == '[') ++from;
    if (from >= s - 1 || !IsDigits(std::string_view(v).substr(from, s - 1 - from)))
      return LastResort(kind, v);
    r.address = v.substr(from, end - from);
    r.name = CleanName(std::string_view(v).substr(0, b - 1));
  } else {
    std::size_t from = 0;
    if (bracketed && v[0] == '[') from = 1;
    if (from >= s - 1 || !IsDigits(std::string_view(v).substr(from, s - 1 - from)))
      return LastResort(kind, v);
    r.address = v.substr(from, end - from);
  }
  return r;
}

AddressName SplitCisMailField(std::string_view value) {
  auto splitOnce = [](std::string_view v) {
    const auto p = v.find("INTERNET");
    if (p == std::string_view::npos) return FindCISAdress(CisKind::Mail, v);
    AddressName r;
    r.address = AfterKeyword(v, p, 8);
    r.name = std::string(Unquote(CleanName(v.substr(0, p))));
    return r;
  };
  if (value.size() > 100) value = value.substr(0, 100);
  AddressName r = splitOnce(value);
  if (Trim(r.name).empty() && !r.address.empty()) {
    AddressName inner = splitOnce(r.address);
    if (!Trim(inner.name).empty()) r = std::move(inner);
  }
  return r;
}

PersonName ParseName(std::string_view fullName) {
  const std::string_view n = TrimRight(fullName);
  PersonName r;
  // Last blank after position 1 (0-based index >= 1).
  std::size_t b = n.size() > 1 ? n.find_last_of(' ') : std::string_view::npos;
  if (b == std::string_view::npos || b == 0) {
    r.last = std::string(TrimLeft(n));
    return r;
  }
  r.last = std::string(n.substr(b + 1));
  r.first = std::string(TrimRight(n.substr(0, b)));

  static constexpr std::array<std::string_view, 9> kSuffixes{"I", "II", "III", "IV", "V",
                                                             "l", "ll", "lll", "lV"};
  const std::string_view head =
      TrimRight(std::string_view(r.last).substr(0, std::min<std::size_t>(3, r.last.size())));
  bool suffix = false;
  for (auto sfx : kSuffixes) suffix = suffix || head == sfx;
  if (!suffix) return r;
  const std::string_view before = TrimRight(n.substr(0, b));
  const std::size_t b2 = before.find_last_of(' ');
  if (b2 == std::string_view::npos || b2 == 0) return r;
  r.last = std::string(n.substr(b2 + 1));
  r.first = std::string(TrimRight(n.substr(0, b2)));
  return r;
}

}  // namespace vn::readers
