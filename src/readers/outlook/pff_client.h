#pragma once
// The mail client component over libpff: answers the Outlook reader's
// questions from a personal folder file (PST, or an OST mailbox cache, in
// either the 32-bit "ANSI" or the 64-bit "Unicode" layout).
//
// The file's root folder stands for the namespace: its sub folders ("Top of
// Outlook data file", "Search Root", ...) are the top folders, and its name
// is the file's name. A folder's default item type comes from its container
// class ("IPF.Note" mail, "IPF.Appointment", "IPF.Contact", "IPF.Task",
// "IPF.Journal", "IPF.StickyNote"; a folder without a class holds mail, any
// other class counts as a post folder).
//
// Of an item, the sender is the "sent representing" person (whom a reply
// goes to), else the sender; recipients and senders held by an Exchange
// server carry an internal directory name ("/O=.../CN=...") as their address
// and often their SMTP address beside it, which is then taken instead. Text
// values come as UTF-8; libpff converts 8-bit strings of "ANSI" files from
// Windows-1252 (the file's code page where the item names one). Values above
// 16 MiB are treated as unreadable (only a damaged file claims them).
//
// libpff reports failures as error objects; every one is freed here and
// only the text of an open failure is kept (lastError). Folder handles hold
// libpff items until close().

#include <memory>
#include <string>

#include "readers/outlook/outlook_client.h"
#include "readers/outlook/outlook_reader.h"

namespace vn::readers::outlook {

class PffOutlookClient : public OutlookClient {
 public:
  PffOutlookClient();
  ~PffOutlookClient() override;

  OpenStatus open(const std::string& path) override;
  std::vector<FolderRef> subFolders(FolderRef folder) override;
  std::optional<FolderRef> parent(FolderRef folder) override;
  std::optional<FolderProperties> folder(FolderRef folder) override;
  std::optional<MailItem> item(FolderRef folder, uint32_t index) override;
  void close() override;

  /// The cause of the last failed open, as libpff gave it.
  std::string lastError() const override { return lastError_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string lastError_;
};

/// The mail folders of the personal folder file at `path`, read through a
/// libpff client; nothing (and `error` set to the failure text) when the
/// file cannot be opened.
std::optional<std::vector<FolderEntry>> ListFileFolders(const std::string& path, std::string* error);

/// The reader over libpff (the registered reader of "Outlook Mail").
std::unique_ptr<ReaderStep> MakeOutlookReader();

}  // namespace vn::readers::outlook
