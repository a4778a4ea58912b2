/*
 * Implements the command-line user channel and the helpers commands use to open an archive and to
 * name a database. CliChannel writes every message, question and halt to stderr with the caption
 * trimmed of spaces and the text's line breaks rewritten. A question never waits for input; it
 * prints the answer it takes. openSession makes a file data root absolute (a server root stays as
 * it stands), picks a backend, builds the channel before the archive that needs it, and starts the
 * archive. findDatabaseArgument tries a catalogue name first and then a numeric id read by
 * parseNumber.
 */
#include "cli/cli_channel.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "store/settings/settings.h"
#include "store/backends/data_root.h"

namespace vn::cli {

namespace {

// Each '|' becomes a newline and the '\r' of each "\r\n" pair is dropped, so "a|b\r\nc" becomes
// "a\nb\nc". A lone '\r' not followed by '\n' is kept.
std::string lines(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i] == '|' ? '\n' : text[i];
  }
  return out;
}

// Only spaces are stripped, not tabs. An empty or all-space caption gives "". For "  Note " b is 2
// and the last non-space is at 5, so 4 characters "Note" are kept.
std::string trimmedCaption(const std::string& caption) {
  const auto b = caption.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : caption.substr(b, caption.find_last_not_of(' ') - b + 1);
}

const char* buttonName(Button b) {
  switch (b) {
    case Button::Ok:
      return "OK";
    case Button::Cancel:
      return "Cancel";
    case Button::Yes:
      return "Yes";
    case Button::No:
      return "No";
    case Button::Retry:
      return "Retry";
    case Button::Ignore:
      return "Ignore";
    case Button::Abort:
      return "Abort";
  }
  // Reached only for a value that is none of the listed enumerators.
  return "?";
}

}  // namespace

void CliChannel::show(const std::string& caption, const std::string& text) {
  std::fprintf(stderr, "vrnolt-cli: %s: %s\n", trimmedCaption(caption).c_str(), lines(text).c_str());
}

Button CliChannel::question(const std::string& caption, const std::string& text,
                            const std::vector<Button>& buttons, Button defaultButton) {
  // The default stands unless --yes was given and Yes is among the offered buttons, so Yes is
  // never answered when it is not offered.
  Button answer = defaultButton;
  if (yes_)
    for (Button b : buttons)
      if (b == Button::Yes) answer = Button::Yes;
  std::fprintf(stderr, "vrnolt-cli: %s: %s [%s]\n", trimmedCaption(caption).c_str(), lines(text).c_str(),
               buttonName(answer));
  return answer;
}

void CliChannel::showHalt(const std::string& caption, const std::string& text,
                          const std::string& closingLine) {
  std::fprintf(stderr, "vrnolt-cli: %s: %s\n%s\n", trimmedCaption(caption).c_str(), lines(text).c_str(),
               closingLine.c_str());
}

bool openSession(const Invocation& inv, bool mustExist, Session* s, bool allowMissingRoots) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string root = inv.dataRoot;
  if (!store::isServerRoot(root)) {
    // A relative file root becomes absolute and normalised; a failing fs::absolute sets ec and the
    // root is refused below. The trailing-slash loop keeps a lone "/" and turns "/home/u/data/"
    // into "/home/u/data".
    if (!root.empty() && root.front() != '/') root = fs::absolute(root, ec).lexically_normal().string();
    if (root.empty() || ec) {
      std::fprintf(stderr, "vrnolt-cli: the data root '%s' is not usable\n", inv.dataRoot.c_str());
      return false;
    }
    while (root.size() > 1 && root.back() == '/') root.pop_back();
  }
  const store::DataRoot chosen = store::chooseDataRoot(root);
  if (!chosen.error.empty()) {
    std::fprintf(stderr, "vrnolt-cli: %s\n", chosen.error.c_str());
    return false;
  }
  if (mustExist && !store::holdsArchive(chosen)) {
    std::fprintf(stderr, "vrnolt-cli: no archive at %s (create one with 'vrnolt-cli --data %s init')\n",
                 chosen.shown.c_str(), chosen.shown.c_str());
    return false;
  }
  // The channel must exist first because the archive is built on a reference to it. Session
  // declares channel before archive, so the archive is destroyed first.
  s->channel = std::make_unique<CliChannel>(inv.yes);
  s->archive = std::make_unique<store::Archive>(*s->channel, chosen.factory, chosen.localRoot);
  const store::StartResult started = store::startArchive(*s->archive);  // a halt is caught in main()
  // Returning here skips both root checks, so the caller gets an open archive even when a saved
  // root is gone.
  if (allowMissingRoots) return true;
  // Only the first missing root is reported, the database root before the word-index root.
  if (started.databaseRootMissing) {
    std::fprintf(
        stderr,
        "vrnolt-cli: the database root %s no longer exists (set it with 'vrnolt-cli setting set 18 DIR')\n",
        s->archive->fileDir.c_str());
    return false;
  }
  if (started.wordIndexRootMissing) {
    std::fprintf(
        stderr,
        "vrnolt-cli: the word-index root %s no longer exists (set it with 'vrnolt-cli setting set 44 DIR')\n",
        s->archive->masIdxPath.c_str());
    return false;
  }
  return true;
}

bool parseNumber(const std::string& text, long long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // strtoll accepts leading whitespace and a sign, so " -5" parses. Trailing characters or
  // overflow (errno ERANGE) fail, and *value is left untouched on failure.
  if (errno != 0 || *end != '\0') return false;
  *value = v;
  return true;
}

bool findDatabaseArgument(store::Archive& archive, const std::string& nameOrId, store::DatabaseInfo* db) {
  // A description made only of digits matches by name before it is read as an id. Ids outside
  // 1..UINT32_MAX are refused before the narrowing cast.
  if (store::findDatabaseByName(archive, nameOrId, db)) return true;
  long long id = 0;
  return parseNumber(nameOrId, &id) && id > 0 && id <= UINT32_MAX &&
         store::findDatabase(archive, static_cast<uint32_t>(id), db);
}

}  // namespace vn::cli
