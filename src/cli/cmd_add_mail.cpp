// vrnolt-cli add-mail NAME --address A [--alt A]... [--owner NAME]:
// registers a Mail database with its owner's addresses.

#include <cstdio>

#include "cli/cli_channel.h"
#include "store/catalogue/catalogue.h"

namespace vn::cli {

namespace {

// Maximum count of --alt addresses; the usage message says "ten", so both must change together.
constexpr std::size_t kMaxAlternatives = 10;

int usage(const char* why) {
  std::fprintf(stderr, "vrnolt-cli: %s\nusage: add-mail NAME --address A [--alt A]... [--owner NAME]\n", why);
  return kBadArguments;
}

int run(const Invocation& inv) {
  store::NewDatabase db;
  db.type = DatabaseKind::Mail;
  // Each option takes the following word as its value. Any other word not starting with '-' is the
  // NAME, and a second such word is an error. Order is free, so "--address a@x Bob --alt b@x" is
  // accepted.
  for (std::size_t i = 0; i < inv.args.size(); ++i) {
    const std::string& a = inv.args[i];
    const bool hasValue = i + 1 < inv.args.size();
    if (a == "--address" || a == "--alt" || a == "--owner") {
      if (!hasValue) return usage((a + " needs a value").c_str());
      const std::string& v = inv.args[++i];
      if (a == "--address")
        db.mailAddress = v;
      else if (a == "--alt")
        db.altAddresses.push_back(v);
      else
        db.ownerName = v;
    } else if (!a.empty() && a[0] == '-') {
      return usage(("unknown option " + a).c_str());
    } else if (db.description.empty()) {
      db.description = a;
    } else {
      return usage("only one NAME may be given");
    }
  }
  // Blank-only values count as missing. All argument checks run before openSession, so bad
  // arguments never open the archive.
  if (db.description.find_first_not_of(' ') == std::string::npos) return usage("a NAME is needed");
  if (db.mailAddress.find_first_not_of(' ') == std::string::npos) return usage("--address is needed");
  if (db.altAddresses.size() > kMaxAlternatives) return usage("at most ten --alt addresses");

  Session s;
  if (!openSession(inv, true, &s)) return kFailed;
  // The Mail fields gathered above go to registerDatabase together; an id of 0 means it failed.
  const uint32_t id = store::registerDatabase(*s.archive, db);
  if (id == 0) return kFailed;
  std::printf("%u\t%s\n", id, s.archive->dirName.c_str());
  return kOk;
}

const CommandRegistration reg{
    {"add-mail", "NAME --address A [--alt A]... [--owner NAME]: register a mail database", run,
     "usage: vrnolt-cli add-mail NAME --address A [--alt A]... [--owner NAME]\n"}};

}  // namespace

}  // namespace vn::cli
