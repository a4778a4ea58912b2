#pragma once
// The mail client component of the "Outlook Mail" import: the questions the
// Outlook reader asks of a personal folder file, and nothing more.
//
// The reader works on a client that holds the user's mail folders: it walks
// the folder tree (each folder answers its name, its parent, its default item
// type, its item count and its sub folders), then reads the items of the
// folders the user picked, one item by number at a time (subject, the "To"
// text, the sender's name, the reply address and name, the body, the
// creation time and the recipients with their type, address and name). On
// this platform no such client runs: PffOutlookClient answers the same
// questions from a PST or OST file through libpff, and MemoryOutlookClient
// answers them from folders built in memory (tests, fuzzing, benchmarks).
//
// Rules every implementation keeps:
//  * Folders are named by FolderRef handles the client hands out; handle 0 is
//    the namespace above the top folders. A handle stays valid until close().
//  * A question that fails answers "nothing" (an empty optional, an empty
//    list); it never throws and never stops the client. The reader turns a
//    failed folder into a folder that is not offered, a failed item into a
//    skipped item.
//  * Items are numbered from 1 within their folder, as the client's item
//    collection numbers them.
//  * Texts are UTF-8; times are counts of 100-nanosecond ticks since
//    1 January 1601 as the file keeps them (in UTC), 0 when unknown.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vn::readers::outlook {

/// A folder of the client; 0 is the namespace above the top folders.
using FolderRef = uint32_t;
constexpr FolderRef kNamespace = 0;

/// The default item type of a folder (what new items of it are).
enum ItemType : int {
  kMailItem = 0,
  kAppointmentItem = 1,
  kContactItem = 2,
  kTaskItem = 3,
  kJournalItem = 4,
  kNoteItem = 5,
  kPostItem = 6,  // any other kind of folder
};

/// What a folder answers about itself.
struct FolderProperties {
  std::string name;             // .NAME
  int defaultItemType = 0;      // .DefaultItemType (ItemType)
  uint32_t itemCount = 0;       // .ITEMS.COUNT
};

/// The recipient types of an item's recipients (.Type).
enum RecipientType : int { kTo = 1, kCc = 2, kBcc = 3 };

struct Recipient {
  int type = 0;         // RecipientType
  std::string address;  // .Address: an SMTP address, or an internal directory name beginning with "/"
  std::string name;     // .NAME
};

/// What an item answers. A field the client cannot read is left empty.
struct MailItem {
  std::string subject;     // .SUBJECT
  std::string toText;      // .TO: the display names of the "To" recipients
  std::string senderName;  // .SENDERNAME
  std::string replyAddress, replyName;  // the first recipient of a reply: who the mail came from
  std::string body;        // .BODY: the plain text body
  std::string htmlBody;    // the HTML body, where the item has one
  std::string internetHeaders;  // the header block the mail arrived with (received Internet mail only)
  uint64_t creationTime = 0;    // .CreationTime: when the item was made in this store
  uint64_t sentTime = 0;        // when the sender sent it
  uint64_t receivedTime = 0;    // when it was delivered
  std::vector<Recipient> recipients;  // .Recipients
};

/// Why the client could not be opened.
enum class OpenStatus {
  Ok,
  NotInstalled,  // no client at all: "Outlook Is Not Installed"
  CannotRun,     // the file cannot be read as a personal folder file: "Outlook cannot be run"
};

class OutlookClient {
 public:
  virtual ~OutlookClient() = default;

  /// Opens the client on the personal folder file at `path`; an open client
  /// is closed first.
  virtual OpenStatus open(const std::string& path) = 0;
  /// The cause of the last failed open, for the message that names the file.
  virtual std::string lastError() const = 0;
  /// .FOLDERS: the sub folders of `folder` in the client's order (.COUNT,
  /// .ITEM(i)); of kNamespace, the top folders.
  virtual std::vector<FolderRef> subFolders(FolderRef folder) = 0;
  /// .PARENT: kNamespace for a top folder; nothing for an unknown handle.
  virtual std::optional<FolderRef> parent(FolderRef folder) = 0;
  /// .NAME, .DefaultItemType and .ITEMS.COUNT of a folder; of kNamespace its
  /// name (the file's name). Nothing when the folder cannot be read.
  virtual std::optional<FolderProperties> folder(FolderRef folder) = 0;
  /// .ITEMS.Item(index), index from 1, with its texts and recipients.
  /// Nothing when the item cannot be read.
  virtual std::optional<MailItem> item(FolderRef folder, uint32_t index) = 0;
  /// QUIT: releases everything the client holds; handles become invalid.
  virtual void close() = 0;
};

}  // namespace vn::readers::outlook
