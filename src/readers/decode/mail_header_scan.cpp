#include "readers/decode/mail_header_scan.h"

#include <algorithm>

#include "readers/decode/header_address.h"
#include "readers/decode/header_date.h"
#include "readers/decode/mime_header.h"
#include "readers/decode/mime_part.h"
#include "readers/decode/owner_match.h"
#include "readers/decode/text_util.h"

namespace vn::readers {

namespace {

/// Body kind and boundary of a header (the parts both scans share).
struct MimeState {
  BodyKind kind = BodyKind::Plain;
  bool multipart = false;
  bool boundaryMissing = false;
  std::string boundary;

  void scan(std::string_view line, std::string_view u) {
    if (u.starts_with("CONTENT-TYPE: TEXT/HTML")) {
      kind = BodyKind::Html;
    } else if (u.starts_with("CONTENT-TYPE: TEXT/ENRI")) {
      kind = BodyKind::Enriched;
    } else if (u.starts_with("CONTENT-TYPE: MULTIPART") && !u.starts_with("CONTENT-TYPE: MULTIPART/DIGEST")) {
      multipart = true;
      boundaryMissing = !(line.size() > 32 && FindBoundary(line, 24, boundary));
    } else if (multipart && boundaryMissing && line.size() > 9) {
      boundaryMissing = !FindBoundary(line, 1, boundary);
    }
  }
  bool usable() const { return multipart && !boundaryMissing; }
};

}  // namespace

MailHeaderResult ScanMailHeader(MessageLines& lines, std::size_t first, std::string_view formatName,
                                const OwnerIdentity& owner) {
  MailHeaderResult r;
  MimeState mime;
  std::string upper;
  std::string_view from, date, subject, to;
  bool haveDate = false;
  std::size_t i = first;
  for (; i < lines.size(); ++i) {
    const std::string_view line = lines.text(i);
    if (IsBlank(line)) break;
    UpperInto(line, upper, 100);
    const std::string_view u = upper;
    if (u.starts_with("FROM:")) {
      from = Sub(line, 5, 95);
    } else if (u.starts_with("DATE:")) {
      date = Sub(line, 5, 95);
      haveDate = true;
    } else if (u.starts_with("SUBJECT:")) {
      subject = Sub(line, 8, 92);
    } else if (u.starts_with("TO:")) {
      to = Sub(line, 3, 97);
    } else if (u.starts_with("NEWSGROUPS:")) {
      return r;  // mail readers skip news articles
    }
    mime.scan(line, u);
  }
  if (mime.multipart && mime.boundaryMissing) return r;
  r.accepted = true;
  r.bodyKind = mime.kind;
  r.firstBodyLine = std::min(i + 1, lines.size());

  HeaderFields& f = r.fields;
  if (haveDate) {
    const DateTime dt = ParseMailDate(date, formatName);
    f.date = dt.date;
    f.time = dt.time;
  }
  f.heading = StripReplyPrefix(subject);
  StoreNewsAddress(from, Side::Sender, f);
  StoreNewsAddress(to, Side::Receiver, f);
  f.mailType = MatchOwner::decide(owner, f.sAddress, f.rAddress);
  if (f.mailType == MailType::Sent)
    f.sName = owner.name.view();
  else
    f.rName = owner.name.view();

  if (mime.usable()) {
    if (TrimRight(formatName) == "Outlook Express 5 Mail") {
      r.boundary = mime.boundary;
    } else {
      r.bodyKind = SelectMimePart(lines, mime.boundary, r.firstBodyLine, lines.size()) ? BodyKind::Html
                                                                                       : BodyKind::Plain;
    }
  }
  return r;
}

bool ScanMimeHeader(MessageLines& lines, std::size_t count, std::size_t& index) {
  count = std::min(count, lines.size());
  MimeState mime;
  std::string upper;
  std::size_t i = index;
  for (; i < count; ++i) {
    const std::string_view line = lines.text(i);
    if (IsBlank(line)) break;
    UpperInto(line, upper, 100);
    mime.scan(line, upper);
  }
  while (i < count && IsBlank(lines.text(i))) ++i;
  index = i;
  if (mime.usable()) return SelectMimePart(lines, mime.boundary, i, count);
  if (mime.kind == BodyKind::Html) return true;
  return i < count && FindNoCase(Sub(lines.text(i), 0, 20), "HTML") != std::string_view::npos;
}

}  // namespace vn::readers
