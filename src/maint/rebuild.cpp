/*
 * Rebuild checks the archive's catalogue of databases against the database directories on disk and
 * mends it, as a state machine that does one bounded step per call to step(). Start opens the log
 * CFG/TestDB.Txt and the catalogue, then settles interrupted deletes. The next states run in
 * order: check that the configured directories exist, drop entries whose F directory is gone,
 * check each remaining entry's files and mend its kind, name and owner from the directory's Ref
 * record, attach F directories that no entry names, and reset the identifier generator. The states
 * share the cached catalogue `entries` and the cursor `at`, which is reset between phases. In
 * identifiers-only mode Start goes straight to the identifier reset, without a log or catalogue.
 */
#include "maint/rebuild.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "base/date_serial.h"
#include "maint/database_delete.h"
#include "maint/database_files.h"
#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"

namespace vn::maint {

namespace fs = std::filesystem;
using namespace store;

// The kind comes only from which files are present. For example, a directory holding the
// message-number, threads, message-string and mail files matches no rule, so it is Unrecognisable.
DiskKind classify(const KindFiles& f) {
  if (f.mail && !f.msgNmbr) return DiskKind::Mail;
  if (f.msgString && f.msgNmbr && f.threads && !f.mail) return DiskKind::Newsgroup;
  if (f.msgNmbr && f.threads && !f.mail && !f.msgString) return DiskKind::Forum;
  if (f.person && !f.msgNmbr && !f.threads && !f.mail && !f.msgString) return DiskKind::Empty;
  return DiskKind::Unrecognisable;
}

namespace {

// The rule of dashes that frames each heading in the log.
const std::string kDashes(53, '-');

// Only trailing spaces are removed, so names that differ in leading spaces stay different.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string lower(std::string s) {
  // Casting to unsigned char keeps std::tolower defined for bytes above 127.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool isDirectory(const std::string& path) {
  struct stat st {};
  // A stat failure, such as a missing path or no permission, counts as no directory.
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

/// The roles of a kind's files in the test-open lines.
std::vector<std::pair<int, const char*>> roles(DiskKind k) {
  using namespace file;
  // These are the files given an "OK .. testing" or failure line once the kind is known. An
  // Unrecognisable kind has none, so nothing is tested for it.
  switch (k) {
    case DiskKind::Mail:
      return {{kMail, "mail header file "}, {kMsgText, "mail text file "}, {kPerson, "mail partner file "},
              {kCCR, "mail carbon copy file "}};
    case DiskKind::Newsgroup:
      return {{kMsgNmbr, "Newsgroup msg header file "}, {kMsgText, "Newsgroup msg text file "},
              {kPerson, "Newsgroup participant file "}, {kThreads, "Newsgroup thread file "},
              {kSections, "Newsgroup file "},          {kMsgString, "Newsgroup msg id file "}};
    case DiskKind::Forum:
      return {{kMsgNmbr, "Forum msg header file "}, {kMsgText, "Forum msg text file "},
              {kPerson, "Forum member file "},     {kThreads, "Forum thread file "},
              {kSections, "Forum section file "}};
    case DiskKind::Empty: return {{kPerson, "person file "}};
    case DiskKind::Unrecognisable: return {};
  }
  return {};
}

// Any stored type other than Mail or Newsgroup, unknown values included, is labelled Forum. Each
// label ends in "F", so appending the directory number gives "Forum      F12".
const char* kindLabel(uint8_t type) {
  switch (type) {
    case StoredKind(DatabaseKind::Mail): return "Mail       F";
    case StoredKind(DatabaseKind::Newsgroup): return "Newsgroup  F";
    default: return "Forum      F";
  }
}

}  // namespace

struct Rebuild::Impl {
  Impl(Archive& a, bool idsOnly, RebuildListener* l) : a(a), idsOnly(idsOnly), listener(l) {}

  Archive& a;
  bool idsOnly;
  RebuildListener* listener;
  RebuildState state = RebuildState::Start;
  RebuildResult res;
  // Once set, step() returns false without doing more work.
  bool ended = false;
  std::ofstream log;

  // Null in identifiers-only mode, after end(), and during the Ref updates in attach().
  std::unique_ptr<DatabaseFiles> cfg;  // the catalogue
  std::vector<ForumsRecord> entries;   // as read, then as mended
  // Index of the next entry in the two catalogue passes. In Attach, SIZE_MAX means the directory
  // scan is done.
  std::size_t at = 0;
  // Directory numbers still to attach, in ascending order, consumed from the front.
  std::vector<uint32_t> toAttach;

  std::string logPath() const { return a.net + "/CFG/TestDB.Txt"; }

  void line(const std::string& text) {
    // The log is never opened in identifiers-only mode, so there lines reach only the listener.
    if (log) log << text << "\n";
    if (listener) listener->logLine(text);
  }
  void stepLine(const std::string& text) {
    line(text);
    if (listener) listener->stepLine(text);
  }

  // Returns false, like end(), so a state can end the run with `return fail(...)`.
  bool fail(const std::string& cause) {
    res.outcome = RebuildOutcome::Failed;
    res.error = cause;
    line("Error .. " + cause);
    return end();
  }
  // This can be called more than once. It releases the catalogue and flushes the log so the file
  // is complete even if the object lives on.
  bool end() {
    ended = true;
    state = RebuildState::Finished;
    cfg.reset();
    if (log) log.flush();
    return false;
  }

  bool step() {
    if (ended) return false;
    switch (state) {
      case RebuildState::Start: return start();
      case RebuildState::Directories: return directories();
      case RebuildState::CatalogueDirectories: return catalogueDirectories();
      case RebuildState::CatalogueEntries: return catalogueEntry();
      case RebuildState::Attach: return attach();
      case RebuildState::Identifiers: return identifiers();
      case RebuildState::Finished: return end();
    }
    return end();
  }

  // --- catalogue access ------------------------------------------------------------

  RecordFile* forums() { return cfg->file(file::kForums); }

  // Reloads the whole catalogue in key order. A failed setStart leaves `entries` empty. Phases
  // reload it so they do not revisit entries removed by the previous phase.
  bool readCatalogue() {
    entries.clear();
    RecordFile* f = forums();
    if (f->setStart(ForumsRecord::kForumKey) != 0) return true;
    ForumsRecord r;
    while (f->next(&r) == 0) entries.push_back(r);
    return true;
  }

  // The get positions the file on the record that remove() deletes. A missing entry returns get's
  // code, which callers accept as kRecordNotFound.
  int removeEntry(uint32_t id) {
    ForumsRecord k, r;
    k.id = id;
    int rc = forums()->get(ForumsRecord::kForumKey, &k, &r);
    if (rc == 0) rc = forums()->remove();
    return rc;
  }

  int putEntry(const ForumsRecord& changed) {
    ForumsRecord k, r;
    k.id = changed.id;
    // The get also positions the file, so put() rewrites that record rather than adding one.
    if (int rc = forums()->get(ForumsRecord::kForumKey, &k, &r)) return rc;
    return forums()->put(&changed);
  }

  // Compares without case and without trailing spaces against every cached entry except
  // `exceptId`. attachOne passes 0 for an entry not yet in the catalogue.
  bool nameTaken(const std::string& name, uint32_t exceptId) {
    for (const ForumsRecord& e : entries)
      if (e.id != exceptId && lower(trimmed(e.description.str())) == lower(trimmed(name))) return true;
    return false;
  }

  // --- one database directory ----------------------------------------------------

  struct Found {
    DiskKind kind = DiskKind::Unrecognisable;
    // True only when the first Ref record in physical order was read.
    bool hasRef = false;
    RefRecord ref;
    // Set when a role file exists but its probe fails.
    bool failing = false;
  };

  // Only the directory number is set, which is what DatabaseFiles needs here to find the files.
  DatabaseInfo infoOf(uint32_t dirNumber) {
    DatabaseInfo d;
    d.dirNumber = dirNumber;
    return d;
  }

  // Classifies twice. First it uses files that are present. If that fails, it uses files that hold
  // records, keeping the person file as present. For example, a Forum directory with a leftover
  // empty mail file fails the first test but passes the second as Forum.
  Found inspect(uint32_t dirNumber, bool logFiles) {
    Found out;
    DatabaseFiles files(a, infoOf(dirNumber), Access::ReadOnly);
    const std::string dir = files.directory();
    std::string error;
    files.open({file::kRef}, false, &error);
    if (RecordFile* ref = files.file(file::kRef); ref && ref->setStart(kPhysicalOrder) == 0 && ref->next(&out.ref) == 0)
      out.hasRef = true;
    // Ref is closed before probing, so it does not stay open during the file tests.
    files.close(file::kRef);
    struct Probe {
      int number;
      bool* flag;
    };
    KindFiles present, filled;
    const Probe probes[] = {{file::kMsgNmbr, &present.msgNmbr}, {file::kThreads, &present.threads},
                            {file::kMail, &present.mail},       {file::kMsgString, &present.msgString},
                            {file::kPerson, &present.person}};
    bool* filledFlags[] = {&filled.msgNmbr, &filled.threads, &filled.mail, &filled.msgString, &filled.person};
    for (std::size_t i = 0; i < std::size(probes); ++i) {
      uint64_t records = 0;
      // Only kFileNotFound means absent. Any other code, errors included, counts the file as
      // present, and only a zero code with records counts it as filled.
      const int rc = files.probe(probes[i].number, &records, &error);
      *probes[i].flag = rc != err::kFileNotFound;
      *filledFlags[i] = rc == 0 && records > 0;
    }
    out.kind = classify(present);
    if (out.kind == DiskKind::Unrecognisable) {
      // An Empty database may have a person file with no records, and it must still match the
      // Empty rule.
      filled.person = present.person;
      const DiskKind second = classify(filled);
      if (second != DiskKind::Unrecognisable) {
        out.kind = second;
        line(".. " + dir + ": empty surplus files left out of the kind test");
      }
    }
    if (out.kind == DiskKind::Unrecognisable) {
      if (logFiles) {
        line("Error .. Database type not recognizable");
        // Logs whether each of these index files exists, so the user can compare them with the
        // three rules printed below.
        for (int n : {3, 7, 13, 25, 5}) {
          char name[16];
          std::snprintf(name, sizeof name, "/IDX%03d.TPS", n);
          line(".. " + dir + name + (files.engine().exists(dir + name) ? " exists" : " does not exist"));
        }
        line("This database may contains surplus files that do not belong there.");
        line("Please remove them (see below) and run Rebuild again.");
        line("1. A Mail database should never contain idx003.tps,idx007.tps or idx025.tps.");
        line("2. A Forum message database should never contain idx013.tps or idx025.tps.");
        line("3. A Newsgroup database should never contain idx013.tps.");
      }
      return out;
    }
    for (const auto& [number, role] : roles(out.kind)) {
      uint64_t records = 0;
      error.clear();
      const int rc = files.probe(number, &records, &error);
      // Role files that are missing are skipped. Only files that exist can make the directory
      // failing.
      if (rc == err::kFileNotFound) continue;
      line(std::string(rc == 0 ? "OK .. testing " : "Faling test ") + role + (rc == 0 ? "" : ": " + error));
      if (rc != 0) out.failing = true;
    }
    return out;
  }

  bool personExists(uint32_t dirNumber, uint32_t personId) {
    // Identifier 0 never counts as an existing person.
    if (personId == 0) return false;
    DatabaseFiles files(a, infoOf(dirNumber), Access::ReadOnly);
    std::string error;
    if (!files.open({file::kPerson}, false, &error) || !files.file(file::kPerson)) return false;
    PersonRecord k, r;
    k.personId = personId;
    return files.file(file::kPerson)->get(PersonRecord::kPersonKey, &k, &r) == 0;
  }

  // Only a warning is shown. The directory is left as it is, and the caller decides whether to
  // remove the entry.
  void notRecognisable(const std::string& name, uint32_t dirNumber) {
    a.channel().message("Warning!", "Database " + name + " in directory F" + std::to_string(dirNumber) +
                                        " is not a recognizable current version Varnolt database.\r\n" +
                                        "The database definition will be removed from the database list but "
                                        "the database will be left as is.\r\nPlease check the log file "
                                        "testdb.txt in directory cfg for details.");
  }

  // --- the steps ---------------------------------------------------------------

  bool start() {
    // CFG is created in every mode before the log is opened there.
    fs::create_directories(a.net + "/CFG");
    if (idsOnly) {
      state = RebuildState::Identifiers;
      return true;
    }
    // The log of an earlier run is replaced.
    log.open(logPath(), std::ios::trunc);
    if (!log) return fail("the log " + logPath() + " cannot be written");
    line(kDashes);
    line(" Databases recorded in the IDX002.TPS file");
    line(kDashes);
    cfg = std::make_unique<DatabaseFiles>(a, DatabaseInfo{});
    std::string error;
    if (!cfg->open({file::kForums}, true, &error) || !forums()) return fail("the catalogue cannot be opened: " + error);
    // Pending deletes are settled before the catalogue is read, so their entries are not checked.
    if (int n = finishPendingDeletes(a); n > 0) line(std::to_string(n) + " interrupted database deletes settled");
    state = RebuildState::Directories;
    return true;
  }

  bool directories() {
    stepLine("Checking the Varnolt directory structure ...");
    bool ok = true;
    // All three directories are checked before stopping, so the user sees every missing one. The
    // run then ends as Stopped, not Failed.
    auto need = [&](const std::string& path, const std::string& what, const std::string& where) {
      if (isDirectory(path)) return;
      ok = false;
      a.channel().message("Warning!", what + path + " does not exist!\r\n" + where);
      line("Error .. " + what + path + " does not exist!");
    };
    need(a.fileDir, "Database directory path ", "Check the directory for database files in Preferences.");
    // With no separate WordSearch path, the index lives in the database directory.
    need(a.masIdxPath.empty() ? a.fileDir : a.masIdxPath, "WordSearch index file directory path ",
         "Check the directory for WordSearch index files in Preferences.");
    need(a.tempDir, "The temporary file directory path ", "Check the directory for temporary files in Preferences.");
    if (!ok) {
      res.outcome = RebuildOutcome::Stopped;
      return end();
    }
    readCatalogue();
    at = 0;
    state = RebuildState::CatalogueDirectories;
    return true;
  }

  // One entry per call. When the list is used up it is reloaded so the next pass skips removed
  // entries.
  bool catalogueDirectories() {
    if (at >= entries.size()) {
      readCatalogue();
      at = 0;
      stepLine("Checking the existing Varnolt database list ...");
      state = RebuildState::CatalogueEntries;
      return true;
    }
    const ForumsRecord e = entries[at++];
    // Newsgroup entries with noDir 1 have no directory and are skipped in every pass.
    if (e.type == StoredKind(DatabaseKind::Newsgroup) && e.noDir == 1) return true;
    const std::string dir = a.fileDir + "/F" + std::to_string(e.dirNumber);
    const std::string name = trimmed(e.description.str());
    if (!isDirectory(dir)) {
      const Button b = a.channel().ask(
          "Warning!",
          "Directory path " + dir + " for database " + name +
              " does not exist! If you press OK this database definition will be removed. If you press Cancel "
              "Varnolt will be aborted.",
          {Button::Ok, Button::Cancel}, Button::Cancel);
      if (b != Button::Ok) {
        a.channel().message("Warning!", "Program aborted!");
        line("Program aborted!");
        res.outcome = RebuildOutcome::Aborted;
        return end();
      }
      // kRecordNotFound is accepted because the entry is already gone.
      if (int rc = removeEntry(e.id); rc != 0 && rc != err::kRecordNotFound)
        return fail("the entry of " + name + " cannot be removed: " + forums()->errorText());
      ++res.removed;
      line("Removed .. " + name + ": directory " + dir + " does not exist");
      return true;
    }
    // When the WordSearch path differs from the database directory, ignoring case, a matching F
    // subdirectory is created for the index.
    if (!a.masIdxPath.empty() && lower(a.masIdxPath) != lower(a.fileDir))
      fs::create_directories(a.masIdxPath + "/F" + std::to_string(e.dirNumber));
    return true;
  }

  bool catalogueEntry() {
    if (at >= entries.size()) {
      state = RebuildState::Attach;
      return true;
    }
    ForumsRecord e = entries[at++];
    if (e.type == StoredKind(DatabaseKind::Newsgroup) && e.noDir == 1) return true;
    const std::string name = trimmed(e.description.str());
    const std::string unknown = "Unknown:F" + std::to_string(e.dirNumber);
    // An entry is removed, with a warning, when its kind cannot be recognised or any role file
    // fails its test.
    const Found f = inspect(e.dirNumber, true);
    line(std::string(kindLabel(e.type)) + std::to_string(e.dirNumber) + " " + name);
    if (f.kind == DiskKind::Unrecognisable || f.failing) {
      notRecognisable(name, e.dirNumber);
      if (int rc = removeEntry(e.id); rc != 0 && rc != err::kRecordNotFound)
        return fail("the entry of " + name + " cannot be removed: " + forums()->errorText());
      ++res.removed;
      return true;
    }
    const ForumsRecord before = e;
    const std::string refName = f.hasRef ? trimmed(f.ref.description.str()) : std::string();
    // An Empty directory cannot show its kind, so the catalogue's type is kept.
    const uint8_t onDisk = f.kind == DiskKind::Empty ? e.type : uint8_t(f.kind);
    // Falls back to "Unknown:F<n>" when another entry already uses the name.
    auto rename = [&](const std::string& n) { e.description = nameTaken(n, e.id) ? unknown : n; };
    // On a kind mismatch the disk wins. The Ref name is used only when Ref agrees with the disk
    // kind and has a name.
    if (onDisk != e.type) {
      rename(f.hasRef && f.ref.type == onDisk && !refName.empty() ? refName : unknown);
      e.type = onDisk;
    } else if (f.hasRef && f.ref.type == onDisk) {
      if (onDisk == StoredKind(DatabaseKind::Mail)) {
        // Acts only when the owners differ and the catalogue's owner is not in the person file.
        // For example, with entry owner 7 missing and Ref owner 9 present, the name, owner and
        // both addresses come from Ref.
        if (uint32_t(f.ref.personId) != uint32_t(e.personId) && !personExists(e.dirNumber, uint32_t(e.personId))) {
          if (personExists(e.dirNumber, uint32_t(f.ref.personId)) && !refName.empty()) {
            rename(refName);
            e.personId = f.ref.personId;
            e.mailAddress = f.ref.mailAddress;
            e.altAddress = f.ref.altAddress;
          } else if (refName != name) {
            rename(unknown);
          }
        }
      } else if (refName != name) {
        rename(unknown);
      }
    }
    if (trimmed(e.description.str()).empty()) e.description = unknown;
    // The entry is written only when it changed. The cached copy is updated so later nameTaken
    // checks see the new name.
    if (!sameRecord(*findFile(file::kForums), &before, &e)) {
      if (putEntry(e) != 0) return fail("the entry of " + name + " cannot be written: " + forums()->errorText());
      entries[at - 1] = e;
      ++res.mended;
      line("Changed .. " + name + " is now " + kindLabel(e.type) + std::to_string(e.dirNumber) + " " +
           trimmed(e.description.str()));
    }
    return true;
  }

  bool attach() {
    // Attach takes several calls. The first call scans and sorts. Each later call attaches one
    // directory. The last call updates the Ref records and moves on.
    if (toAttach.empty() && at != SIZE_MAX) {
      stepLine("Attaching new database directories");
      readCatalogue();
      std::set<uint32_t> known;
      for (const ForumsRecord& e : entries)
        if (!(e.type == StoredKind(DatabaseKind::Newsgroup) && e.noDir == 1)) known.insert(e.dirNumber);
      bool anyDatabase = false;
      std::error_code ec;
      for (const auto& d : fs::directory_iterator(a.fileDir, ec)) {
        const std::string n = d.path().filename().string();
        // Accepts "F" or "f" followed by one to nine digits, so the number fits uint32_t. For
        // example, "F0012" gives 12 and "F12a" is skipped.
        if (n.size() < 2 || (n[0] != 'F' && n[0] != 'f') || !d.is_directory(ec)) continue;
        if (!std::all_of(n.begin() + 1, n.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
            n.size() > 10)
          continue;
        const uint32_t number = uint32_t(std::stoul(n.substr(1)));
        if (number == 0) continue;
        // Known directories count as well. The run stops only when no numbered F directory exists
        // at all.
        anyDatabase = true;
        if (!known.contains(number)) toAttach.push_back(number);
      }
      std::sort(toAttach.begin(), toAttach.end());
      if (!anyDatabase) {
        a.channel().message("No databases!", "No database available at " + a.fileDir + ".\r\nRebuild process aborted.");
        line("No database available at " + a.fileDir + ".");
        res.outcome = RebuildOutcome::Stopped;
        return end();
      }
      if (toAttach.empty()) {
        line(kDashes);
        line(" All databases are connected");
        line(kDashes);
        state = RebuildState::Identifiers;
        return true;
      }
      line(kDashes);
      line(" Databases not recorded in the IDX002.TPS file");
      line(kDashes);
      // Marks the scan as done, so an emptied toAttach leads to the final phase instead of another
      // scan.
      at = SIZE_MAX;  // attaching
      return true;
    }
    if (!toAttach.empty()) return attachOne();
    // Every entry's Ref record follows its catalogue entry.
    readCatalogue();
    // The catalogue is released while updRefOf runs for each entry. Their return codes are
    // ignored.
    cfg.reset();
    for (const ForumsRecord& e : entries) (void)updRefOf(a, e.id, {});  // silent: the log says enough
    stepLine("Attaching new database directories ... OK!");
    cfg = std::make_unique<DatabaseFiles>(a, DatabaseInfo{});
    state = RebuildState::Identifiers;
    return true;
  }

  bool attachOne() {
    const uint32_t n = toAttach.front();
    toAttach.erase(toAttach.begin());
    const Found f = inspect(n, true);
    // An unusable directory is only warned about and logged. It is neither attached nor changed.
    if (f.kind == DiskKind::Unrecognisable || f.failing) {
      line("Invalid DB F " + std::to_string(n));
      notRecognisable(f.hasRef ? trimmed(f.ref.description.str()) : "F" + std::to_string(n), n);
      return true;
    }
    ForumsRecord e;
    std::set<uint32_t> ids;
    for (const ForumsRecord& x : entries) ids.insert(x.id);
    // New identifiers are drawn until one is unused. A 0 from nextNr ends the run as Failed.
    do e.id = nextNr(a);
    while (e.id != 0 && ids.contains(e.id));
    if (e.id == 0) return fail("no identifier for the database in F" + std::to_string(n));
    std::string name = f.hasRef ? trimmed(f.ref.description.str()) : std::string();
    // An empty Ref name gives "Unknown:<n>". A taken name gives "Unknown:F<n>" instead.
    if (name.empty())
      name = "Unknown:" + std::to_string(n);
    else if (nameTaken(name, 0))
      name = "Unknown:F" + std::to_string(n);
    e.description = name;
    // An Empty directory takes the Ref type when it is 1 to 3, and Forum otherwise.
    e.type = f.kind == DiskKind::Empty ? (f.hasRef && f.ref.type >= 1 && f.ref.type <= 3 ? f.ref.type : StoredKind(DatabaseKind::Forum))
                                       : uint8_t(f.kind);
    e.dirNumber = n;
    e.created = todaySerial();
    if (f.hasRef) {
      e.targetNg = f.ref.targetNg;
      if (e.type == StoredKind(DatabaseKind::Mail)) {
        e.personId = f.ref.personId;
        e.mailAddress = f.ref.mailAddress;
        e.altAddress = f.ref.altAddress;
      }
    }
    // A new entry always starts with its word list index marked out of date and index type 1.
    e.wordListIndexNeedsUpdate = 1;
    e.indexType = 1;
    {
      DatabaseFiles files(a, infoOf(n), Access::ReadOnly);
      std::string error;
      const int header = e.type == StoredKind(DatabaseKind::Mail) ? file::kMail : file::kMsgNmbr;
      // The message count is the record count of the header file. If that file cannot be opened,
      // the count keeps its default.
      if (files.open({header}, false, &error) && files.file(header)) e.msgCount = uint32_t(files.file(header)->records());
    }
    if (forums()->add(&e) != 0) return fail("the entry of F" + std::to_string(n) + " cannot be added: " + forums()->errorText());
    entries.push_back(e);
    ++res.attached;
    line(std::string(kindLabel(e.type)) + std::to_string(n) + " " + name + " attached");
    return true;
  }

  bool identifiers() {
    // The catalogue is released before resetIdentifiers runs. A result of 0 means the reset
    // failed.
    cfg.reset();
    stepLine(idsOnly ? " Next ID check" : "Checking for highest existing ID ...");
    res.nextId = resetIdentifiers(a);
    if (res.nextId == 0) return fail("the identifier generator cannot be reset");
    stepLine(idsOnly ? "Checking for highest ID number ...OK!" : "...OK!");
    line("Next identifier: " + std::to_string(res.nextId));
    return end();
  }
};

Rebuild::Rebuild(Archive& a, bool identifiersOnly, RebuildListener* listener)
    : impl_(std::make_unique<Impl>(a, identifiersOnly, listener)) {}
Rebuild::~Rebuild() = default;
bool Rebuild::step() { return impl_->step(); }
// Loops until step() returns false, that is until end() has run, then returns the result.
const RebuildResult& Rebuild::runToEnd() {
  while (step()) {
  }
  return impl_->res;
}
RebuildState Rebuild::state() const { return impl_->state; }
const RebuildResult& Rebuild::result() const { return impl_->res; }
std::string Rebuild::logPath() const { return impl_->logPath(); }

}  // namespace vn::maint
