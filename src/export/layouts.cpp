/*
 * Builds the header lines of each text export format from one ExportMessage and assembles them
 * into whole messages. headerLines picks the mail, newsgroup or forum layout by the message's
 * database kind. Each of those picks the format's own lines in a switch whose default is the
 * report layout. formatMessage and clipboardText pass every line through putLine, which applies
 * the ANSI-to-ASCII option and ends the line with "\r\n", then add the message text through
 * appendText.
 */
#include "export/layouts.h"

#include <cstdio>

namespace vn::exporting {
namespace {

using F = ExportFormat;

std::string num(uint32_t n) { return std::to_string(n); }

/// "From ???@??? " weekday " " month " " day " " time " " year
std::string fromLine(const ExportMessage& m, const std::string& time) {
  return "From ???@??? " + weekdayName(m.date) + " " + monthName(m.date) + " " + dayText(m.date) + " " + time +
         " " + yearText(m.date);
}

/// weekday ", " day " " month " " year " " time, the mail "Date: " value.
std::string mailDate(const ExportMessage& m) {
  return weekdayName(m.date) + ", " + dayText(m.date) + " " + monthName(m.date) + " " + yearText(m.date) + " " +
         timeText(m.time, false);
}

// TAPCIS and OzWin II get their own forum headers; every other format, the report included, gets
// the labelled lines after the switch. Both forum headers always write the time as 00:00:00.
std::vector<std::string> forumLines(F f, const ExportMessage& m) {
  const std::string from = m.from.shown(), to = m.to.shown();
  switch (f) {
    case F::Tapcis:
      return {"#: " + num(m.number) + " S" + num(m.sectionNumber) + "/" + m.section + "  [" + m.database + "]",
              "    " + shortDate(m.date) + " 00:00:00 ",
              "Sb: " + (m.refNumber ? "#" + num(m.refNumber) + "-" : std::string()) + m.subject,
              "Fm: " + from, "To: " + to};
    case F::OzWin: {
      std::string par = m.refNumber ? num(m.refNumber) : std::string();
      // Pads the parent number with blanks to 11 characters so "Chd:" keeps its column: reference
      // 4521 gives "4521" and seven blanks. A uint32_t has at most 10 digits, so the resize never
      // cuts digits.
      par.resize(11, ' ');
      return {"#: " + num(m.number) + " S" + num(m.sectionNumber) + "/" + m.section + "  (CIS:" + m.database + ")",
              "    " + shortDate(m.date) + " 00:00:00 ",
              "Sb: " + m.subject,
              "Fm: " + from,
              "To: " + to,
              "Replies:      TID:           Par: " + par + "Chd:           Sib:"};
    }
    default:
      break;
  }
  std::vector<std::string> r = {"Subject: " + m.subject, "From: " + from,          "To: " + to,
                                "Date: " + shortDate(m.date), "Forum: " + m.database,
                                "MsgNo: " + num(m.number)};
  // The reply note goes on the last line, e.g. "MsgNo: 812 (reply to 790)".
  if (m.refNumber) r.back() += " (reply to " + num(m.refNumber) + ")";
  return r;
}

/// A sender or receiver in the layouts that other mail and news programs
/// read back (Eudora, Generic Mail Type 1 and 2, Unix News): the name with
/// the address in angle brackets, so that importing the file again finds
/// the same person. The report (print, clipboard) shows the name alone.
std::string mailPerson(F f, const ExportPerson& p) {
  const bool internet = f == F::Eudora || f == F::GenericMail1 || f == F::GenericMail2 || f == F::UnixNews;
  const std::string shown = p.shown();
  // The name stands alone also when there is no address, or when shown() already fell back to the
  // address, so no line reads "a@b <a@b>". Name "Ann Lee" with address "ann@host" gives "Ann Lee
  // <ann@host>" in Eudora but "Ann Lee" in TAPCIS.
  if (!internet || p.address.empty() || shown == p.address) return shown;
  return shown + " <" + p.address + ">";
}

std::vector<std::string> newsLines(F f, const ExportMessage& m) {
  const std::string date = longDate(m.date) + " 00:00:00 ";
  const std::string lead = f == F::UnixNews ? "" : " ";
  std::vector<std::string> r;
  if (f == F::UnixNews)
    r.push_back("From ???@??? " + weekdayName(m.date) + " " + monthName(m.date) + " " + dayText(m.date) +
                " 00:00:00 " + yearText(m.date));
  r.push_back(lead + "From: " + mailPerson(f, m.from));
  r.push_back(lead + "Newsgroups: " + m.database);
  r.push_back(lead + "Date: " + date);
  r.push_back(lead + "Subject: " + m.subject);
  r.push_back(lead + "Message-ID: " + m.messageId);
  // References is written only for a reply (nonzero refNumber), with the stored references text as
  // it is.
  if (m.refNumber) r.push_back(lead + "References: " + m.references);
  return r;
}

std::vector<std::string> mailLines(F f, const ExportMessage& m) {
  const std::string from = mailPerson(f, m.from), to = mailPerson(f, m.to);
  // This report order is the default layout and also the body of Generic Mail Type 2, which only
  // puts a separator line before it.
  const std::vector<std::string> report = {"From: " + from, "Date: " + mailDate(m), "Subject: " + m.subject,
                                           "To: " + to};
  switch (f) {
    case F::GenericMail2: {
      std::vector<std::string> r = {fromLine(m, timeText(m.time, false))};
      r.insert(r.end(), report.begin(), report.end());
      return r;
    }
    case F::Eudora:
      // An out-box message in Eudora has no Date line and puts To before From.
      if (m.outbox)
        return {fromLine(m, timeText(m.time, false)), "To: " + to, "From: " + from, "Subject: " + m.subject};
      return {fromLine(m, timeText(m.time, false)), "Date: " + mailDate(m), "From: " + from, "To: " + to,
              "Subject: " + m.subject};
    case F::Tapcis:
      return {"#: " + num(m.number) + " S0/CompuServe Mail  [MAIL]",
              "    " + shortDate(m.date) + "  " + timeText(m.time, true), "Sb: " + m.subject, "Fm: " + from,
              "To: " + to};
    case F::OzWin:
      if (m.outbox)
        return {"Date:  " + shortDate(m.date) + " " + timeText(m.time, true) + "  MsgID: OUTBOX", "MgTo:  " + to,
                "Subj:  " + m.subject};
      return {"Date:  " + shortDate(m.date) + " " + timeText(m.time, true) + "  MsgID:             ToID: " + to,
              "From:  " + from, "Subj:  " + m.subject,
              "Chrg:          Imp:        Sens:        Receipt:       Parts: "};
    default:
      return report;
  }
}

void putLine(const std::string& line, const TextOptions& o, std::string* out) {
  // Only the bytes appended here are converted; what `out` held before this call is left as it is.
  const std::size_t from = out->size();
  out->append(line);
  if (o.ansiToAscii)
    for (std::size_t i = from; i < out->size(); ++i) (*out)[i] = ansiToAscii((*out)[i]);
  out->append("\r\n");
}

}  // namespace

std::vector<std::string> headerLines(ExportFormat f, const ExportMessage& m) {
  switch (m.kind) {
    case DatabaseKind::Mail:
      return mailLines(f, m);
    case DatabaseKind::Newsgroup:
      return newsLines(f, m);
    // Forum and None both leave the switch, so a message with no database kind is laid out like a
    // forum message.
    case DatabaseKind::Forum:
    case DatabaseKind::None:
      break;
  }
  return forumLines(f, m);
}

// Csv has no case in any layout switch, so every layout function takes its default branch, and
// mailPerson gives names without addresses.
std::vector<std::string> reportLines(const ExportMessage& m) {
  // A format with no layout of its own falls through to the report.
  return headerLines(ExportFormat::Csv, m);
}

std::vector<std::pair<std::string, std::string>> printFields(const ExportMessage& m) {
  const std::string from = m.from.shown(), to = m.to.shown();
  switch (m.kind) {
    case DatabaseKind::Mail:
      return {{"From:", from}, {"Date:", mailDate(m)}, {"Subject:", m.subject}, {"To:", to}};
    case DatabaseKind::Newsgroup:
      return {{"From:", from},
              {"To:", to},
              {"Newsgroups:", m.database},
              {"Date:", longDate(m.date)},
              {"Subject:", m.subject},
              {"Message-Id:", m.messageId},
              {"References:", m.references}};
    case DatabaseKind::Forum:
    case DatabaseKind::None:
      break;
  }
  // The reply note is added to the message number as in the forum report lines.
  std::string msgNo = num(m.number);
  if (m.refNumber) msgNo += " (reply to " + num(m.refNumber) + ")";
  return {{"Subject:", m.subject}, {"From:", from},        {"To:", to},
          {"Date:", longDate(m.date)}, {"Forum:", m.database}, {"MsgNo:", msgNo}};
}

std::string formatMessage(ExportFormat f, const ExportMessage& m, const TextOptions& o) {
  std::string out;
  // Reserves the text size plus 512 bytes for the header lines and their line ends.
  out.reserve(m.text.size() + 512);
  for (const std::string& line : headerLines(f, m)) putLine(line, o, &out);
  // The empty line between headers and text; the "\r\n" after the text is the empty line that
  // parts this message from the next.
  out.append("\r\n");
  appendText(m.text, o, "\r\n", &out);
  out.append("\r\n");
  return out;
}

std::string clipboardText(const ExportMessage& m, const TextOptions& o) {
  // The rules are 64 dashes. The banner and "End Of Quote" lines also go through putLine, so the
  // ANSI option applies to them too.
  const std::string dashes(64, '-');
  std::string out;
  putLine(dashes, o, &out);
  putLine(m.kind == DatabaseKind::Mail ? "         Mail retrieved by Varnolt Message Archiver            "
                                       : "         Message retrieved by Varnolt Message Archiver         ",
          o, &out);
  putLine(dashes, o, &out);
  for (const std::string& line : reportLines(m)) putLine(line, o, &out);
  putLine(dashes, o, &out);
  appendText(m.text, o, "\r\n", &out);
  out.append("\r\n");
  putLine(dashes, o, &out);
  putLine("                            End Of Quote                        ", o, &out);
  putLine(dashes, o, &out);
  out.append("\r\n");
  return out;
}

std::string ExportPerson::shown() const {
  // An empty name or "Name Unknown" gives the address instead; when the address is empty too, the
  // name is returned as it is.
  if (name.empty() || name == "Name Unknown") return address.empty() ? name : address;
  return name;
}

}  // namespace vn::exporting
