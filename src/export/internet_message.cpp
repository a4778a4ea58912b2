/*
 * Builds the text of an Internet message from an ExportMessage: header fields, the date field, the
 * mbox "From " separator line and the body. internetMessage writes the headers in a fixed order,
 * passing non-ASCII names and subjects through headerText, then the body converted to UTF-8 line
 * by line, with mboxrd quoting on request.
 */
#include "export/internet_message.h"

#include <cstdio>

#include "export/export_text.h"

namespace vn::exporting {
namespace {

bool plainAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x7F || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

/// "Name <address>", or the address alone, or the name alone.
std::string mailbox(const ExportPerson& p) {
  const bool nameKnown = !p.name.empty() && p.name != "Name Unknown";
  // Without an address only the name is written, even "Name Unknown"; without a known name only
  // the bracketed address.
  if (p.address.empty()) return headerText(p.name);
  if (!nameKnown) return "<" + p.address + ">";
  std::string name = p.name;
  if (plainAscii(name)) {
    // Quote the name when it holds a character with a meaning in addresses.
    if (name.find_first_of("()<>[]:;@\\,.\"") != std::string::npos) {
      std::string q = "\"";
      for (char c : name) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
      }
      name = q + "\"";
    }
  } else {
    name = headerText(name);
  }
  return name + " <" + p.address + ">";
}

std::string bracketed(const std::string& id) {
  // An empty identifier, or one already starting with '<', is kept as it is.
  if (id.empty() || id.front() == '<') return id;
  return "<" + id + ">";
}

void header(std::string* out, std::string_view name, const std::string& value, std::string_view eol) {
  out->append(name).append(": ").append(value).append(eol);
}

}  // namespace

std::string headerText(std::string_view text) {
  if (plainAscii(text)) return std::string(text);
  // Q-encoded words of at most 75 characters, split between characters.
  const std::string utf8 = windows1252ToUtf8(text);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out, word;
  const auto flush = [&] {
    if (word.empty()) return;
    if (!out.empty()) out += " ";
    out += "=?utf-8?Q?" + word + "?=";
    word.clear();
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // Sequence length from the UTF-8 lead byte, so a character's bytes never split across encoded
    // words.
    const std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::string piece;
    for (std::size_t k = i; k < i + len && k < utf8.size(); ++k) {
      const auto c = static_cast<unsigned char>(utf8[k]);
      if (c == ' ') {
        piece += '_';
      } else if (c < 0x80 && c > 0x20 && c != '=' && c != '?' && c != '_' && c != '"') {
        piece += static_cast<char>(c);
      } else {
        piece += '=';
        piece += kHex[c >> 4];
        piece += kHex[c & 15];
      }
    }
    // A word is closed before it would pass 60 characters, so with "=?utf-8?Q?" and "?=" each
    // encoded word stays at 72 or fewer.
    if (word.size() + piece.size() > 60) flush();
    word += piece;
    i += len;
  }
  flush();
  return out;
}

std::string rfcDate(int32_t date, int32_t time) {
  // Example: "Tue, 05 Jan 1999 08:05:00 -0000"; the zone is written as -0000.
  return weekdayName(date) + ", " + dayText(date) + " " + monthName(date) + " " + yearText(date) + " " +
         timeText(time, true) + " -0000";
}

std::string mboxFromLine(const ExportMessage& m) {
  std::string who = m.from.address;
  // An empty address, or one holding a blank or tab, would break the separator line's fields, so
  // MAILER-DAEMON is written instead.
  if (who.empty() || who.find_first_of(" \t") != std::string::npos) who = "MAILER-DAEMON";
  return "From " + who + " " + weekdayName(m.date) + " " + monthName(m.date) + " " + dayText(m.date) + " " +
         timeText(m.time, true) + " " + yearText(m.date);
}

std::string internetMessage(const ExportMessage& m, std::string_view eol, bool mboxrdQuote) {
  std::string out;
  out.reserve(m.text.size() + m.text.size() / 16 + 512);
  header(&out, "From", mailbox(m.from), eol);
  // Newsgroup messages name the group, from the database description, instead of a To header.
  if (m.kind == DatabaseKind::Newsgroup) {
    header(&out, "Newsgroups", headerText(m.database), eol);
  } else if (!m.to.name.empty() || !m.to.address.empty()) {
    header(&out, "To", mailbox(m.to), eol);
  }
  if (!m.copies.empty()) {
    std::string cc;
    for (const ExportPerson& p : m.copies) cc += (cc.empty() ? "" : ", ") + mailbox(p);
    header(&out, "Cc", cc, eol);
  }
  header(&out, "Subject", headerText(m.subject), eol);
  header(&out, "Date", rfcDate(m.date, m.time), eol);
  if (!m.messageId.empty()) header(&out, "Message-ID", bracketed(m.messageId), eol);
  if (!m.references.empty()) header(&out, "References", bracketed(m.references), eol);
  header(&out, "MIME-Version", "1.0", eol);
  header(&out, "Content-Type", "text/plain; charset=utf-8", eol);
  header(&out, "Content-Transfer-Encoding", "8bit", eol);
  out.append(eol);
  for (std::string_view line : splitLines(m.text)) {
    if (mboxrdQuote) {
      std::size_t k = 0;
      while (k < line.size() && line[k] == '>') ++k;
      // A line reading "From " after any run of '>' gains one more, so ">From x" becomes ">>From
      // x".
      if (line.substr(k, 5) == "From ") out += '>';
    }
    // The header declares 8-bit UTF-8, so each line is converted here and ended by the caller's
    // eol.
    out.append(windows1252ToUtf8(line)).append(eol);
  }
  return out;
}

}  // namespace vn::exporting
