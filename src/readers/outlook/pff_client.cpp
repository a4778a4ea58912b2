#include "readers/outlook/pff_client.h"

#include <libpff.h>

#include <string_view>

namespace vn::readers::outlook {

namespace {

constexpr std::size_t kMaxValue = 16u << 20;  // larger values count as unreadable

// MAPI property tags libpff has no getter of its own for.
constexpr uint32_t kSenderSmtpAddress = 0x5D01;
constexpr uint32_t kSentRepresentingSmtpAddress = 0x5D02;
constexpr uint32_t kRecipientSmtpAddress = 0x39FE;

/// Holds a libpff error object and frees it.
struct PffError {
  libpff_error_t* e = nullptr;
  ~PffError() { libpff_error_free(&e); }
  libpff_error_t** operator&() { return &e; }
  std::string text() const {
    if (e == nullptr) return {};
    char buf[512] = {};
    libpff_error_sprint(e, buf, sizeof buf);
    return buf;
  }
};

/// Holds a libpff item and frees it.
struct PffItem {
  libpff_item_t* p = nullptr;
  PffItem() = default;
  PffItem(const PffItem&) = delete;
  PffItem& operator=(const PffItem&) = delete;
  ~PffItem() {
    PffError err;
    if (p != nullptr) libpff_item_free(&p, &err);
  }
};

/// One entry of record set `set` of an item (any value type), freed on
/// destruction; `entry` is null when the item has no such entry.
struct PffEntry {
  libpff_record_set_t* recordSet = nullptr;
  libpff_record_entry_t* entry = nullptr;
  PffEntry(libpff_item_t* item, int set, uint32_t type) {
    PffError err;
    if (libpff_item_get_record_set_by_index(item, set, &recordSet, &err) != 1 || recordSet == nullptr) return;
    if (libpff_record_set_get_entry_by_type(recordSet, type, 0, &entry, LIBPFF_ENTRY_VALUE_FLAG_MATCH_ANY_VALUE_TYPE,
                                            &err) != 1)
      entry = nullptr;
  }
  PffEntry(const PffEntry&) = delete;
  PffEntry& operator=(const PffEntry&) = delete;
  ~PffEntry() {
    PffError err;
    if (entry != nullptr) libpff_record_entry_free(&entry, &err);
    if (recordSet != nullptr) libpff_record_set_free(&recordSet, &err);
  }
};

/// A string entry of record set `set` as UTF-8; empty when missing or
/// unreadable.
std::string EntryString(libpff_item_t* item, int set, uint32_t type) {
  PffEntry e(item, set, type);
  if (e.entry == nullptr) return {};
  PffError err;
  std::size_t size = 0;
  if (libpff_record_entry_get_data_as_utf8_string_size(e.entry, &size, &err) != 1 || size <= 1 ||
      size > kMaxValue)
    return {};
  std::string s(size, '\0');
  if (libpff_record_entry_get_data_as_utf8_string(e.entry, reinterpret_cast<uint8_t*>(s.data()), size, &err) != 1)
    return {};
  s.resize(std::char_traits<char>::length(s.c_str()));
  return s;
}

/// A 32-bit entry of record set `set`; nothing when missing or unreadable.
std::optional<uint32_t> Entry32(libpff_item_t* item, int set, uint32_t type) {
  PffEntry e(item, set, type);
  if (e.entry == nullptr) return std::nullopt;
  PffError err;
  uint32_t v = 0;
  if (libpff_record_entry_get_data_as_32bit_integer(e.entry, &v, &err) != 1) return std::nullopt;
  return v;
}

uint64_t EntryTime(libpff_item_t* item, int (*get)(libpff_item_t*, uint64_t*, libpff_error_t**)) {
  PffError err;
  uint64_t t = 0;
  return get(item, &t, &err) == 1 ? t : 0;
}

/// A body (plain or HTML) through its size and value getters.
std::string Body(libpff_item_t* item, int (*size)(libpff_item_t*, size_t*, libpff_error_t**),
                 int (*get)(libpff_item_t*, uint8_t*, size_t, libpff_error_t**)) {
  PffError err;
  std::size_t n = 0;
  if (size(item, &n, &err) != 1 || n == 0 || n > kMaxValue) return {};
  std::string s(n, '\0');
  if (get(item, reinterpret_cast<uint8_t*>(s.data()), n, &err) != 1) return {};
  while (!s.empty() && s.back() == '\0') s.pop_back();
  return s;
}

/// A subject may begin with 01 and a byte that tells the length of its
/// "RE: " prefix; the marker is not text.
std::string Subject(std::string s) {
  if (s.size() >= 2 && s[0] == '\x01') s.erase(0, 2);
  return s;
}

int ItemTypeOfClass(std::string_view c) {
  auto is = [&](std::string_view k) {
    return c.size() >= k.size() && c.substr(0, k.size()) == k &&
           (c.size() == k.size() || c[k.size()] == '.');
  };
  if (c.empty() || is("IPF.Note") || c == "IPF") return kMailItem;
  if (is("IPF.Appointment")) return kAppointmentItem;
  if (is("IPF.Contact")) return kContactItem;
  if (is("IPF.Task")) return kTaskItem;
  if (is("IPF.Journal")) return kJournalItem;
  if (is("IPF.StickyNote")) return kNoteItem;
  return kPostItem;
}

}  // namespace

struct PffOutlookClient::Impl {
  struct Node {
    libpff_item_t* item = nullptr;
    FolderRef parent = kNamespace;
    bool listed = false;
    std::vector<FolderRef> children;
  };
  libpff_file_t* file = nullptr;
  std::string fileName;
  std::vector<Node> nodes;  // nodes[0]: the root folder (the namespace)

  libpff_item_t* node(FolderRef ref) const { return ref < nodes.size() ? nodes[ref].item : nullptr; }

  void close() {
    PffError err;
    for (Node& n : nodes)
      if (n.item != nullptr) libpff_item_free(&n.item, &err);
    nodes.clear();
    if (file != nullptr) {
      libpff_file_close(file, &err);
      libpff_file_free(&file, &err);
    }
  }
};

PffOutlookClient::PffOutlookClient() : impl_(std::make_unique<Impl>()) {}
PffOutlookClient::~PffOutlookClient() { impl_->close(); }

OpenStatus PffOutlookClient::open(const std::string& path) {
  Impl& m = *impl_;
  m.close();
  lastError_.clear();
  PffError err;
  if (libpff_file_initialize(&m.file, &err) != 1) {
    lastError_ = err.text();
    return OpenStatus::NotInstalled;
  }
  libpff_file_set_ascii_codepage(m.file, LIBPFF_CODEPAGE_WINDOWS_1252, &err);
  libpff_item_t* root = nullptr;
  if (libpff_file_open(m.file, path.c_str(), LIBPFF_OPEN_READ, &err) != 1 ||
      libpff_file_get_root_folder(m.file, &root, &err) != 1 || root == nullptr) {
    lastError_ = err.text();
    if (lastError_.empty()) lastError_ = "the file has no root folder";
    m.close();
    return OpenStatus::CannotRun;
  }
  m.nodes.push_back({root, kNamespace, false, {}});
  const std::size_t slash = path.find_last_of('/');
  m.fileName = slash == std::string::npos ? path : path.substr(slash + 1);
  return OpenStatus::Ok;
}

std::vector<FolderRef> PffOutlookClient::subFolders(FolderRef folder) {
  Impl& m = *impl_;
  libpff_item_t* item = m.node(folder);
  if (item == nullptr) return {};
  if (!m.nodes[folder].listed) {
    m.nodes[folder].listed = true;
    PffError err;
    int count = 0;
    if (libpff_folder_get_number_of_sub_folders(item, &count, &err) != 1) count = 0;
    for (int i = 0; i < count; ++i) {
      libpff_item_t* sub = nullptr;
      PffError subErr;
      if (libpff_folder_get_sub_folder(item, i, &sub, &subErr) != 1 || sub == nullptr) continue;
      const auto ref = static_cast<FolderRef>(m.nodes.size());
      m.nodes.push_back({sub, folder, false, {}});
      m.nodes[folder].children.push_back(ref);
    }
  }
  return m.nodes[folder].children;
}

std::optional<FolderRef> PffOutlookClient::parent(FolderRef folder) {
  if (impl_->node(folder) == nullptr) return std::nullopt;
  return impl_->nodes[folder].parent;
}

std::optional<FolderProperties> PffOutlookClient::folder(FolderRef folder) {
  Impl& m = *impl_;
  libpff_item_t* item = m.node(folder);
  if (item == nullptr) return std::nullopt;
  FolderProperties p;
  if (folder == kNamespace) {
    p.name = m.fileName;
    p.defaultItemType = kPostItem;
    return p;
  }
  PffError err;
  std::size_t size = 0;
  const int has = libpff_folder_get_utf8_name_size(item, &size, &err);
  if (has < 0 || size > kMaxValue) return std::nullopt;
  if (has == 1 && size > 1) {
    p.name.assign(size, '\0');
    if (libpff_folder_get_utf8_name(item, reinterpret_cast<uint8_t*>(p.name.data()), size, &err) != 1)
      return std::nullopt;
    p.name.resize(std::char_traits<char>::length(p.name.c_str()));
  }
  p.defaultItemType = ItemTypeOfClass(EntryString(item, 0, LIBPFF_ENTRY_TYPE_CONTAINER_CLASS));
  int count = 0;
  if (libpff_folder_get_number_of_sub_messages(item, &count, &err) != 1 || count < 0) return std::nullopt;
  p.itemCount = static_cast<uint32_t>(count);
  return p;
}

std::optional<MailItem> PffOutlookClient::item(FolderRef folder, uint32_t index) {
  libpff_item_t* f = impl_->node(folder);
  if (f == nullptr || folder == kNamespace || index == 0 || index > uint32_t(INT32_MAX)) return std::nullopt;
  PffItem msg;
  PffError err;
  if (libpff_folder_get_sub_message(f, int(index - 1), &msg.p, &err) != 1 || msg.p == nullptr)
    return std::nullopt;
  libpff_item_t* p = msg.p;
  MailItem it;
  it.subject = Subject(EntryString(p, 0, LIBPFF_ENTRY_TYPE_MESSAGE_SUBJECT));
  it.toText = EntryString(p, 0, LIBPFF_ENTRY_TYPE_MESSAGE_DISPLAY_TO);
  it.senderName = EntryString(p, 0, LIBPFF_ENTRY_TYPE_MESSAGE_SENDER_NAME);

  it.replyName = EntryString(p, 0, LIBPFF_ENTRY_TYPE_MESSAGE_SENT_REPRESENTING_NAME);
  it.replyAddress = EntryString(p, 0, kSentRepresentingSmtpAddress);
  if (it.replyAddress.empty())
    it.replyAddress = EntryString(p, 0, LIBPFF_ENTRY_TYPE_MESSAGE_SENT_REPRESENTING_EMAIL_ADDRESS);
  if (it.replyAddress.empty()) it.replyAddress = EntryString(p, 0, kSenderSmtpAddress);
  if (it.replyAddress.empty())
    it.replyAddress = EntryString(p, 0, LIBPFF_ENTRY_TYPE_MESSAGE_SENDER_EMAIL_ADDRESS);
  if (it.replyName.empty()) it.replyName = it.senderName;

  it.body = Body(p, libpff_message_get_plain_text_body_size, libpff_message_get_plain_text_body);
  if (it.body.empty())
    it.htmlBody = Body(p, libpff_message_get_html_body_size, libpff_message_get_html_body);
  it.internetHeaders = EntryString(p, 0, LIBPFF_ENTRY_TYPE_MESSAGE_TRANSPORT_HEADERS);
  it.creationTime = EntryTime(p, libpff_message_get_creation_time);
  it.sentTime = EntryTime(p, libpff_message_get_client_submit_time);
  it.receivedTime = EntryTime(p, libpff_message_get_delivery_time);

  PffItem recipients;
  if (libpff_message_get_recipients(p, &recipients.p, &err) == 1 && recipients.p != nullptr) {
    int sets = 0;
    if (libpff_item_get_number_of_record_sets(recipients.p, &sets, &err) != 1) sets = 0;
    for (int i = 0; i < sets; ++i) {
      Recipient r;
      const std::optional<uint32_t> type = Entry32(recipients.p, i, LIBPFF_ENTRY_TYPE_RECIPIENT_TYPE);
      if (!type) continue;
      r.type = int(*type);
      r.name = EntryString(recipients.p, i, LIBPFF_ENTRY_TYPE_DISPLAY_NAME);
      r.address = EntryString(recipients.p, i, kRecipientSmtpAddress);
      if (r.address.empty()) r.address = EntryString(recipients.p, i, LIBPFF_ENTRY_TYPE_EMAIL_ADDRESS);
      it.recipients.push_back(std::move(r));
    }
  }
  return it;
}

void PffOutlookClient::close() { impl_->close(); }

std::optional<std::vector<FolderEntry>> ListFileFolders(const std::string& path, std::string* error) {
  PffOutlookClient client;
  if (client.open(path) != OpenStatus::Ok) {
    if (error != nullptr) *error = client.lastError();
    return std::nullopt;
  }
  std::vector<FolderEntry> folders = ListMailFolders(client);
  client.close();
  return folders;
}

std::unique_ptr<ReaderStep> MakeOutlookReader() {
  return std::make_unique<OutlookReader>(std::make_unique<PffOutlookClient>());
}

}  // namespace vn::readers::outlook
