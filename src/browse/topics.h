#pragma once
// Topics and key words of one database: the recount of the topics list, the
// topic form's add, change and delete, the classification lines of one
// message, and attaching or removing a topic, for one message (the
// classification window) or a whole set (the export window's classify mode,
// TopicClassifier).
//
// Everything works on CodeFiles (code_files.h) and keeps its invariants:
// a link and the count that counts it are written in one transaction, so a
// crash or a refused write leaves neither; deleting a code removes all its
// links with it or nothing. Failures are reported through the user channel
// with the record-access layer's texts and leave the stored rows as they
// were.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/user_channel.h"
#include "browse/code_files.h"

namespace vn::browse {

/// Seconds a writer waits for another process's transaction.
constexpr int kCodeLockSeconds = 5;
/// Links a set classification writes before it commits (with the count).
constexpr uint64_t kClassifyCommitEvery = 400;

// --- lists and titles -----------------------------------------------------------

/// Reads every topic in name order and stores the true count of each whose
/// COD:COUNT differs from its number of links (one transaction). False after
/// a failure (reported; nothing stored); `topics` then holds what was read.
bool recountTopics(CodeFiles& files, UserChannel& user, std::vector<Code>* topics);

/// " " + description (trailing blanks removed) + " Topics [" + count + "]".
std::string topicsTitle(std::string_view description, std::size_t count);
/// " " + description + " List of Key Words [n]" (type 1) or
/// " List of Topics [n]" (type 2).
std::string codeListTitle(std::string_view description, uint8_t type, std::size_t count);

// --- the topic form ---------------------------------------------------------------

/// Requests of the topic form (the shared request value of command 210).
enum class CodeRequest : uint8_t { Insert = 1, Change = 2, Delete = 3 };

struct CodeFormTexts {
  const char* title;      // " Add New Topic"
  const char* acceptTip;  // " Accept new Topic"
};
CodeFormTexts codeFormTexts(CodeRequest request);

/// Adds `code` (type and name set; flags for a key word): draws its COD:ID
/// from the generator, sets the count to 0, the flags of a topic to 0 and
/// the date and time of now, and fills `code` with the stored row. A blank
/// name shows "Entry error" / "Enter a name!" and adds nothing.
bool addCode(CodeFiles& files, UserChannel& user, Code* code);

/// Writes `edited` (a new name, and for a key word its flags) over the row
/// read as `kept` when the form opened. When the stored row differs from
/// `kept`, "The record has just been changed by another user!\r\nTry
/// again!" is shown, `kept` is refreshed from the file and nothing is
/// written. On success `kept` holds the stored row.
bool changeCode(CodeFiles& files, UserChannel& user, Code* kept, const Code& edited);

/// Removes the code read as `kept` and all its links in one transaction;
/// refused like changeCode when the stored row differs. `linksRemoved`
/// (may be null) receives the number of links removed.
bool deleteCode(CodeFiles& files, UserChannel& user, Code* kept, uint64_t* linksRemoved = nullptr);

// --- classification of one message ---------------------------------------------------

/// One line of the classification tree.
struct ClassLine {
  std::string name;  // the topic's name
  uint32_t id = 0;   // its COD:ID
  bool classified = false;
};

/// A line per topic of `topics` (in their order), marked when `message`
/// carries a link of the topic. Links of key words add no line. Returns 0
/// or the engine error of the read.
int classificationLines(CodeFiles& files, const std::vector<Code>& topics, uint32_t message,
                        std::vector<ClassLine>* lines);

/// What a classification does to a link.
enum class LinkChange : uint8_t { Attach, Remove };

/// Attaches `topic` to `message` or removes it, with the topic's count, in
/// one transaction. A message already in the asked state is left alone
/// (true, `*changed` false). `topic` needs its type, name and id; on
/// success its count and update time are those stored. `changed` may be
/// null.
bool setTopic(CodeFiles& files, UserChannel& user, Code* topic, uint32_t message, LinkChange change,
              bool* changed = nullptr);

/// Double-click on a classification line: removes the link when the line is
/// marked, else adds it, and turns the mark. The line keeps its mark when
/// the write fails.
bool toggleLine(CodeFiles& files, UserChannel& user, const std::vector<Code>& topics, uint32_t message,
                ClassLine* line);

// --- classification of a set ---------------------------------------------------------

/// Attaches one topic to, or removes it from, every message of a set, the
/// export window's classify mode. Links are written in transactions of
/// kClassifyCommitEvery changes, each with the topic's count. Call apply()
/// for each message of the set and finish() at the end (also after an
/// abort: what was applied stays). Destroyed without finish(), the open
/// transaction is rolled back, links and count together.
class TopicClassifier {
 public:
  TopicClassifier(CodeFiles& files, UserChannel& user, const Code& topic, LinkChange change);
  ~TopicClassifier();
  TopicClassifier(const TopicClassifier&) = delete;
  TopicClassifier& operator=(const TopicClassifier&) = delete;

  /// Attaches (removes) the topic to (from) `message`; a message already in
  /// that state is passed over. False after a failure (reported; the open
  /// transaction is rolled back and the classifier takes no more messages).
  bool apply(uint32_t message);
  /// Commits what is open. False after a failure (reported).
  bool finish();

  /// Links added or removed and committed so far, and pending in the open
  /// transaction.
  uint64_t committed() const { return committed_; }
  uint64_t pending() const { return pending_; }
  /// The topic as stored after the last commit.
  const Code& topic() const { return topic_; }

 private:
  bool commitPending();
  void fail(int code, int fileNumber, bool add);

  CodeFiles& files_;
  UserChannel& user_;
  Code topic_;
  LinkChange change_;
  bool open_ = false;
  bool failed_ = false;
  uint64_t pending_ = 0;
  uint64_t committed_ = 0;
};

}  // namespace vn::browse
