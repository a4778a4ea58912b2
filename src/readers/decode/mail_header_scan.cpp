#include "readers/decode/mail_header_scan.h"

#include <algorithm>

#include "readers/decode/body_encoding.h"
#include "readers/decode/encoded_word.h"
#include "readers/decode/header_address.h"
#include "readers/decode/header_date.h"
#include "readers/decode/mime_header.h"
#include "readers/decode/mime_part.h"
#include "readers/decode/owner_match.h"
#include "base/text_util.h"

namespace vn::readers {

namespace {

/// Body kind, boundary and encoding of a header (the parts both scans share).
/// Fields are given unfolded.
struct MimeState {
  BodyKind kind = BodyKind::Plain;
  ContentType type;
  BodyEncodingScan encoding;

  void scan(std::string_view field) {
    encoding.line(field);
    if (!StartsWithNoCase(field, "Content-Type:")) return;
    type = ParseContentType(field.substr(13));
    if (type.is("text", "html")) kind = BodyKind::Html;
    if (type.is("text", "enriched")) kind = BodyKind::Enriched;
  }
  /// A multipart body with a boundary (a digest is kept whole).
  bool usable() const { return type.type == "multipart" && type.subtype != "digest" && !type.boundary.empty(); }
  /// Selects the text part and decodes it (or the whole body).
  bool select(MessageLines& lines, std::size_t first, std::size_t end) {
    if (type.isBinary()) {  // a message that is one image or file: no text
      for (std::size_t k = first; k < end; ++k) lines.markRemoved(k);
      return false;
    }
    BodyEncoding kept = encoding.result();
    if (usable()) {
      kind = SelectMimePart(lines, type.boundary, first, end, &kept, type.subtype == "alternative")
                 ? BodyKind::Html
                 : BodyKind::Plain;
    }
    if (end >= lines.size()) DecodeBody(lines, first, kept);
    return kind == BodyKind::Html;
  }
};

}  // namespace

MailHeaderResult ScanMailHeader(MessageLines& lines, std::size_t first, std::string_view formatName,
                                const OwnerIdentity& owner) {
  MailHeaderResult r;
  MimeState mime;
  std::string upper, line;
  std::string from, date, subject, to;
  bool haveDate = false;
  std::size_t i = first;
  std::size_t bodyStart = lines.size();
  const bool becky = TrimRight(formatName) == "Becky Mail";
  for (; i < lines.size(); ++i) {
    if (IsBlank(lines.text(i))) {
      bodyStart = i + 1;
      break;
    }
    if (IsFoldLine(lines.text(i))) continue;  // a continuation without a field before it
    // (Becky writes lines of its own into the header: it runs to the empty line.)
    if (i > first && !becky && !IsFieldLine(lines.text(i))) {
      bodyStart = i;  // no empty line: the body follows the header at once
      break;
    }
    i = UnfoldField(lines, i, lines.size(), line);
    UpperInto(line, upper, 100);
    const std::string_view u = upper;
    if (u.starts_with("FROM:")) {
      from = Sub(line, 5, 400);
    } else if (u.starts_with("DATE:")) {
      date = Sub(line, 5, 95);
      haveDate = true;
    } else if (u.starts_with("SUBJECT:")) {
      subject = Sub(line, 8);
    } else if (u.starts_with("TO:")) {
      to = Sub(line, 3, 400);
    } else if (u.starts_with("NEWSGROUPS:")) {
      return r;  // mail readers skip news articles
    }
    mime.scan(line);
  }
  r.accepted = true;
  r.firstBodyLine = bodyStart;

  HeaderFields& f = r.fields;
  if (haveDate) {
    const DateTime dt = ParseMailDate(date, formatName);
    f.date = dt.date;
    f.time = dt.time;
  }
  // Encoded words first: a reply prefix may stand inside one.
  f.heading = StripReplyPrefix(DecodeEncodedWord(subject, 400));
  StoreNewsAddress(from, Side::Sender, f);
  StoreNewsAddress(to, Side::Receiver, f);
  f.mailType = MatchOwner::decide(owner, f.sAddress, f.rAddress);
  if (f.mailType == MailType::Sent)
    f.sName = owner.name.view();
  else
    f.rName = owner.name.view();

  if (mime.usable() && TrimRight(formatName) == "Outlook Express 5 Mail") {
    r.boundary = mime.type.boundary;  // that reader selects the part itself
    r.bodyKind = mime.kind;
    return r;
  }
  mime.select(lines, r.firstBodyLine, lines.size());
  r.bodyKind = mime.kind;
  return r;
}

bool ScanMimeHeader(MessageLines& lines, std::size_t count, std::size_t& index) {
  count = std::min(count, lines.size());
  MimeState mime;
  std::string line;
  std::size_t i = index;
  for (; i < count; ++i) {
    if (IsBlank(lines.text(i))) break;
    if (IsFoldLine(lines.text(i))) continue;
    i = UnfoldField(lines, i, count, line);
    mime.scan(line);
  }
  while (i < count && IsBlank(lines.text(i))) ++i;
  index = i;
  const bool looksHtml = i < count && FindNoCase(Sub(lines.text(i), 0, 20), "HTML") != std::string_view::npos;
  const bool declared = mime.usable() || mime.kind == BodyKind::Html;
  const bool html = mime.select(lines, i, count);
  return declared ? html : looksHtml;
}

}  // namespace vn::readers
