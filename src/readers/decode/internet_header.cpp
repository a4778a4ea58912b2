#include "readers/decode/internet_header.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "readers/decode/header_address.h"
#include "readers/decode/header_date.h"
#include "readers/decode/mime_header.h"
#include "readers/decode/mime_part.h"
#include "readers/decode/encoded_word.h"
#include "base/text_util.h"

namespace vn::readers {

namespace {

// The value of a header line after its keyword: the first `width` characters
// after the keyword, without leading blanks (a line without the usual blank
// after the colon loses nothing).
std::string_view ValueAfter(std::string_view line, std::size_t keywordLen, std::size_t width = 100) {
  return TrimLeft(Sub(line, keywordLen, width));
}

// The message identifiers of an In-Reply-To or References value: the
// "<...>" tokens, else the blank-separated words (tabs and runs of blanks
// separate as well).
std::vector<std::string_view> MessageIds(std::string_view value) {
  std::vector<std::string_view> ids;
  for (std::size_t p = 0; (p = value.find('<', p)) != std::string_view::npos;) {
    const std::size_t close = value.find('>', p);
    if (close == std::string_view::npos) break;
    ids.push_back(value.substr(p, close - p + 1));
    p = close + 1;
  }
  if (!ids.empty()) return ids;
  for (std::size_t p = 0; p < value.size();) {
    p = value.find_first_not_of(" \t", p);
    if (p == std::string_view::npos) break;
    const std::size_t e = std::min(value.find_first_of(" \t", p), value.size());
    ids.push_back(value.substr(p, e - p));
    p = e;
  }
  return ids;
}

// The identifier a message answers: the one In-Reply-To names, else the
// last one of References.
std::string ParentId(std::string_view inReplyTo, std::string_view references) {
  const auto direct = MessageIds(inReplyTo);
  if (!direct.empty() && direct.front().starts_with("<")) return std::string(direct.front());
  const auto chain = MessageIds(references);
  if (!chain.empty()) return std::string(chain.back());
  return direct.empty() ? std::string() : std::string(direct.front());
}

uint32_t NewTempId(std::string_view idString, HeaderServices& s) {
  const uint32_t n = s.counter.takeNext();
  s.tempIds.writeTempId(idString.substr(0, std::min<std::size_t>(60, idString.size())), n);
  return n;
}

void SplitSide(std::string_view value, Side side, MessageKind kind, HeaderServices& s, HeaderFields& f) {
  if (kind == MessageKind::News || UsesNewsAddresses(s.formatName))
    StoreNewsAddress(value, side, f);
  else
    SplitMailAddress(value, side, kind, s.owner, f);
}

}  // namespace

bool UsesNewsAddresses(std::string_view formatName) {
  static constexpr std::array<std::string_view, 6> kNewsFormats{
      "Agent News", "IE News", "Outlook Express 4 News", "Unix News", "Gravity", "Winvn"};
  formatName = TrimRight(formatName);
  for (auto f : kNewsFormats)
    if (formatName == f) return true;
  return false;
}

HeaderResult ParseInternetHeader(MessageLines& lines, std::size_t first, bool newsMode,
                                 HeaderServices& services) {
  HeaderResult r;
  HeaderFields& f = r.fields;
  bool news = newsMode, subjectFirst = false;
  bool senderSeen = false, dateSeen = false, subjectSeen = false, receiverSeen = false;
  ContentType contentType;
  std::string upper, line;
  BodyEncodingScan bodyEncoding;
  std::string senderValue, dateValue, subjectValue, receiverValue, inReplyTo, references;
  auto kind = [&] {
    return news ? MessageKind::News : subjectFirst ? MessageKind::SubjectFirst : MessageKind::Mail;
  };

  std::size_t i = first;
  std::size_t headerEnd = lines.size();
  for (; i < lines.size(); ++i) {
    // Each field is read unfolded: its continuation lines belong to it.
    const std::size_t fieldStart = i;
    if (IsFoldLine(lines.text(i))) {
      line.assign(lines.text(i));  // a continuation without a field before it
    } else {
      i = UnfoldField(lines, i, lines.size(), line);
    }
    UpperInto(line, upper, 100);
    const std::string_view u = upper;
    bodyEncoding.line(line);

    if (u.starts_with("NEWSG")) {
      if (u.starts_with("NEWSGROUPS:")) {
        f.forDescription = PickNewsgroup(ValueAfter(line, 11, 400), services.targets);
        news = true;
      }
    } else if (u.starts_with("MESSA")) {
      if (u.starts_with("MESSAGE-ID:"))
        f.msgNumber = NewTempId(TrimRight(ValueAfter(line, 11, 400)), services);
    } else if (u.starts_with("REFER")) {
      if (u.starts_with("REFERENCES:")) references = Sub(line, 11);
    } else if (u.starts_with("IN-RE")) {
      if (u.starts_with("IN-REPLY-TO:")) inReplyTo = Sub(line, 12);
    } else if (u.starts_with("CONTE")) {
      if (u.starts_with("CONTENT-TYPE:")) {
        contentType = ParseContentType(Sub(line, 13));
        if (contentType.is("text", "html")) r.bodyKind = BodyKind::Html;
      }
    } else if (u.starts_with("LINES")) {
      if (u.starts_with("LINES:") && line.size() >= 8) r.lineCount = LeadingNumber(Sub(line, 7));
    } else if (u.starts_with("FROM:")) {
      senderValue = Sub(line, 5, 400);
      senderSeen = true;
    } else if (u.starts_with("DATE:")) {
      dateValue = Sub(line, 5, 100);
      dateSeen = true;
    } else if (u.starts_with("SUBJ:")) {
      subjectValue = Sub(line, 5);
    } else if (u.starts_with("SUBJE")) {
      if (u.starts_with("SUBJECT:")) {
        subjectValue = Sub(line, 8);
        if (fieldStart == first) subjectFirst = true;
      }
      subjectSeen = true;
    } else if (u.starts_with("REPLY")) {
      if (u.starts_with("REPLY TO:") && kind() != MessageKind::News) subjectValue = Sub(line, 9);
      subjectSeen = true;
    } else if (IsBlank(Sub(u, 0, 5))) {
      if (IsBlank(line)) {
        if (kind() == MessageKind::News || (senderSeen && dateSeen && subjectSeen) || receiverSeen) {
          headerEnd = i;
          break;
        }
      }
    } else if (u.starts_with("TO:")) {
      receiverValue = Sub(line, 3);
      receiverSeen = true;
    } else if (u.starts_with("FM:") && kind() == MessageKind::SubjectFirst) {
      senderValue = Sub(line, 3, 400);
      senderSeen = true;
    }
  }
  if (const std::string parent = ParentId(inReplyTo, references); !parent.empty())
    f.refNumber = NewTempId(parent, services);
  r.kind = kind();

  // The body begins at the first non-blank line after the end of the header.
  std::size_t body = headerEnd < lines.size() ? headerEnd + 1 : lines.size();
  while (body < lines.size() && IsBlank(lines.text(body))) ++body;
  r.firstBodyLine = body;

  if (dateSeen) {
    const DateTime dt = ParseHeaderDate(dateValue);
    f.date = dt.date;
    f.time = dt.time;
  }
  // Encoded words first: a reply prefix may stand inside one.
  f.heading = StripReplyPrefix(DecodeEncodedWord(subjectValue, 400));

  // Sender, then receiver (the mail type the sender decides is used there).
  const std::string_view sender = TrimLeft(senderValue);
  if (sender.starts_with("You") && r.kind == MessageKind::Mail) {
    f.mailType = MailType::Sent;
    f.sAddress = services.owner.mainAddress.view();
    f.sName = services.owner.name.view();
  } else if (senderSeen) {
    SplitSide(sender, Side::Sender, r.kind, services, f);
  }
  if (r.kind == MessageKind::News) {
    f.rAddress = "Unknown";
    f.rName = f.refNumber != 0 ? "Unknown" : "All";
  } else if (!receiverSeen) {
    f.rAddress = services.owner.mainAddress.view();
    f.rName = services.owner.name.view();
  } else {
    std::string_view receiver = Trim(receiverValue);
    if (receiver.ends_with("(X)")) receiver = TrimRight(receiver.substr(0, receiver.size() - 3));
    SplitSide(receiver, Side::Receiver, r.kind, services, f);
  }

  BodyEncoding encoding = bodyEncoding.result();
  if (contentType.type == "multipart" && !contentType.boundary.empty())
    r.bodyKind = SelectMimePart(lines, contentType.boundary, body, lines.size(), &encoding,
                                contentType.subtype == "alternative")
                     ? BodyKind::Html
                     : BodyKind::Plain;
  if (contentType.isBinary()) {
    for (std::size_t k = body; k < lines.size(); ++k) lines.markRemoved(k);
    return r;
  }
  DecodeBody(lines, body, encoding);
  return r;
}

}  // namespace vn::readers
