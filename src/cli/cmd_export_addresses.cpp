// vrnolt-cli export-addresses: writes the persons of a database to an
// address book (export/address_export.h). An existing file is left alone
// unless --append or --force says what to do with it.

#include <cstdio>
#include <string>
#include <unistd.h>

#include "base/date_serial.h"
#include "browse/code_files_store.h"
#include "cli/cli_channel.h"
#include "cli/command.h"
#include "export/address_export.h"
#include "export/address_source_store.h"

namespace vn::cli {
namespace {

constexpr const char* kUsage =
    "usage: vrnolt-cli export-addresses DATABASE --format NAME FILE [--append | --force]\n"
    "                                   [--topic TOPIC] [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
    "NAME: tapcis, ozwin (Forum, Mail); eudora, generic, dbase (Mail); unixnews (Newsgroup);\n"
    "      vcard, csv (every kind). An existing FILE is refused unless --append or --force\n"
    "      (which replaces it).\n";

// from and to hold date serials, and 0 means "not given". parseDate returns 0 only for text it
// rejects.
struct Arguments {
  std::string database, format, file, topic;
  bool append = false, force = false;
  int32_t from = 0, to = 0;
};

// A date written YYYY-MM-DD as a date serial; 0 when it is none.
int32_t parseDate(const std::string& s) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  // A fourth match on tail means trailing text, so "2020-01-05x" returns 0.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return 0;
  const int32_t serial = dateSerial(d, m, y);
  const CivilDate back = civilDate(serial);
  // The date goes to a serial and back, and day, month and year must all match. An impossible date
  // such as 2021-02-30, or one giving a serial of 0 or below, returns 0.
  return serial > 0 && back.day == d && back.month == m && back.year == y ? serial : 0;
}

bool parse(const std::vector<std::string>& args, Arguments* out) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--format" && hasValue) {
      out->format = args[++i];
    } else if (a == "--topic" && hasValue) {
      out->topic = args[++i];
    } else if ((a == "--from" || a == "--to") && hasValue) {
      const int32_t d = parseDate(args[++i]);
      if (d == 0) {
        // The date message is printed here; run then prints the usage text as well.
        std::fprintf(stderr, "vrnolt-cli export-addresses: '%s' is not a date (YYYY-MM-DD)\n", args[i].c_str());
        return false;
      }
      (a == "--from" ? out->from : out->to) = d;
    } else if (a == "--append") {
      out->append = true;
    } else if (a == "--force") {
      out->force = true;
    } else if (!a.empty() && a[0] == '-') {
      return false;
    } else if (out->database.empty()) {
      out->database = a;
    } else if (out->file.empty()) {
      out->file = a;
    } else {
      return false;
    }
  }
  // --to without --from is refused because the date filter is switched on by --from alone. --from
  // alone leaves to at 0.
  return !out->database.empty() && !out->file.empty() && !out->format.empty() && !(out->append && out->force) &&
         !(out->to != 0 && out->from == 0);
}

/// Progress on stderr when it is a terminal.
class Progress : public exporting::AddressExport::Listener {
 public:
  // With no clear-line sequence, the trailing spaces overwrite what is left of a longer earlier
  // line. "of total" appears only when total is non-zero.
  void progress(const char* stage, uint64_t done, uint64_t total) override {
    if (!tty_) return;
    if (total)
      std::fprintf(stderr, "\r%s: %llu of %llu   ", stage, static_cast<unsigned long long>(done),
                   static_cast<unsigned long long>(total));
    else
      std::fprintf(stderr, "\r%s: %llu   ", stage, static_cast<unsigned long long>(done));
    drawn_ = true;
  }
  ~Progress() override {
    if (drawn_) std::fputc('\n', stderr);
  }

 private:
  // Fixed at construction, so a stderr that is not a terminal never gets progress output.
  bool tty_ = ::isatty(2) == 1;
  bool drawn_ = false;
};

int run(const Invocation& inv) {
  Arguments args;
  if (!parse(inv.args, &args)) {
    std::fputs(kUsage, stderr);
    return kBadArguments;
  }
  Session s;
  if (!openSession(inv, true, &s)) return kFailed;
  store::DatabaseInfo info;
  if (!findDatabaseArgument(*s.archive, args.database, &info)) {
    std::fprintf(stderr, "vrnolt-cli export-addresses: no database '%s' (see 'vrnolt-cli list')\n",
                 args.database.c_str());
    return kFailed;
  }
  // Format tokens are matched per database kind. On a miss, the kind's own tokens are listed after
  // the message, each preceded by a space.
  const auto format = exporting::findAddressFormat(StoredKind(info.type), args.format);
  if (!format) {
    std::string offered;
    for (const auto& f : exporting::addressFormatsFor(StoredKind(info.type))) offered += " " + std::string(f.token);
    std::fprintf(stderr, "vrnolt-cli export-addresses: \"%s\" offers no format '%s'; its formats:%s\n",
                 info.description.c_str(), args.format.c_str(), offered.c_str());
    return kBadArguments;
  }
  store::Database db = store::openDatabase(*s.archive, info.id);

  exporting::AddressExportOptions o;
  o.format = format->format;
  // FILE is split at its last slash: "a/b.vcf" gives directory "a" and name "b.vcf", and "/b.vcf"
  // keeps "/" as the directory. A bare name uses ".", and a path ending in '/' gives an empty
  // name.
  const std::size_t slash = args.file.find_last_of('/');
  o.directory = slash == std::string::npos ? "." : args.file.substr(0, slash == 0 ? 1 : slash);
  o.fileName = slash == std::string::npos ? args.file : args.file.substr(slash + 1);
  // parse already refuses --append together with --force, so the order of these tests does not
  // matter. Refuse is what applies when neither is given.
  o.existing = args.append  ? exporting::ExistingFile::Append
               : args.force ? exporting::ExistingFile::Replace
                            : exporting::ExistingFile::Refuse;
  // The filter is on exactly when --from was given; o.to may then be 0.
  o.dateFilter = args.from != 0;
  o.from = args.from;
  o.to = args.to;
  if (!args.topic.empty()) {
    // The topic is looked up by its text among the database's topic codes. No code files, or a
    // non-zero result from findCode, counts as "no topic".
    std::unique_ptr<browse::CodeFiles> codes = browse::openCodeFiles(db);
    browse::Code topic;
    if (!codes || codes->findCode(browse::code_type::kTopic, args.topic, &topic) != 0) {
      std::fprintf(stderr, "vrnolt-cli export-addresses: \"%s\" has no topic '%s'\n", info.description.c_str(),
                   args.topic.c_str());
      return kFailed;
    }
    o.topicFilter = true;
    o.topicId = topic.id;
  }

  std::unique_ptr<exporting::AddressSource> source = exporting::openAddressSource(db);
  // A source that cannot be opened fails without a message from this command.
  if (!source) return kFailed;
  Progress progress;
  exporting::AddressExport e(*source, *s.channel, o, &progress);
  // Only Done succeeds and prints the count with the path the export wrote to. Every other state
  // exits kFailed.
  switch (e.run()) {
    case exporting::AddressExport::State::Done:
      std::printf("%llu addresses written to %s\n", static_cast<unsigned long long>(e.written()),
                  exporting::addressOutputPath(o).c_str());
      return kOk;
    case exporting::AddressExport::State::Empty:
      return kFailed;  // nobody passed the filters: said on stderr, no file written
    default:
      return kFailed;
  }
}

const CommandRegistration reg{{"export-addresses", "write the persons of a database to an address book", run,
                               kUsage}};

}  // namespace
}  // namespace vn::cli
