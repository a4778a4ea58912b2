#include "readers/outlook/memory_client.h"

namespace vn::readers::outlook {

FolderRef MemoryOutlookClient::addFolder(FolderRef parent, std::string name, int defaultItemType) {
  Folder f;
  f.properties.name = std::move(name);
  f.properties.defaultItemType = defaultItemType;
  f.parent = parent;
  folders_.push_back(std::move(f));
  return static_cast<FolderRef>(folders_.size());
}

void MemoryOutlookClient::addItem(FolderRef folder, std::optional<MailItem> item) {
  Folder& f = at(folder);
  f.items.push_back(std::move(item));
  f.properties.itemCount = static_cast<uint32_t>(f.items.size());
}

OpenStatus MemoryOutlookClient::open(const std::string& path) {
  opened.push_back(path);
  if (!installed) return OpenStatus::NotInstalled;
  return path == openableFile ? OpenStatus::Ok : OpenStatus::CannotRun;
}

std::vector<FolderRef> MemoryOutlookClient::subFolders(FolderRef folder) {
  std::vector<FolderRef> out;
  for (std::size_t i = 0; i < folders_.size(); ++i)
    if (folders_[i].parent == folder) out.push_back(static_cast<FolderRef>(i + 1));
  return out;
}

std::optional<FolderRef> MemoryOutlookClient::parent(FolderRef folder) {
  if (folder == kNamespace) return kNamespace;
  if (!known(folder)) return std::nullopt;
  return at(folder).parent;
}

std::optional<FolderProperties> MemoryOutlookClient::folder(FolderRef folder) {
  if (folder == kNamespace) return FolderProperties{namespaceName, kPostItem, 0};
  if (!known(folder) || at(folder).unreadable) return std::nullopt;
  return at(folder).properties;
}

std::optional<MailItem> MemoryOutlookClient::item(FolderRef folder, uint32_t index) {
  if (!known(folder) || index == 0 || index > at(folder).items.size()) return std::nullopt;
  return at(folder).items[index - 1];
}

}  // namespace vn::readers::outlook
