/*
 * Supplies the fixed texts of the four export-window modes and the checks a run starts with.
 * modeTexts is a table indexed by ExportMode, and progressText, completionText and helpTopicOf
 * start from it but replace its words where the classify direction, the file names or the database
 * kind change them. scopeChoices builds the scope list a database kind offers, and checkRequest
 * validates a request and shows the first problem it finds through the UserChannel.
 */
#include "export/export_request.h"

#include <array>

namespace vn::exporting {

const ModeTexts& modeTexts(ExportMode m) {
  // Indexed by the enum's value, so the rows must stay in the order Export, Print, Classify,
  // Status. The Export row's completion is only a prefix and its help topic is empty, because
  // completionText and helpTopicOf build those from the file names and the kind.
  static const std::array<ModeTexts, 4> texts = {{
      {"ExportProc", "Export messages", " Export all messages related to the current:",
       "Exporting messages ... please wait!", "Messages exported to ", ""},
      {"PrintProc", "Print Messages", " Print all messages related to the current:",
       "Printing messages ... please wait!", "Messages printed!", "~Print_Messages"},
      {"ClassifyProc", "Classify Messages", " Classify all messages related to the current:",
       "Attaching topics ... please wait!", "Topics attached!", "~Classify_Message_Sets"},
      {"StatusProc", "Set Message Status", " Recode all messages related to the current:",
       "Recoding message status ... please wait!", "Message status recoded!", "~Changing_Message_Status"},
  }};
  return texts[static_cast<std::size_t>(m)];
}

std::string progressText(const ExportRequest& r) {
  if (r.mode == ExportMode::Classify && !r.attachTopic) return "Removing topics ... please wait!";
  return modeTexts(r.mode).progress;
}

std::string completionText(const ExportRequest& r) {
  switch (r.mode) {
    case ExportMode::Export:
      // With two mailboxes this gives, for example, "Messages exported to in.txt and out.txt";
      // with an empty second name only the first follows.
      return std::string("Messages exported to ") + r.firstFile +
             (r.secondFile.empty() ? std::string() : " and " + r.secondFile);
    case ExportMode::Classify:
      return r.attachTopic ? "Topics attached!" : "Topics removed!";
    default:
      return modeTexts(r.mode).completion;
  }
}

std::string helpTopicOf(ExportMode m, DatabaseKind kind) {
  // Only Export picks its topic by kind; Forum and None both fall through to the forum topic.
  if (m != ExportMode::Export) return modeTexts(m).helpTopic;
  switch (kind) {
    case DatabaseKind::Mail:
      return "~Mail_message_export";
    case DatabaseKind::Newsgroup:
      return "~Newsgroup_message_export";
    case DatabaseKind::Forum:
    case DatabaseKind::None:
      break;
  }
  return "~Forum_message_export";
}

std::vector<ScopeChoice> scopeChoices(DatabaseKind kind) {
  using S = ExportScope;
  // Message always comes first; Mail then offers only Mail Partner, the other kinds Sender,
  // Receiver, Thread and Section, and every kind ends with its database, key word, topic and
  // search result.
  std::vector<ScopeChoice> c = {{S::Message, " Message"}};
  if (kind == DatabaseKind::Mail) {
    c.push_back({S::Partner, " Mail Partner"});
  } else {
    c.push_back({S::Sender, " Sender"});
    c.push_back({S::Receiver, " Receiver"});
    c.push_back({S::Thread, " Thread"});
    c.push_back({S::Section, " Section"});
  }
  c.push_back({S::Database, kind == DatabaseKind::Mail        ? " Mail database"
                            : kind == DatabaseKind::Newsgroup ? " NewsGroup"
                                                              : " Forum"});
  c.push_back({S::KeyWord, " KeyWord"});
  c.push_back({S::Topic, " Topic"});
  c.push_back({S::SearchResult, " Search result"});
  return c;
}

bool checkRequest(const ExportRequest& r, bool namesOnly, const std::string& equalCaption,
                  const std::string& equalText, UserChannel& user) {
  // Checks run in this order and the first failing one shows its message and returns false, so
  // only one problem is reported. Only a '/' marks a path here.
  if (r.mode == ExportMode::Export) {
    const bool hasPath = r.firstFile.find('/') != std::string::npos ||
                         r.secondFile.find('/') != std::string::npos;
    if (namesOnly && hasPath) {
      user.message("Filename error", "Do not include the path, just the filename!");
      return false;
    }
    // The out-box name is required only when this format writes two mailboxes for this kind.
    if (r.firstFile.empty() || (hasTwoMailboxes(r.format, r.kind) && r.secondFile.empty())) {
      user.message("Filename error", "Enter the name of the file to export to!");
      return false;
    }
    // Names are compared byte for byte, so names differing only in letter case pass.
    if (hasTwoMailboxes(r.format, r.kind) && r.firstFile == r.secondFile) {
      user.message(equalCaption, equalText);
      return false;
    }
  }
  if (r.mode == ExportMode::Classify && r.topicId == 0) {
    user.message("Selection error", "No topic selected!");
    return false;
  }
  // Only the From date is checked; a To date of 0 or below means no upper limit.
  if (r.dateRange && r.fromDate <= 0) {
    user.message("Date range filter error", "A valid From-date must be entered to apply a date range filter.");
    return false;
  }
  return true;
}

}  // namespace vn::exporting
