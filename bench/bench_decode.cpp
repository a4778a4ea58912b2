// Throughput of the message decoders on generated mail: HtmlToText over HTML
// bodies, and SelectMimePart + AssembleBody over multipart messages (text,
// HTML alternative and a base64 attachment). Prints MB/s of input per second
// of process CPU time (the build machines are shared, so wall time says
// little).

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "readers/decode/body_assembly.h"
#include "readers/decode/html_text.h"
#include "readers/decode/message_lines.h"
#include "readers/decode/mime_part.h"

using namespace vn::readers;

namespace {

// "Grüße" puts multi-byte UTF-8 text into the bodies.
const char* const kWords[] = {"archive", "message", "the",  "forum",   "thread", "and",   "reply",
                              "section", "a",       "mail", "subject", "of",     "Grüße", "newsgroup"};

// Advances the caller's linear congruential state in place, so successive sentences from one seed
// differ. Bits 16 and up pick the word.
std::string Sentence(unsigned& rng, int words) {
  std::string s;
  for (int i = 0; i < words; ++i) {
    rng = rng * 1103515245u + 12345u;
    if (i) s += ' ';
    s += kWords[(rng >> 16) % (sizeof kWords / sizeof *kWords)];
  }
  return s;
}

// An HTML mail body of about `size` bytes: paragraphs, links, lists,
// entities, a table, as mail programs write them.
std::string HtmlBody(unsigned rng, std::size_t size) {
  // The head holds a title and a style block, which the converter meets before any body text.
  std::string h = "<html><head><title>Newsletter</title><style>p {margin:0}</style></head><body>\r\n";
  int n = 0;
  // size must be at least 200, or the unsigned subtraction wraps. The callers pass 6,000 and
  // 10,000 or more.
  while (h.size() < size - 200) {
    // Cycles through five block kinds. n also numbers the links.
    switch (n++ % 5) {
      case 0:
        // Mixes named entities with a literal "=E9", as real mail bodies do.
        h += "<p>" + Sentence(rng, 40) + " &amp; caf&eacute; &nbsp;=E9</p>\r\n";
        break;
      case 1:
        h += "<div><a href=\"http://www.example.com/archive/" + std::to_string(n) + "\">" +
             Sentence(rng, 4) + "</a></div>\r\n";
        break;
      case 2:
        h += "<ul><li>" + Sentence(rng, 8) + "<li>" + Sentence(rng, 8) + "</ul>\r\n";
        break;
      case 3:
        h += "<table><tr><td>" + Sentence(rng, 3) + "</td><td>" + Sentence(rng, 3) +
             "</td></tr></table>\r\n";
        break;
      default:
        h += "<font face=\"Arial\" size=2><b>" + Sentence(rng, 12) + "</b></font><br>\r\n";
    }
  }
  return h + "</body></html>\r\n";
}

// The message begins at its first boundary line, with no header. The outer part is mixed under
// =_b1, and the inner alternative under =_b2.
std::string MultipartMessage(unsigned rng) {
  std::string m =
      "--=_b1\r\nContent-Type: multipart/alternative; boundary=\"=_b2\"\r\n\r\n--=_b2\r\n"
      "Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
  for (int i = 0; i < 60; ++i) m += Sentence(rng, 12) + "\r\n";
  m += "--=_b2\r\nContent-Type: text/html\r\n\r\n" + HtmlBody(rng, 6000) + "--=_b2--\r\n";
  m += "--=_b1\r\nContent-Type: application/pdf; name=x.pdf\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  // The attachment is 150 lines of 76 letters, about 11.7 KB of base64.
  for (int i = 0; i < 150; ++i) m += std::string(76, static_cast<char>('A' + i % 26)) + "\r\n";
  return m + "--=_b1--\r\n";
}

// Process CPU time in seconds.
double CpuNow() {
  timespec ts{};
  // Counts CPU time of all threads of the process, which is unaffected by other load on the
  // machine.
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

double Seconds(double a, double b) {
  return b - a;
}

}  // namespace

int main() {
  // HtmlToText: 10 bodies of 10 to 60 KB (about 350 KB).
  std::vector<std::string> html;
  std::size_t htmlBytes = 0;
  for (unsigned i = 0; i < 10; ++i) {
    // Bodies of 10,000 to 55,000 bytes from seeds 1 to 10, so each body differs.
    html.push_back(HtmlBody(i + 1, 10'000 + i * 5'000));
    htmlBytes += html.back().size();
  }
  const int rounds = 40;
  std::size_t out = 0;
  auto t0 = CpuNow();
  for (int r = 0; r < rounds; ++r)
    for (const auto& h : html) {
      // HtmlToText works on its argument in place, so each round converts a fresh copy. Its result
      // is read from s.
      std::string s = h;
      HtmlToText(s);
      out += s.size();
    }
  auto t1 = CpuNow();
  // Throughput is input bytes times rounds divided by CPU seconds.
  std::printf("HtmlToText: %zu KB input x %d, %.1f MB/s (%zu bytes out)\n", htmlBytes / 1024, rounds,
              htmlBytes * rounds / Seconds(t0, t1) / 1e6, out / rounds);

  // SelectMimePart + AssembleBody: 20 multipart messages (about 400 KB).
  std::vector<std::string> mails;
  std::size_t mailBytes = 0;
  for (unsigned i = 0; i < 20; ++i) {
    mails.push_back(MultipartMessage(i + 7));
    mailBytes += mails.back().size();
  }
  // One line list is reused for every message and cleared before each fill.
  MessageLines lines;
  double fill = 0, select = 0;
  out = 0;
  for (int r = 0; r < rounds; ++r)
    for (const auto& m : mails) {
      // Filling the line list and choosing and assembling the part are timed separately, so each
      // gets its own rate.
      auto a = CpuNow();
      lines.clear();
      lines.addText(m);
      auto b = CpuNow();
      // Searches the whole line range under the outer boundary. The result tells whether the HTML
      // alternative was chosen, and that picks the body kind to assemble.
      const bool isHtml = SelectMimePart(lines, "=_b1", 0, lines.size());
      const std::string body =
          AssembleBody(isHtml ? BodyKind::Html : BodyKind::Plain, lines, 0, lines.size(), "Eudora");
      auto c = CpuNow();
      fill += Seconds(a, b);
      select += Seconds(b, c);
      out += body.size();
    }
  std::printf(
      "SelectMimePart+AssembleBody: %zu KB input x %d, %.1f MB/s (line list filling: %.1f MB/s; %zu bytes "
      "kept)\n",
      mailBytes / 1024, rounds, mailBytes * rounds / select / 1e6, mailBytes * rounds / fill / 1e6,
      out / rounds);
  return 0;
}
