#include "readers/decode/mime_header.h"

#include <algorithm>

#include "readers/decode/message_lines.h"
#include "base/text_util.h"

namespace vn::readers {

namespace {

// ": " within the n characters after a prefix of length p.
bool ColonSpaceWithin(std::string_view u, std::size_t p, std::size_t n) {
  return Sub(u, p, n + 1).find(": ") != std::string_view::npos;
}

struct PrefixRule {
  std::string_view prefix;
  std::size_t colonSpaceWithin;  // 0: the prefix alone decides
};

constexpr PrefixRule kOtherHeaders[] = {
    {"APPROVED-BY:", 0},  {"ALTERNATE-", 40},  {"COMMENTS:", 0},    {"CONTENT-", 42}, {"CONVERSION:", 0},
    {"DISCLOSE-", 41},    {"IN-REPLY-TO:", 0}, {"IMPORTANCE:", 0},  {"LIST-", 45},    {"MIME-VERSION:", 0},
    {"ORGANIZATION:", 0}, {"ORIGINAL-", 41},   {"PATH:", 0},        {"PRIORITY:", 0}, {"RECEIVED:", 0},
    {"REPLY-TO:", 0},     {"REFERENCES:", 0},  {"RETURN-PATH:", 0}, {"SENDER:", 0},   {"STATUS:", 0},
    {"URL:", 0},
};

}  // namespace

HeaderLineClass ClassifyHeaderLine(std::string_view line) {
  std::string u;
  UpperInto(line, u, 50);
  const std::string_view s = u;
  if (s.starts_with("FROM:")) return HeaderLineClass::Sender;
  if (s.starts_with("DATE:")) return HeaderLineClass::Date;
  if (s.starts_with("TO:")) return HeaderLineClass::Receiver;
  if (s.starts_with("SUBJECT:")) return HeaderLineClass::Subject;
  if (s.starts_with("NEWSGROUPS:")) return HeaderLineClass::Newsgroups;
  if (s.starts_with("MESSAGE-ID:")) return HeaderLineClass::MessageId;
  for (const auto& r : kOtherHeaders) {
    if (!s.starts_with(r.prefix)) continue;
    if (r.colonSpaceWithin == 0 || ColonSpaceWithin(s, r.prefix.size(), r.colonSpaceWithin))
      return HeaderLineClass::OtherHeader;
  }
  // Mailbox separators: "From user@host date" (Unix) and "From - date" (Netscape).
  if (s.starts_with("FROM ")) {
    if (Sub(s, 6, 44).find('@') != std::string_view::npos) return HeaderLineClass::OtherHeader;
    if (s.starts_with("FROM - ") || Sub(s, 5, 3) == " - ") return HeaderLineClass::OtherHeader;
  }
  if (s.starts_with("X-") && Sub(s, 2, 48).find(": ") != std::string_view::npos)
    return HeaderLineClass::OtherHeader;
  if (s.starts_with("X400-") && Sub(s, 2, 48).find(": ") != std::string_view::npos)
    return HeaderLineClass::OtherHeader;
  return HeaderLineClass::Body;
}

bool IsFieldLine(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c == ':') return i > 0;
    if (c <= 32 || c >= 127) return false;
  }
  return false;
}

std::size_t UnfoldField(const MessageLines& lines, std::size_t i, std::size_t end, std::string& out) {
  constexpr std::size_t kMaxField = 4'000;
  end = std::min(end, lines.size());
  out.clear();
  auto take = [&](std::string_view piece) {
    if (out.size() < kMaxField) out.append(piece.substr(0, std::min(piece.size(), kMaxField - out.size())));
  };
  take(lines.text(i));
  for (;;) {
    while (lines[i].Continued && i + 1 < end) take(lines.text(++i));
    if (i + 1 >= end || lines.isRemoved(i + 1) || !IsFoldLine(lines.text(i + 1))) return i;
    ++i;
    const std::string_view next = lines.text(i);
    if (next[0] == '\t') {
      take(" ");
      take(next.substr(1));
    } else {
      take(next);
    }
  }
}

ContentType ParseContentType(std::string_view value) {
  ContentType ct;
  value = Trim(value);
  const std::size_t semi = value.find(';');
  const std::string_view full = Trim(value.substr(0, semi));
  if (const std::size_t slash = full.find('/'); slash != std::string_view::npos) {
    ct.type = Lower(Trim(full.substr(0, slash)));
    ct.subtype = Lower(Trim(full.substr(slash + 1)));
  }
  std::string_view rest = semi == std::string_view::npos ? std::string_view() : value.substr(semi + 1);
  while (!rest.empty()) {
    rest = TrimLeft(rest);
    const std::size_t eq = rest.find('=');
    if (eq == std::string_view::npos) break;
    const std::string_view name = Trim(rest.substr(0, eq));
    rest.remove_prefix(eq + 1);
    rest = TrimLeft(rest);
    std::string v;
    if (!rest.empty() && rest.front() == '"') {
      std::size_t k = 1;
      for (; k < rest.size() && rest[k] != '"'; ++k) {
        if (rest[k] == '\\' && k + 1 < rest.size()) ++k;
        v.push_back(rest[k]);
      }
      rest.remove_prefix(std::min(rest.size(), k + 1));
      const std::size_t next = rest.find(';');
      rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    } else {
      const std::size_t next = rest.find(';');
      v = std::string(Trim(rest.substr(0, next)));
      rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    }
    if (EqualsNoCase(name, "boundary") && ct.boundary.empty()) ct.boundary = v.substr(0, std::min<std::size_t>(v.size(), 100));
    else if (EqualsNoCase(name, "charset") && ct.charset.empty()) ct.charset = v;
  }
  return ct;
}

bool FindBoundary(std::string_view line, std::size_t start, std::string& boundary) {
  boundary.clear();
  const std::size_t L = line.size();
  if (L < 10 || start < 1) return false;
  for (std::size_t p = start - 1; p + 9 < L; ++p) {
    if (!StartsWithNoCase(line.substr(p), "BOUNDARY=")) continue;
    std::string_view v = TrimRight(line.substr(p + 9));
    if (!v.empty() && v.front() == '"') {
      v.remove_prefix(1);
      v = v.substr(0, v.find('"'));
    } else {
      v = v.substr(0, std::min(v.find(';'), v.find_first_of(" \t")));
    }
    boundary.assign(v.substr(0, std::min<std::size_t>(v.size(), 100)));
    if (IsBlank(boundary)) boundary.clear();
    return !boundary.empty();
  }
  return false;
}

}  // namespace vn::readers
