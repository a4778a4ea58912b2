// vrnolt-cli export: writes the messages of a database (or of a scope in
// it) to a file in one of the export formats, or prints them to a PDF file.
// An existing file is replaced only with --force and extended only with
// --append; without either the command refuses and writes nothing. Exits 0
// when the export completed, 1 when it failed or was refused, 2 on bad
// arguments.

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/date_serial.h"
#include "cli/cli_channel.h"
#include "cli/command.h"
#include "export/export_run.h"
#include "export/store_source.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"

#ifdef VN_HAVE_PDF
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>

#include "print/message_printer.h"
#endif

namespace vn::cli {
namespace {

using namespace exporting;

constexpr const char* kUsage =
    "usage: vrnolt-cli export DATABASE --format NAME [--scope SCOPE [ID]] [--from DATE] [--to DATE]\n"
    "                         [--append | --force] [--outbox FILE] [--hard-crs] [--wrap COLUMN] [--ascii] FILE\n"
    "       vrnolt-cli export DATABASE --pdf [--scope SCOPE [ID]] [--from DATE] [--to DATE] [--force] FILE\n"
    "  NAME:  ozwin, tapcis, eudora, generic1, generic2, unixnews, dbase, mbox, eml, csv\n"
    "         (or the names the export window shows: \"OzWin II\", \"Generic Mail Type 2\", ...)\n"
    "  SCOPE: database (the default), search, topic ID, keyword ID, or related to message ID:\n"
    "         message, sender, receiver, partner, thread, section\n"
    "  DATE:  YYYY-MM-DD; --from alone has no upper limit\n"
    "  Mail formats with an in-box and an out-box write out-box mail to --outbox FILE\n"
    "  (default: the format's out-box name beside FILE). \"eml\" writes a directory.\n";

// Parsed command line. scope holds the word given to --scope, and scopeId stays 0 for the database
// and search scopes.
struct Arguments {
  std::string database, format, file, outbox;
  bool pdf = false, append = false, force = false, hardCRs = false, ascii = false;
  int wrap = 0;
  std::string scope = "database";
  uint32_t scopeId = 0;
  std::string from, to;
};

// sscanf must match exactly three fields; a fourth match on tail means trailing text, so
// "2020-01-05x" fails. Years before 1801 are refused. An impossible day such as 2021-02-30 is
// caught when the day read back from the serial differs from the day given.
bool parseDate(const std::string& s, int32_t* out) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return false;
  if (y < 1801 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  *out = dateSerial(d, m, y);
  return civilDate(*out).day == d;
}

// A valued option whose value is missing falls through to the '-' branch and fails parsing, rather
// than being taken as a flag.
bool parse(const std::vector<std::string>& args, Arguments* a) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& s = args[i];
    const bool more = i + 1 < args.size();
    long long n = 0;
    if (s == "--format" && more) {
      a->format = args[++i];
    } else if (s == "--pdf") {
      a->pdf = true;
    } else if (s == "--scope" && more) {
      a->scope = args[++i];
      if (a->scope != "database" && a->scope != "search") {
        // Scopes other than database and search need a positive number as the next word, as in
        // "--scope thread 42". The scope word itself is checked later by scopeOf.
        if (!more || i + 1 >= args.size() || !parseNumber(args[i + 1], &n) || n <= 0) return false;
        a->scopeId = static_cast<uint32_t>(n);
        ++i;
      }
    } else if (s == "--from" && more) {
      a->from = args[++i];
    } else if (s == "--to" && more) {
      a->to = args[++i];
    } else if (s == "--append") {
      a->append = true;
    } else if (s == "--force") {
      a->force = true;
    } else if (s == "--outbox" && more) {
      a->outbox = args[++i];
    } else if (s == "--hard-crs") {
      a->hardCRs = true;
    } else if (s == "--ascii") {
      a->ascii = true;
    } else if (s == "--wrap" && more && parseNumber(args[i + 1], &n) && n >= 0 && n < 1000) {
      a->wrap = static_cast<int>(n);
      ++i;
    } else if (!s.empty() && s[0] == '-') {
      return false;
    } else if (a->database.empty()) {
      a->database = s;
    } else if (a->file.empty()) {
      a->file = s;
    } else {
      return false;
    }
  }
  // Exactly one of --pdf and --format must be given. --append and --force exclude each other, and
  // a PDF cannot be appended to.
  return !a->database.empty() && !a->file.empty() && (a->pdf != !a->format.empty()) && !(a->append && a->force) &&
         !(a->pdf && a->append);
}

// Maps a scope word to ExportScope. Unknown words fail, which runExport reports with the usage
// text.
bool scopeOf(const std::string& name, ExportScope* s) {
  static const std::pair<const char*, ExportScope> kScopes[] = {
      {"database", ExportScope::Database}, {"search", ExportScope::SearchResult}, {"topic", ExportScope::Topic},
      {"keyword", ExportScope::KeyWord},   {"message", ExportScope::Message},     {"sender", ExportScope::Sender},
      {"receiver", ExportScope::Receiver}, {"partner", ExportScope::Partner},     {"thread", ExportScope::Thread},
      {"section", ExportScope::Section}};
  for (const auto& [n, v] : kScopes)
    if (name == n) return *s = v, true;
  return false;
}

// The trailing slash is kept so a file name can be appended directly: "out/a.mbx" gives "out/". A
// bare name gives "", which leaves the name relative to the working directory.
std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

/// Draws the progress on stderr when it is a terminal.
class Progress : public ExportListener {
 public:
  // Decided once: the progress line is drawn only when stderr (fd 2) is a terminal, so redirected
  // output gets no control sequences.
  Progress() : tty_(::isatty(2) == 1) {}
  // Ends the redrawn line so later stderr output starts on a fresh line.
  ~Progress() override {
    if (drawn_) std::fputc('\n', stderr);
  }
  void progress(const ExportProgress& p) override {
    if (!tty_) return;
    // "\r\033[K" returns to column 0 and clears the line, so each call redraws in place. The total
    // is shown only when it is non-zero.
    std::fprintf(stderr, "\r\033[Kread %llu written %llu", static_cast<unsigned long long>(p.done),
                 static_cast<unsigned long long>(p.written));
    if (p.total) std::fprintf(stderr, " of %llu", static_cast<unsigned long long>(p.total));
    drawn_ = true;
  }

 private:
  bool tty_;
  bool drawn_ = false;
};

// Written only by the SIGINT handler and polled between export steps. A volatile sig_atomic_t is
// the type a signal handler may write.
volatile std::sig_atomic_t interrupted = 0;

int runExport(const Invocation& inv) {
  Arguments args;
  ExportScope scope = ExportScope::Database;
  // Every argument error exits with kBadArguments before the archive is opened.
  if (!parse(inv.args, &args) || !scopeOf(args.scope, &scope)) return std::fputs(kUsage, stderr), kBadArguments;
  ExportRequest r;
  r.mode = args.pdf ? ExportMode::Print : ExportMode::Export;
  r.scope = scope;
  r.append = args.append;
  r.text.hardCRs = args.hardCRs;
  r.text.wrapColumn = args.wrap;
  r.text.ansiToAscii = args.ascii;
  // Either date alone switches the range on. A bound that is not given keeps its default in r.
  if (!args.from.empty() || !args.to.empty()) {
    r.dateRange = true;
    if ((!args.from.empty() && !parseDate(args.from, &r.fromDate)) || (!args.to.empty() && !parseDate(args.to, &r.toDate)))
      return std::fputs("vrnolt-cli export: dates are written YYYY-MM-DD\n", stderr), kBadArguments;
  }
#ifndef VN_HAVE_PDF
  if (args.pdf) {
    std::fputs("vrnolt-cli export: this program was built without printing support\n", stderr);
    return kFailed;
  }
#endif

  Session session;
  if (!openSession(inv, true, &session)) return kFailed;
  store::Archive& a = *session.archive;
  store::DatabaseInfo db;
  if (!findDatabaseArgument(a, args.database, &db)) {
    std::fprintf(stderr, "vrnolt-cli export: no database '%s'\n", args.database.c_str());
    return kFailed;
  }
  // Loads the chosen database into the archive. currentKind reads the kind from that loaded state,
  // so this call must come first.
  store::loadDatabaseState(a, db);
  r.kind = currentKind(a);
  if (!args.pdf) {
    // Format names are looked up per database kind, so a name offered for Mail can be refused for
    // a Forum.
    const auto format = formatOfName(r.kind, args.format);
    if (!format) {
      std::fprintf(stderr, "vrnolt-cli export: the format '%s' is not offered for %s databases\n",
                   args.format.c_str(),
                   r.kind == DatabaseKind::Mail ? "Mail" : r.kind == DatabaseKind::Newsgroup ? "Newsgroup" : "Forum");
      return kBadArguments;
    }
    r.format = *format;
  }
  r.firstFile = args.file;
  // A format with separate in-box and out-box files gets a second file. That is --outbox if given,
  // otherwise the format's default out-box name placed in FILE's directory.
  if (!args.pdf && hasTwoMailboxes(r.format, r.kind))
    r.secondFile = args.outbox.empty()
                       ? directoryOf(args.file) + defaultFileNames(r.format, r.kind, db.description).second
                       : args.outbox;
  // The channel is passed in for checkRequest's own use. A false result ends the command with
  // kFailed and nothing more is printed here.
  if (!checkRequest(r, false, store::callNeo(a, 35), store::callNeo(a, 36), *session.channel)) return kFailed;

  // Never replace a file without being told to.
  const ExportTarget target{r.firstFile, r.secondFile, r.append};
  DiskFiles files;
  // This check runs only without --append and --force. The main file, any out-box file and, for
  // format exports, the format's companion files are all checked. The first one that exists stops
  // the command before anything is written.
  if (!r.append && !args.force) {
    std::vector<std::string> written = {r.firstFile};
    if (!r.secondFile.empty()) written.push_back(r.secondFile);
    if (!args.pdf)
      for (const std::string& c : companionFiles(r.format, target)) written.push_back(c);
    for (const std::string& f : written)
      if (files.exists(f)) {
        std::fprintf(stderr, "vrnolt-cli export: %s exists; give --append to add to it or --force to replace it\n",
                     f.c_str());
        return kFailed;
      }
  }

  ScopeContext ctx;
  // contextFor resolves scopeId for the chosen scope. Any failure is reported as a missing
  // message.
  if (!contextFor(a, scope, args.scopeId, &ctx)) {
    std::fprintf(stderr, "vrnolt-cli export: no message %u in \"%s\"\n", args.scopeId, db.description.c_str());
    return kFailed;
  }
  auto source = makeStoreSource(a, scope, ctx);

  std::unique_ptr<MessageWriter> sink;
#ifdef VN_HAVE_PDF
  std::unique_ptr<QGuiApplication> app;
  std::unique_ptr<QPdfWriter> pdf;
  if (args.pdf) {
    // Printing needs the GUI library's fonts, not a display.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // argc and argv are static because QGuiApplication keeps a reference to argc for its whole
    // lifetime.
    static int argc = 1;
    static char name[] = "vrnolt-cli";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QGuiApplication>(argc, argv);
    pdf = std::make_unique<QPdfWriter>(QString::fromStdString(r.firstFile));
    pdf->setPageSize(QPageSize(QPageSize::A4));
    pdf->setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    pdf->setTitle(print::fromArchiveText(db.description));
    pdf->setCreator(QStringLiteral("Varnolt"));
    sink = std::make_unique<print::MessagePrinter>(*pdf, r.text, print::fromArchiveText(db.description));
  }
#endif
  // Reached for every format export, and for all exports when printing is compiled out. The writer
  // uses the same DiskFiles that checked for existing files.
  if (!sink) sink = makeWriter(r.format, r.kind, target, r.text, files);

  // Ctrl-C no longer ends the process at once. The handler only sets the flag, and the loop below
  // turns it into run.stop().
  std::signal(SIGINT, [](int) { interrupted = 1; });
  Progress progress;
  ExportRun run(r, *source, *sink, session.channel.get(), &progress);
  // step() returns true while work remains, and the flag is checked after each step.
  while (run.step())
    if (interrupted) run.stop();
  const ExportResult& result = run.result();
  // A failed run prints nothing to stdout. A run that ends in any other outcome prints its status
  // and counts, but only Completed exits kOk.
  if (result.outcome == ExportOutcome::Failed) return kFailed;
  std::printf("%s\n", result.status.c_str());
  std::printf("%llu messages written", static_cast<unsigned long long>(result.written));
  if (result.outOfRange) std::printf(", %llu outside the date range", static_cast<unsigned long long>(result.outOfRange));
  if (result.present) std::printf(", %llu already in the file", static_cast<unsigned long long>(result.present));
  std::printf("\n");
  return result.outcome == ExportOutcome::Completed ? kOk : kFailed;
}

const CommandRegistration kRegistration{
    {"export", "write the messages of a database to a file in an export format, or to a PDF file", runExport,
     kUsage}};

}  // namespace
}  // namespace vn::cli
