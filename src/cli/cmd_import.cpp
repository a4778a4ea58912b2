// vrnolt-cli import: runs one import to its end, with a progress bar on a
// terminal, and prints what became of the messages of each file: found,
// imported, duplicates, malformed and not taken, with the malformed ones
// listed (file and byte offset) in a log file whose name it prints. Exits 1
// when a given file is missing or unreadable, or when nothing was imported
// and nothing found was in the archive already.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_channel.h"
#include "cli/command.h"
#include "import/batch_store.h"
#include "import/file_selection.h"
#include "import/formats.h"
#include "import/import_job.h"
#include "import/import_process.h"
#include "import/reader.h"
#include "readers/outlook/pff_client.h"
#include "store/access/access.h"
#include "store/access/archive.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"

namespace vn::cli {
namespace {

constexpr const char* kUsage =
    "usage: vrnolt-cli import --format NAME [--method tree|dir|files] PATH... [--mail-db NAME]\n"
    "                         [--forum-db NAME] [--mail] [--forum] [--news] [--reimport]\n"
    "                         [--topic NAME] [--save-batch]\n"
    "       vrnolt-cli import --format \"Outlook Mail\" FILE.pst [--folder \"Parent::Folder\"]... --mail-db NAME\n"
    "                         (every mail folder of the file when no --folder is given)\n";

/// Draws the progress of the import on stderr when it is a terminal.
class ProgressBar : public import::ImportListener {
 public:
  ProgressBar() : tty_(::isatty(2) == 1) {}
  ~ProgressBar() override {
    if (drawn_) std::fputc('\n', stderr);
  }
  void progress(const import::ImportProgress& p) override {
    if (!tty_) return;
    constexpr int kWidth = 30;
    const int filled = p.total > 0 ? int(std::min<uint64_t>(p.done, p.total) * kWidth / p.total) : 0;
    std::string bar(std::size_t(filled), '#');
    bar.resize(kWidth, '.');
    std::fprintf(stderr, "\r\033[K[%s] %-30.30s read %llu imported %llu skipped %llu", bar.c_str(),
                 p.line.c_str(), static_cast<unsigned long long>(p.read),
                 static_cast<unsigned long long>(p.imported), static_cast<unsigned long long>(p.skipped));
    drawn_ = true;
  }

 private:
  bool tty_;
  bool drawn_ = false;
};

struct Arguments {
  std::string format, method, mailDb, forumDb, topic;
  std::vector<std::string> paths;
  std::vector<std::string> folders;  // "Outlook Mail": the folders to import
  bool mail = false, forum = false, news = false, reimport = false, saveBatch = false;
};

int bad(const std::string& what) {
  std::fprintf(stderr, "vrnolt-cli import: %s\n%s", what.c_str(), kUsage);
  return kBadArguments;
}

bool parse(const std::vector<std::string>& args, Arguments* out, std::string* error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string* into) {
      if (i + 1 >= args.size()) {
        *error = a + " needs a value";
        return false;
      }
      *into = args[++i];
      return true;
    };
    if (a == "--format") {
      if (!value(&out->format)) return false;
    } else if (a == "--method") {
      if (!value(&out->method)) return false;
    } else if (a == "--mail-db") {
      if (!value(&out->mailDb)) return false;
    } else if (a == "--forum-db") {
      if (!value(&out->forumDb)) return false;
    } else if (a == "--folder") {
      if (!value(&out->folders.emplace_back())) return false;
    } else if (a == "--topic") {
      if (!value(&out->topic)) return false;
    } else if (a == "--mail") {
      out->mail = true;
    } else if (a == "--forum") {
      out->forum = true;
    } else if (a == "--news") {
      out->news = true;
    } else if (a == "--reimport") {
      out->reimport = true;
    } else if (a == "--save-batch") {
      out->saveBatch = true;
    } else if (a.starts_with("--")) {
      *error = "unknown option " + a;
      return false;
    } else {
      out->paths.push_back(a);
    }
  }
  if (out->format.empty())
    *error = "--format is required";
  else if (out->paths.empty())
    *error = "no PATH given";
  else if (!out->method.empty() && out->method != "tree" && out->method != "dir" && out->method != "files")
    *error = "--method must be tree, dir or files";
  return error->empty();
}

// The topic `name` of the Mail database `db` (COD:TYPE 2), 0 when none.
uint32_t findTopic(store::Archive& a, uint32_t db, const std::string& name) {
  if (!store::selectDatabase(a, db)) return 0;
  store::opClose(a, store::open_mode::kShared, {store::file::kCodes});
  store::CodesRecord key, rec;
  key.type = 2;
  key.index = name;
  const bool found = a.file(store::file::kCodes)->get(store::CodesRecord::kClassKey, &key, &rec) == 0;
  store::opClose(a, store::open_mode::kRelease, {store::file::kCodes});
  return found ? rec.id : 0;
}

/// "Outlook Mail": the job reads the named folders (all mail folders when
/// none are named) of one personal folder file.
int chooseOutlookFolders(const std::vector<std::string>& paths, const std::vector<std::string>& wanted,
                         import::ImportJob& job) {
  if (paths.size() != 1) return bad("\"Outlook Mail\" takes one PST or OST file");
  std::string error;
  const auto offered = readers::outlook::ListFileFolders(paths[0], &error);
  if (!offered) {
    std::fprintf(stderr, "vrnolt-cli import: %s cannot be read as a personal folder file: %s\n",
                 paths[0].c_str(), error.c_str());
    return kFailed;
  }
  std::vector<std::string> names;
  for (const auto& f : *offered) names.push_back(f.path());
  std::vector<std::string> chosen = wanted.empty() ? names : wanted;
  for (const std::string& w : chosen)
    if (std::find(names.begin(), names.end(), w) == names.end()) {
      std::string list;
      for (const auto& n : names) list += "  " + n + "\n";
      std::fprintf(stderr, "vrnolt-cli import: %s has no mail folder \"%s\"; its mail folders are:\n%s",
                   paths[0].c_str(), w.c_str(), list.empty() ? "  (none)\n" : list.c_str());
      return kFailed;
    }
  if (chosen.empty()) {
    std::fprintf(stderr, "vrnolt-cli import: %s holds no mail folder with messages\n", paths[0].c_str());
    return kFailed;
  }
  job.method = import::SelectionMethod::Files;
  job.importDir = paths[0];
  job.chosenList = import::joinList(chosen, true);
  return kOk;
}

int runImport(const Invocation& inv) {
  Arguments args;
  std::string error;
  if (!parse(inv.args, &args, &error)) return bad(error);

  const import::Format* format = import::findFormatByName(args.format);
  if (format == nullptr && !args.format.empty() && args.format.size() <= 3 &&
      args.format.find_first_not_of("0123456789") == std::string::npos) {
    const int code = std::stoi(args.format);  // a format code: 1 to 40
    if (code > 0 && code <= import::kFormatCount) format = import::findFormat(uint8_t(code));
  }
  if (format == nullptr) return bad("unknown format '" + args.format + "'");
  if (!import::hasReader(format->code)) {
    std::fprintf(stderr, "vrnolt-cli import: no reader exists yet for the format \"%s\"\n",
                 std::string(format->name).c_str());
    return kFailed;
  }

  import::ImportJob job;
  import::chooseFormat(job, format->code);
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> paths;
  for (const auto& p : args.paths) paths.push_back(fs::absolute(p, ec).lexically_normal().string());
  if (args.method.empty()) args.method = fs::is_directory(paths[0], ec) ? "tree" : "files";
  if (format->code == import::kOutlookMail) {
    if (const int rc = chooseOutlookFolders(paths, args.folders, job); rc != kOk) return rc;
  } else if (!args.folders.empty()) {
    return bad("--folder is only for the format \"Outlook Mail\"");
  } else if (args.method == "files") {
    job.method = import::SelectionMethod::Files;
    job.importDir = fs::path(paths[0]).parent_path().string();
    std::vector<std::string> names;
    for (const auto& p : paths)
      names.push_back(fs::path(p).parent_path() == fs::path(job.importDir) ? fs::path(p).filename().string()
                                                                           : p);
    job.chosenList = import::joinList(names, format->code == import::kOutlookMail);
  } else {
    if (paths.size() != 1) return bad("--method " + args.method + " takes one directory");
    if (!fs::is_directory(paths[0], ec)) {
      std::fprintf(stderr, "vrnolt-cli import: the folder %s %s; check the path\n", paths[0].c_str(),
                   fs::exists(paths[0], ec) ? "is not a folder" : "does not exist");
      return kFailed;
    }
    job.method = args.method == "tree" ? import::SelectionMethod::Tree : import::SelectionMethod::Directory;
    job.importDir = paths[0];
  }
  job.importMail = args.mail;
  job.importForum = args.forum;
  job.importNewsgroup = args.news;
  if (!args.mail && !args.forum && !args.news) {
    job.importMail = format->kinds != import::MessageKinds::Newsgroup;
    job.importForum = format->kinds == import::MessageKinds::OnlineService;
    job.importNewsgroup = format->kinds == import::MessageKinds::Newsgroup;
  }
  job.allowReimport = args.reimport;
  job.saveAsBatch = args.saveBatch;

  Session session;
  if (!openSession(inv, true, &session)) return kFailed;
  store::Archive& archive = *session.archive;
  store::DatabaseInfo db;
  if (!args.mailDb.empty()) {
    if (!store::findDatabaseByName(archive, args.mailDb, &db) || db.type != DatabaseKind::Mail)
      return bad("no Mail database named '" + args.mailDb + "'");
    job.targetMail = db.id;
  } else if (job.importMail && !args.mail) {
    job.importMail = false;  // mail only where a Mail database is named
  }
  if (!args.forumDb.empty()) {
    if (!store::findDatabaseByName(archive, args.forumDb, &db) || db.type != DatabaseKind::Forum)
      return bad("no Forum database named '" + args.forumDb + "'");
    job.targetForum = db.id;
  }
  if (!args.topic.empty()) {
    job.mailTopic = job.targetMail != 0 ? findTopic(archive, job.targetMail, args.topic) : 0;
    if (job.mailTopic == 0) return bad("no topic named '" + args.topic + "' in the Mail database");
  }
  if (!import::acceptJob(job, archive.channel(), [&](int n) { return store::callNeo(archive, n); }))
    return kFailed;
  if (job.saveAsBatch) {
    if (const uint32_t id = import::saveBatch(archive, job))
      std::printf("batch: %u\n", id);
    else
      std::fputs("vrnolt-cli import: the import could not be saved as a batch\n", stderr);
  }

  import::ImportResult result;
  {
    ProgressBar bar;
    import::ImportProcess process(archive, job, &bar);
    while (process.step()) {
    }
    result = process.result();
  }
  const import::FileReport total = result.report.total();
  std::printf("imported: %llu\nskipped: %llu\n", static_cast<unsigned long long>(result.imported),
              static_cast<unsigned long long>(result.skipped));
  for (const import::FileReport& f : result.report.files()) {
    if (!f.error.empty()) {
      std::fprintf(stderr, "vrnolt-cli import: %s: %s\n", f.path.c_str(), f.error.c_str());
    } else {
      std::printf("file: %s: found %llu, imported %llu, duplicates %llu, malformed %llu, not taken %llu\n",
                  f.path.c_str(), static_cast<unsigned long long>(f.found),
                  static_cast<unsigned long long>(f.imported), static_cast<unsigned long long>(f.duplicates),
                  static_cast<unsigned long long>(f.malformed), static_cast<unsigned long long>(f.notTaken));
    }
  }
  std::printf("found: %llu\nduplicates: %llu\nmalformed: %llu\nnot taken: %llu\n",
              static_cast<unsigned long long>(total.found), static_cast<unsigned long long>(total.duplicates),
              static_cast<unsigned long long>(total.malformed), static_cast<unsigned long long>(total.notTaken));
  const std::string logPath = import::ImportReport::LogPath(archive.fileDir);
  if (result.report.writeLog(logPath))
    std::printf("log: %s\n", logPath.c_str());
  else
    std::fprintf(stderr, "vrnolt-cli import: the log %s cannot be written: %s\n", logPath.c_str(),
                 std::strerror(errno));
  std::fprintf(stderr, "%s (%lld seconds)\n", result.status.c_str(), static_cast<long long>(result.seconds));
  // An import succeeded when it ran to its end, or found only messages the
  // archive already holds; finding no message at all in the files (missing,
  // empty, not of the format) is a failure.
  if (result.outcome != import::ImportOutcome::Completed && result.outcome != import::ImportOutcome::NothingFound)
    return kFailed;
  if (result.report.anyUnreadable()) return kFailed;
  if (result.imported == 0 && total.duplicates == 0) {
    std::fputs("vrnolt-cli import: no message could be imported from the given files\n", stderr);
    return kFailed;
  }
  return kOk;
}

const CommandRegistration kImport{{"import", "import message files into the archive", runImport, kUsage}};

}  // namespace
}  // namespace vn::cli
