#include "wordindex/message_text.h"

#include <algorithm>
#include <cstddef>

#include "wordindex/lexer.h"

namespace vn::wordindex {

namespace {

constexpr std::size_t npos = std::string_view::npos;

/// Case-insensitive search of an upper-case needle.
std::size_t findUpper(std::string_view hay, std::string_view needle, std::size_t from = 0) {
  if (needle.empty() || hay.size() < needle.size()) return npos;
  for (std::size_t k = from; k + needle.size() <= hay.size(); ++k) {
    std::size_t m = 0;
    while (m < needle.size() && upperChar(static_cast<unsigned char>(hay[k + m])) == needle[m]) ++m;
    if (m == needle.size()) return k;
  }
  return npos;
}

bool startsUpper(std::string_view s, std::string_view upperPrefix) {
  return s.size() >= upperPrefix.size() && findUpper(s.substr(0, upperPrefix.size()), upperPrefix) == 0;
}

/// The line that starts at `at` (without its line end) and where the next
/// one starts.
std::string_view lineAt(std::string_view text, std::size_t at, std::size_t* nextStart) {
  std::size_t lf = text.find('\n', at);
  std::size_t end = lf == npos ? text.size() : lf;
  *nextStart = lf == npos ? text.size() : lf + 1;
  std::string_view line = text.substr(at, end - at);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

/// Start of the first line after an empty line at or after `from` (within
/// `limit`), or npos.
std::size_t afterEmptyLine(std::string_view text, std::size_t from, std::size_t limit) {
  std::size_t at = from;
  while (at < limit) {
    std::size_t next;
    std::string_view line = lineAt(text, at, &next);
    if (line.empty()) return std::min(next, limit);
    if (next <= at) break;
    at = next;
  }
  return npos;
}

/// Start of the next line that begins with "--" + boundary, from `from`.
std::size_t findBoundaryLine(std::string_view text, std::string_view boundary, std::size_t from) {
  std::size_t at = from;
  while (at < text.size()) {
    std::size_t next;
    std::string_view line = lineAt(text, at, &next);
    if (line.size() >= boundary.size() + 2 && line.substr(0, 2) == "--" &&
        line.substr(2, boundary.size()) == boundary)
      return at;
    at = next;
  }
  return npos;
}

/// The body of the header section [start, limit): after its empty line, up to
/// a "begin" line when the header names UUENCODE.
std::string_view bodyAfterHeader(std::string_view text, std::size_t start, std::size_t limit) {
  std::size_t body = afterEmptyLine(text, start, limit);
  if (body == npos) return {};
  std::size_t end = limit;
  if (findUpper(text.substr(start, body - start), "UUENCODE") != npos) {
    std::size_t at = body;
    while (at < limit) {
      std::size_t next;
      std::string_view line = lineAt(text, at, &next);
      if (line.substr(0, 5) == "begin") {
        end = at;
        break;
      }
      at = next;
    }
  }
  return text.substr(body, end - body);
}

/// The boundary named after "BOUNDARY=" in the 161 characters from `from`.
std::string_view boundaryValue(std::string_view text, std::size_t from) {
  std::string_view window = text.substr(from, 161);
  std::size_t b = findUpper(window, "BOUNDARY=");
  if (b == npos) return {};
  std::size_t at = from + b + 9;
  if (at < text.size() && text[at] == '"') ++at;
  std::size_t end = at;
  while (end < text.size() && end - at < 40 && text[end] != '"' && text[end] != '\r' && text[end] != '\n')
    ++end;
  return text.substr(at, end - at);
}

/// The first text/plain part of a multipart body, from `from` on.
std::string_view plainPart(std::string_view text, std::string_view boundary, std::size_t from) {
  std::size_t at = findBoundaryLine(text, boundary, from);
  while (at != npos) {
    std::size_t partStart;
    lineAt(text, at, &partStart);
    std::size_t nextBoundary = findBoundaryLine(text, boundary, partStart);
    std::size_t partEnd = nextBoundary == npos ? text.size() : nextBoundary;
    // The first 10 lines of the part.
    std::size_t tenEnd = partStart;
    for (int k = 0; k < 10 && tenEnd < partEnd; ++k) lineAt(text, tenEnd, &tenEnd);
    tenEnd = std::min(tenEnd, partEnd);
    if (findUpper(text.substr(partStart, tenEnd - partStart), "TEXT/PLAIN") != npos)
      return bodyAfterHeader(text, partStart, partEnd);
    at = nextBoundary;
  }
  return {};
}

}  // namespace

std::string_view withoutFooter(const CharTables& tables, std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);

  // A last word beginning "REPL" takes its whole line with it.
  std::size_t end = text.size();
  while (end > 0 && tables.startWord[static_cast<unsigned char>(text[end - 1])] != 0) --end;
  std::size_t start = end;
  while (start > 0 && tables.startWord[static_cast<unsigned char>(text[start - 1])] == 0) --start;
  if (end > start && startsUpper(text.substr(start, end - start), "REPL")) {
    std::size_t lineStart = text.rfind('\n', start == 0 ? 0 : start - 1);
    text = text.substr(0, lineStart == npos ? 0 : lineStart);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  }

  // The last paragraph break: two or more line feeds with only characters
  // below "0" between them, and some text before it.
  for (std::size_t lf = text.rfind('\n'); lf != npos && lf > 0; lf = text.rfind('\n', lf - 1)) {
    std::size_t k = lf;
    int feeds = 1;
    std::size_t cut = lf;
    while (k > 0 && static_cast<unsigned char>(text[k - 1]) < '0') {
      --k;
      if (text[k] == '\n') {
        ++feeds;
        cut = k;
      }
    }
    if (feeds >= 2) {
      if (k == 0) break;  // nothing but separators before: one paragraph
      text = text.substr(0, cut);
      while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
      return text;
    }
  }
  return text;
}

std::string_view mailBodyForIndexing(std::string_view text) {
  // The first of the first 31 lines that shows an Internet header.
  std::size_t start = npos;
  std::size_t at = 0;
  for (int line = 0; line < 31 && at < text.size(); ++line) {
    std::size_t next;
    std::string_view l = lineAt(text, at, &next);
    if (startsUpper(l, "CONTENT-TYPE:") || startsUpper(l, "MESSAGE-ID:") || startsUpper(l, "X-MAILER:")) {
      start = at;
      break;
    }
    at = next;
  }
  if (start == npos) return text;

  // A Content-Type line of that header decides between one body and the
  // parts of a multipart body.
  for (at = start; at < text.size();) {
    std::size_t next;
    std::string_view l = lineAt(text, at, &next);
    if (l.empty()) break;
    if (startsUpper(l, "CONTENT-TYPE:")) {
      const std::size_t colon = at + 13;
      std::string_view value = text.substr(colon, 40);
      if (findUpper(value, "TEXT/PLAIN") != npos) return bodyAfterHeader(text, at, text.size());
      if (findUpper(value, "MULTI") != npos) {
        std::string_view boundary = boundaryValue(text, colon);
        return boundary.empty() ? std::string_view() : plainPart(text, boundary, next);
      }
      break;
    }
    at = next;
  }
  return bodyAfterHeader(text, start, text.size());
}

}  // namespace vn::wordindex
