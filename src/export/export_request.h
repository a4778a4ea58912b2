#pragma once
// What the export window (or the command line) asks of one run: the mode,
// the scope of messages, the format and files, the text options, the date
// range and, for the classify and status modes, the topic or the status.
// checkRequest() makes the input checks the run starts with; the texts of
// each mode (titles, captions, progress and completion lines) live here so
// that window, command line and tests show the same words.

#include <cstdint>
#include <string>
#include <vector>

#include "base/user_channel.h"
#include "export/export_formats.h"
#include "export/export_text.h"

namespace vn::exporting {

/// The four modes of the export window.
enum class ExportMode : uint8_t { Export, Print, Classify, Status };

/// Which messages a run takes: those related to the highlighted message.
enum class ExportScope : uint8_t {
  Message,       // the highlighted message alone
  Sender,        // its sender's messages
  Receiver,      // its receiver's messages
  Partner,       // mail: its partner's mail
  Thread,        // its thread
  Section,       // its section
  Database,      // the whole database
  KeyWord,       // the key word the browse shows
  Topic,         // the topic the browse shows
  SearchResult,  // the last search result
};

struct ExportRequest {
  ExportMode mode = ExportMode::Export;
  DatabaseKind kind = DatabaseKind::Forum;
  ExportScope scope = ExportScope::Message;
  ExportFormat format = ExportFormat::OzWin;
  std::string firstFile;   // file name (in-box file of a two-mailbox format)
  std::string secondFile;  // out-box file name, empty when the format writes one file
  bool append = false;     // " Append messages to existing file "
  TextOptions text;
  bool dateRange = false;  // " Process messages in date range only"
  int32_t fromDate = 0;    // date serials, inclusive
  int32_t toDate = 0;      // 0: no upper limit
  uint32_t topicId = 0;    // classify: COD:ID of the topic
  bool attachTopic = true; // classify: attach (true) or remove (false)
  uint8_t status = 0;      // status mode: mark:: code
};

/// Titles and texts of a mode.
struct ModeTexts {
  const char* thread;      // registry name: "ExportProc", "PrintProc", …
  const char* title;       // "Export messages", …
  const char* scopeCaption;
  const char* progress;    // "Exporting messages ... please wait!"
  const char* completion;  // "Messages exported to " (the file name follows), "Messages printed!", …
  const char* helpTopic;   // "~Print_Messages", … (export: by database kind, see helpTopicOf)
};
const ModeTexts& modeTexts(ExportMode m);
/// The classify mode's texts depend on attach or remove.
std::string progressText(const ExportRequest& r);
std::string completionText(const ExportRequest& r);
std::string helpTopicOf(ExportMode m, DatabaseKind kind);
/// The run's end after a stop.
inline constexpr const char* kAbortedText = "Process aborted!";

/// The scope choices the window shows for a kind, with their texts
/// (" Message", " Sender", " Mail Partner", " Mail database", …).
struct ScopeChoice {
  ExportScope scope;
  std::string text;
};
std::vector<ScopeChoice> scopeChoices(DatabaseKind kind);

/// The input checks of a run. `namesOnly` makes a file name that holds a
/// path an error (the window writes into the temporary directory; the
/// command line takes paths). `equalCaption` and `equalText` are the
/// warning for equal mailbox names (texts 35 and 36 of the text store).
/// False after the message was shown.
bool checkRequest(const ExportRequest& r, bool namesOnly, const std::string& equalCaption,
                  const std::string& equalText, UserChannel& user);

}  // namespace vn::exporting
