#pragma once
// The reader of the "Outlook Mail" import: mail folders of a personal folder
// file (PST, or the OST cache of a server mailbox) instead of message files.
//
// The import does not hand this reader a file but a source of the form
// "FILE##Parent::Folder" (see SourcePath): the personal folder file and one
// mail folder of it, named by its parent's name and its own joined with
// "::", the way the folder window lists them. Folder names cannot hold "##"
// (the import definition separates its folders with it), so the source is
// split at its last "##".
//
// All knowledge of the file stays in the OutlookClient (outlook_client.h);
// this reader only walks its answers:
//
//  * Folder list: every folder of the tree, depth first from the top folders,
//    whose default item type is mail and which holds at least one item.
//    Calendars, contacts, tasks, notes and empty folders are not offered. A
//    folder whose properties cannot be read is left out, its sub folders are
//    still walked.
//  * Phase 199 (first call for a source): open the file (once per file for
//    the whole import), find the folder, resolve the Mail database from the
//    owner's name. A file that cannot be opened, a folder that has gone, or
//    an owner without a Mail database ends the source.
//  * Phase 99: up to 10 items per call, from the next item number to the
//    folder's count. An item that cannot be read is skipped (counted). One
//    temporary import record is written per "To" recipient; an item with no
//    "To" recipient gives none.
//
// Per record: the subject, the sender from the reply address and name (an
// internal directory name, beginning with "/", stands for the owner: the
// owner's main address and name take its place; an empty address takes the
// name, "Unknown" fills what is still missing), the receiver from the
// recipient, the body (the plain text body; an item that has only an HTML
// body gets it as text through the HTML converter), the mail type from the
// owner's addresses, and the date: the Date header the mail arrived with,
// written as the sender wrote it (so the same mail read from another
// client's files lands on the same date and time), else the time it was
// sent, delivered or made in the store, in that order, as the file keeps
// them (UTC). The creation time alone would date every mail copied into a
// new store by the day it was copied. Texts are turned from UTF-8 into
// Windows-1252.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "readers/reader_step.h"
#include "readers/outlook/outlook_client.h"

namespace vn::readers::outlook {

/// Reader phases of a source (the import keeps the byte between calls).
constexpr uint8_t kPhasePrepare = 199;  // find the folder and its Mail database
constexpr uint8_t kPhaseItems = 99;     // import items
constexpr uint32_t kItemsPerCall = 10;

/// One offered folder.
struct FolderEntry {
  std::string parentName;  // 100 characters at most
  std::string name;        // 100 characters at most
  uint32_t itemCount = 0;
  FolderRef ref = kNamespace;
  /// "Parent::Folder", as the folder window shows it and the import keeps it.
  std::string path() const { return parentName + "::" + name; }
};

/// The mail folders of the open client that hold items, in tree order.
/// Names are UTF-8.
std::vector<FolderEntry> ListMailFolders(OutlookClient& client);

/// The source of one folder of a file, and its parts.
std::string SourcePath(std::string_view file, std::string_view folderPath);
struct SourceParts {
  std::string file, folderPath;
};
SourceParts SplitSourcePath(std::string_view source);

class OutlookReader : public ReaderStep {
 public:
  explicit OutlookReader(std::unique_ptr<OutlookClient> client);
  ~OutlookReader() override;

  bool step(ReaderContext& context, uint8_t& phase, const std::string& path, uint64_t& progress) override;

 private:
  bool prepare(ReaderContext& context, uint8_t& phase, const std::string& source);
  bool importItems(ReaderContext& context, uint64_t& progress);
  void writeItem(ReaderContext& context, const MailItem& item);

  std::unique_ptr<OutlookClient> client_;
  std::string openFile_;    // the file the client has open ("" none)
  std::string failedFile_;  // the file that could not be opened (reported once)
  std::vector<FolderEntry> folders_;  // the offered folders of the open file
  FolderRef folder_ = kNamespace;
  uint32_t itemCount_ = 0;
  uint32_t nextItem_ = 1;
  uint32_t target_ = 0;  // FOR:ID of the Mail database
  std::string body_;     // reused per item
};

}  // namespace vn::readers::outlook
