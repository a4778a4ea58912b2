#pragma once
// The command-line program's side of the user channel, and the opening of
// the archive that every command of the catalogue works on.
//
// Messages and halts go to stderr as "caption: text" (line breaks of the
// texts, "|" and "\r\n", become new lines); questions are written with the
// answer taken: the default, or Yes when --yes was given and Yes is offered.

#include <memory>
#include <string>

#include "cli/command.h"
#include "store/access/archive.h"
#include "store/catalogue/catalogue.h"
#include "base/user_channel.h"

namespace vn::cli {

class CliChannel : public UserChannel {
 public:
  explicit CliChannel(bool yes) : yes_(yes) {}

 protected:
  void show(const std::string& caption, const std::string& text) override;
  Button question(const std::string& caption, const std::string& text, const std::vector<Button>& buttons,
                  Button defaultButton) override;
  void showHalt(const std::string& caption, const std::string& text, const std::string& closingLine) override;

 private:
  bool yes_;
};

/// A channel and an open archive for one command run.
struct Session {
  std::unique_ptr<CliChannel> channel;
  std::unique_ptr<store::Archive> archive;
};

/// Opens the archive at the invocation's data root and starts it (settings,
/// paths, text store). With `mustExist` a data root without a control file
/// is an error ("no archive at DIR"). A saved database or word-index root
/// that no longer exists is an error unless `allowMissingRoots` (the setting
/// command, which can set them again). Returns false after writing the error.
bool openSession(const Invocation& inv, bool mustExist, Session* s, bool allowMissingRoots = false);

/// The catalogue entry named by its description or, failing that, by its
/// FOR:ID given as a number.
bool findDatabaseArgument(store::Archive& archive, const std::string& nameOrId, store::DatabaseInfo* db);

/// Parses a whole decimal number; false when `text` is not one.
bool parseNumber(const std::string& text, long long* value);

}  // namespace vn::cli
