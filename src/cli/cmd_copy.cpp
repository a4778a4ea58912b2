// vrnolt-cli copy: moves an archive between local files and a PostgreSQL
// server (or between any two data roots): --to TARGET copies the archive at
// the data root there, --from SOURCE copies the archive at SOURCE to the
// data root. The target must hold no records; every file is compared record
// by record after it is written (store/backends/archive_copy.h).

#include <cstdio>
#include <filesystem>

#include "cli/cli_channel.h"
#include "store/backends/archive_copy.h"

namespace vn::cli {

namespace {

// A file root as an absolute path; a server address as it stands.
std::string absoluteRoot(std::string root) {
  if (root.empty() || store::isServerRoot(root) || root.front() == '/') return root;
  std::error_code ec;
  root = std::filesystem::absolute(root, ec).lexically_normal().string();
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

int run(const Invocation& inv) {
  if (inv.args.size() != 2 || (inv.args[0] != "--to" && inv.args[0] != "--from") || inv.args[1].empty()) {
    std::fputs("vrnolt-cli: copy takes --to TARGET or --from SOURCE\n", stderr);
    return kBadArguments;
  }
  const bool to = inv.args[0] == "--to";
  Invocation source = inv;
  source.args.clear();
  std::string targetRoot = inv.dataRoot;
  if (!to) {
    source.dataRoot = inv.args[1];
  } else {
    targetRoot = inv.args[1];
  }
  targetRoot = absoluteRoot(targetRoot);
  if (absoluteRoot(source.dataRoot) == targetRoot) {
    std::fputs("vrnolt-cli: an archive cannot be copied onto itself\n", stderr);
    return kBadArguments;
  }
  const store::DataRoot target = store::chooseDataRoot(targetRoot);
  if (!target.error.empty()) {
    std::fprintf(stderr, "vrnolt-cli: %s\n", target.error.c_str());
    return kFailed;
  }
  Session s;
  if (!openSession(source, true, &s)) return kFailed;
  const store::CopyReport report =
      store::copyArchive(*s.archive, target, [](const std::string& name, uint64_t records) {
        std::fprintf(stderr, "copied %s: %llu records\n", name.c_str(), static_cast<unsigned long long>(records));
      });
  if (!report.ok) {
    std::fprintf(stderr, "vrnolt-cli: copy to %s failed: %s\n", target.shown.c_str(), report.error.c_str());
    return kFailed;
  }
  std::printf("copied: %u files, %llu records, verified\n", report.files,
              static_cast<unsigned long long>(report.records));
  return kOk;
}

const CommandRegistration reg{
    {"copy", "copy the archive to another data root (--to) or from one (--from), verified record by record", run,
     "usage: vrnolt-cli copy --to TARGET\n"
     "       vrnolt-cli copy --from SOURCE\n"
     "TARGET and SOURCE are folders or postgresql://USER@HOST[:PORT]/DB server addresses; the target\n"
     "must hold no records. Passwords come from PGPASSWORD or ~/.pgpass and are never stored.\n"}};

}  // namespace

}  // namespace vn::cli
