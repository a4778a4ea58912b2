#include "readers/decode/mime_part.h"

#include <algorithm>
#include <string>

#include "readers/decode/mime_header.h"
#include "base/text_util.h"

namespace vn::readers {

namespace {

// Deeper nesting than this is not followed (a hostile message could nest
// without end); such parts count as attachments.
constexpr int kMaxDepth = 12;

// "--boundary" at the start of the line, then "--" (the close delimiter) or
// nothing but blanks and tabs.
enum class Delimiter { None, Part, Close };

Delimiter DelimiterOf(std::string_view line, std::string_view boundary) {
  if (line.size() < boundary.size() + 2 || !line.starts_with("--") || line.substr(2, boundary.size()) != boundary)
    return Delimiter::None;
  std::string_view rest = line.substr(2 + boundary.size());
  const bool close = rest.starts_with("--");
  if (close) rest.remove_prefix(2);
  if (rest.find_first_not_of(" \t") != std::string_view::npos) return Delimiter::None;
  return close ? Delimiter::Close : Delimiter::Part;
}

// What a part's header says.
struct PartHeader {
  ContentType type;
  BodyEncoding encoding;
  bool attachment = false;  // Content-Disposition: attachment
  std::size_t bodyStart = 0;
};

// Reads the part header from `i` to its blank line (or `end`).
PartHeader ReadPartHeader(const MessageLines& lines, std::size_t i, std::size_t end) {
  PartHeader h;
  BodyEncodingScan encoding;
  std::string field;
  for (; i < end; ++i) {
    const std::string_view line = lines.text(i);
    if (IsBlank(line)) {
      ++i;
      break;
    }
    if (IsFoldLine(line)) continue;  // a continuation the field before it has taken
    i = UnfoldField(lines, i, end, field);
    encoding.line(field);
    if (StartsWithNoCase(field, "Content-Type:")) {
      h.type = ParseContentType(std::string_view(field).substr(13));
    } else if (StartsWithNoCase(field, "Content-Disposition:")) {
      h.attachment = StartsWithNoCase(TrimLeft(std::string_view(field).substr(20)), "attachment");
    }
  }
  h.encoding = encoding.result();
  h.bodyStart = std::min(i, end);
  return h;
}

// The text part chosen inside one multipart body.
struct Choice {
  bool found = false;
  BodyKind kind = BodyKind::Plain;
  std::size_t first = 0, end = 0;  // its body lines
  BodyEncoding encoding;
};

BodyKind KindOf(const ContentType& t) {
  if (t.subtype == "html") return BodyKind::Html;
  if (t.subtype == "enriched") return BodyKind::Enriched;
  return BodyKind::Plain;
}

// A text part a reader can show: no type at all (plain text in MIME),
// text/plain, text/html or text/enriched.
bool IsShownText(const ContentType& t) {
  if (t.type.empty()) return true;
  return t.type == "text" && (t.subtype == "plain" || t.subtype == "html" || t.subtype == "enriched");
}

// Chooses the text part of the multipart body [first, end) with `boundary`:
// in an alternative the plain part (else the first other text part), in any
// other multipart (mixed, signed, related, ...) the first text part that is
// no attachment, looking into nested multiparts.
Choice Choose(const MessageLines& lines, std::string_view boundary, bool alternative, std::size_t first,
              std::size_t end, int depth) {
  Choice chosen, fallback;
  std::size_t i = first;
  // Skip the preamble.
  while (i < end && DelimiterOf(lines.text(i), boundary) != Delimiter::Part) ++i;
  while (i < end) {
    const std::size_t partStart = i + 1;
    std::size_t partEnd = partStart;
    Delimiter next = Delimiter::None;
    while (partEnd < end && (next = DelimiterOf(lines.text(partEnd), boundary)) == Delimiter::None) ++partEnd;
    const PartHeader h = ReadPartHeader(lines, partStart, partEnd);
    Choice c;
    if (h.type.type == "multipart" && !h.type.boundary.empty() && depth < kMaxDepth) {
      c = Choose(lines, h.type.boundary, h.type.subtype == "alternative", h.bodyStart, partEnd, depth + 1);
    } else if (IsShownText(h.type)) {
      // The line break before a delimiter belongs to the delimiter.
      const std::size_t bodyEnd =
          partEnd > h.bodyStart && lines.text(partEnd - 1).empty() && next != Delimiter::None ? partEnd - 1 : partEnd;
      c = Choice{true, KindOf(h.type), h.bodyStart, bodyEnd, h.encoding};
    }
    if (c.found) {
      if (alternative) {
        if (c.kind == BodyKind::Plain) return c;
        if (!chosen.found) chosen = c;
      } else if (!h.attachment) {
        return c;
      } else if (!fallback.found) {
        fallback = c;
      }
    }
    if (next != Delimiter::Part) break;
    i = partEnd;
  }
  return chosen.found ? chosen : fallback;
}

}  // namespace

bool SelectMimePart(MessageLines& lines, std::string_view boundary, std::size_t first, std::size_t end,
                    BodyEncoding* keptEncoding, bool alternative) {
  if (keptEncoding) *keptEncoding = BodyEncoding{};
  if (boundary.empty()) return false;
  end = std::min(end, lines.size());
  const Choice c = Choose(lines, boundary, alternative, first, end, 0);
  if (!c.found) {
    // No text part: the preamble is all the text there is.
    bool preamble = true;
    for (std::size_t i = first; i < end; ++i) {
      if (preamble && DelimiterOf(lines.text(i), boundary) != Delimiter::None) preamble = false;
      if (!preamble) lines.markRemoved(i);
    }
    return false;
  }
  for (std::size_t i = first; i < end; ++i)
    if (i < c.first || i >= c.end) lines.markRemoved(i);
  if (keptEncoding) *keptEncoding = c.encoding;
  return c.kind == BodyKind::Html;
}

}  // namespace vn::readers
