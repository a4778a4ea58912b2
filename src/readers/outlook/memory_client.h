#pragma once
// The in-memory twin of the mail client component: folders and items built
// by hand, for the tests, the fuzz targets and the benchmarks. It keeps the
// rules of outlook_client.h, and can be told to fail the way a client
// fails: not installed, a file it cannot open, a folder or an item that
// cannot be read.

#include <string>
#include <vector>

#include "readers/outlook/outlook_client.h"

namespace vn::readers::outlook {

class MemoryOutlookClient : public OutlookClient {
 public:
  struct Folder {
    FolderProperties properties;
    FolderRef parent = kNamespace;
    bool unreadable = false;                   // folder() answers nothing
    std::vector<std::optional<MailItem>> items;  // nothing: the item cannot be read
  };

  bool installed = true;
  std::string openableFile = "mail.pst";  // the one file open() accepts
  std::string namespaceName = "mail.pst";
  std::vector<std::string> opened;        // every path open() was called with
  int closes = 0;

  /// Adds a folder below `parent`; returns its handle.
  FolderRef addFolder(FolderRef parent, std::string name, int defaultItemType = kMailItem);
  /// Adds an item (nothing: one that cannot be read) to a folder.
  void addItem(FolderRef folder, std::optional<MailItem> item);
  Folder& at(FolderRef folder) { return folders_[folder - 1]; }

  OpenStatus open(const std::string& path) override;
  std::vector<FolderRef> subFolders(FolderRef folder) override;
  std::optional<FolderRef> parent(FolderRef folder) override;
  std::optional<FolderProperties> folder(FolderRef folder) override;
  std::optional<MailItem> item(FolderRef folder, uint32_t index) override;
  void close() override { ++closes; }
  std::string lastError() const override { return "not a personal folder file"; }

 private:
  bool known(FolderRef f) const { return f >= 1 && f <= folders_.size(); }
  std::vector<Folder> folders_;  // handle = index + 1
};

}  // namespace vn::readers::outlook
