#pragma once
// The view context of the browse windows: which view a browse shows, whether
// it is limited to one thread, section or person, which key word or topic a
// filtered view shows, how a filtered set is sorted, and the row the browse
// highlights. The browse publishes it in the context store of its database;
// the find dialog, the thread tree, the word search and the classification
// window read it to follow the browse, and a window that wants the browse to
// show another view stores a new context and tells the browse to load it.

#include <cstdint>
#include <string>
#include <vector>

#include "store/schema/records.h"

namespace vn::browse {

/// Views of the message browse (Forum and Newsgroup databases), by number.
enum class MessageView : uint8_t {
  None = 0,  // cleared context
  Number = 1,
  Thread = 2,
  Section = 3,
  Sender = 4,
  Receiver = 5,
  Date = 6,
  KeyWord = 7,
  Topic = 8,
  SearchResult = 9,
};

/// Views of the mail browse (Mail databases), by number.
enum class MailView : uint8_t {
  None = 0,
  Date = 1,
  Subject = 2,
  Partner = 3,
  Sender = 4,
  Receiver = 5,
  KeyWord = 6,
  Topic = 7,
  SearchResult = 8,
};

/// Orders of a filtered set (key-word, topic and search-result views). The
/// set starts in the order its source gives (Source); the others are the
/// choices of the set's sort pop-up.
enum class SetOrder : uint8_t {
  Source = 0,
  Date = 1,
  Thread = 2,    // messages only
  Section = 3,   // messages only
  Sender = 4,
  Receiver = 5,
  Partner = 6,   // mail only
  Subject = 7,   // mail only
};

/// Context of the message browse.
struct MessageContext {
  MessageView view = MessageView::None;
  bool limited = false;          // thread, section, sender, receiver view limited to the row's value
  uint32_t codeId = 0;           // key-word and topic views: COD:ID of the key word or topic
  SetOrder order = SetOrder::Source;
  store::MsgNmbrRecord row;      // the highlighted message (msgNumber 0: none)
};

/// Context of the mail browse.
struct MailContext {
  MailView view = MailView::None;
  bool limited = false;          // partner, sender, receiver view limited to the row's value
  uint32_t codeId = 0;
  SetOrder order = SetOrder::Source;
  store::MailRecord row;         // the highlighted mail (mailId 0: none)
};

inline bool operator==(const MessageContext& a, const MessageContext& b) {
  return a.view == b.view && a.limited == b.limited && a.codeId == b.codeId && a.order == b.order &&
         a.row.msgNumber == b.row.msgNumber;
}
inline bool operator==(const MailContext& a, const MailContext& b) {
  return a.view == b.view && a.limited == b.limited && a.codeId == b.codeId && a.order == b.order &&
         a.row.mailId == b.row.mailId;
}

/// What the find dialog searches for, published with its hits so that the
/// browse marks every occurrence in the text it shows.
struct SearchMark {
  std::string text;  // the search text as typed (Windows-1252)
  bool matchCase = false;
  bool wordsOnly = false;
  /// The index words a word search found (upper case): the search-result
  /// view marks them in every message it shows.
  std::vector<std::string> words;
};

/// The context store of one open installation: one stored context for the
/// message browse and one for the mail browse. It starts cleared (view
/// None); store() is the library's operation 2 (keep the caller's context),
/// load() operation 3 (hand back the stored one).
class ContextStore {
 public:
  void store(const MessageContext& c) { message_ = c; }
  void store(const MailContext& c) { mail_ = c; }
  MessageContext loadMessage() const { return message_; }
  MailContext loadMail() const { return mail_; }
  void storeMark(const SearchMark& m) { mark_ = m; }
  const SearchMark& mark() const { return mark_; }
  /// Forgets both contexts and the search mark (the current database changed).
  void clear() {
    message_ = {};
    mail_ = {};
    mark_ = {};
  }

 private:
  MessageContext message_;
  MailContext mail_;
  SearchMark mark_;
};

}  // namespace vn::browse
