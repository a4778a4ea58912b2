#pragma once
// The import job: the choices of the import wizard (or of a scheduled batch)
// that one import runs with. One job drives one import processing run.

#include <cstdint>
#include <functional>
#include <string>

namespace vn {
class UserChannel;
}

namespace vn::import {

/// How the source files are chosen (BAT:SELMETHOD).
enum class SelectionMethod : uint8_t {
  Tree = 0,       // matching files of a top directory and every directory below it
  Directory = 1,  // matching files of one directory
  Files = 2,      // the files the user picked
};

constexpr std::size_t kMaxImportDir = 254;
constexpr std::size_t kMaxMaskList = 254;
constexpr std::size_t kMaxChosenList = 64000;

struct ImportJob {
  uint8_t formatCode = 0;
  std::string formatName;  // 22 characters at most
  std::string importDir;   // top directory, directory, or directory of the chosen files
  std::string maskList;    // masks separated by ";", each at most 12 characters
  std::string chosenList;  // chosen file names separated by ";" (Outlook folders: "##")
  SelectionMethod method = SelectionMethod::Tree;
  uint32_t targetForum = 0;  // FOR:ID of the chosen forum database, 0 none
  uint32_t targetMail = 0;   // FOR:ID of the Mail database for mail messages, 0 none
  bool importMail = false;
  bool importForum = false;
  bool importNewsgroup = false;
  uint8_t messageFilter = 0;  // passed to the readers
  bool allowReimport = false;
  uint32_t mailTopic = 0;    // COD:ID of a topic attached to every imported mail, 0 none
  bool saveAsBatch = false;  // also store the choices as a predefined import
};

/// Sets the job's format and its default masks (kept when the format has
/// none, as "Outlook Mail").
void chooseFormat(ImportJob& job, uint8_t code);

/// Checks a job before it starts. Returns 0 when it may start, otherwise the
/// text-store entry of the refusal's caption; the text is the next entry
/// (29/30 no message kind, 31/32 mail without Mail database, 33/34 forum
/// messages of a format that names no forum, without a forum database).
int validateJob(const ImportJob& job);

/// The wizard's texts of a selection method: the label of the directory
/// field, the title of its dialog and the heading of the mask or file list.
struct SelectionTexts {
  const char* directoryLabel;
  const char* dialogTitle;
  const char* listHeading;
};
SelectionTexts selectionTexts(SelectionMethod method);

/// The line under the directory label: " Import " + format name +
/// " file(s) with extensions: " + masks (methods 0 and 1), or
/// " Import " + format name + " file(s): " + chosen names (method 2).
std::string selectionLine(const ImportJob& job);

/// The caption of the import processing window: the format name and
/// " Import Processing", led by "Scheduled import - " when a task runs it.
std::string processingTitle(const ImportJob& job, bool scheduled);

/// Texts of the text store by entry number (the catalogue's CallNeo).
using TextStore = std::function<std::string(int)>;

/// Validates the job and, when it is refused, shows the refusal's two
/// text-store entries as caption and text. True when the job may start.
bool acceptJob(const ImportJob& job, UserChannel& user, const TextStore& texts);

}  // namespace vn::import
