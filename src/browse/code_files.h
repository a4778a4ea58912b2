#pragma once
// The code file (Codes, file 1) and the link file (SIndex, file 9) of one
// database, as the topic windows, the classification and the exports use
// them.
//
// A code is a key word (type 1: a saved search string) or a topic (type 2:
// a name the user files messages under). A link (SIN:ID, SIN:MSGNUMBER)
// says that one message carries one code; the message is the MsgNmbr
// identifier in a Forum or Newsgroup database, the Mail identifier in a Mail
// database.
//
// Invariants every writer keeps (topics.h):
//   - COD:COUNT of a code equals the number of links that carry its COD:ID;
//   - a link is written or removed in the same transaction as the count that
//     counts it, so no crash leaves the two apart;
//   - (type, name) is unique (COD:ClassKey), and so is (code, message)
//     (SIN:IdKey).
//
// Every operation returns an engine error code (store/engine/engine.h, 0 on
// success; err::kRecordNotFound or err::kNotAvailable for what is not
// there, err::kDuplicateKey for a taken key). Nothing here shows a message:
// the callers in topics.h report failures through the user channel.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vn::browse {

/// COD:TYPE.
namespace code_type {
constexpr uint8_t kKeyWord = 1;
constexpr uint8_t kTopic = 2;
}  // namespace code_type

/// Width of COD:INDEX: a longer name is cut to it when stored.
constexpr std::size_t kCodeNameWidth = 40;

/// One row of Codes, with its name clipped (no trailing blanks).
struct Code {
  uint8_t type = 0;
  std::string name;       // COD:INDEX (Windows-1252)
  uint32_t id = 0;        // COD:ID
  uint32_t count = 0;     // COD:COUNT: links that carry the code
  int32_t date = 0;       // COD:DATE, COD:TIME: last update
  int32_t time = 0;
  uint8_t charCase = 0;   // key words only: match letter case
  uint8_t wordOnly = 0;   // key words only: whole words only
  friend bool operator==(const Code&, const Code&) = default;
};

class CodeFiles {
 public:
  virtual ~CodeFiles() = default;

  // --- codes ------------------------------------------------------------------
  /// Every code of `type`, in COD:ClassKey order (by name).
  virtual int codesOf(uint8_t type, std::vector<Code>* out) = 0;
  /// The code of `type` named `name` (trailing blanks ignored).
  virtual int findCode(uint8_t type, std::string_view name, Code* out) = 0;
  /// Adds a new row; err::kDuplicateKey when (type, name) is taken.
  virtual int addCode(const Code& code) = 0;
  /// Replaces the row found by the class key of `old` (type, name) with
  /// `code`; err::kDuplicateKey when the new name is taken.
  virtual int putCode(const Code& old, const Code& code) = 0;
  /// Removes the row of `type` named `name`.
  virtual int removeCode(uint8_t type, std::string_view name) = 0;

  // --- links --------------------------------------------------------------------
  /// The COD:ID of every link of `message` (SIN:MsgKey), codes of any type.
  virtual int codesOfMessage(uint32_t message, std::vector<uint32_t>* codeIds) = 0;
  /// The messages linked to `codeId`, in SIN:IdKey order.
  virtual int messagesOf(uint32_t codeId, std::vector<uint32_t>* messages) = 0;
  /// The number of links of `codeId`.
  virtual int countLinks(uint32_t codeId, uint64_t* count) = 0;
  virtual int hasLink(uint32_t codeId, uint32_t message, bool* found) = 0;
  /// err::kDuplicateKey when the link exists.
  virtual int addLink(uint32_t codeId, uint32_t message) = 0;
  /// err::kRecordNotFound when there is no such link.
  virtual int removeLink(uint32_t codeId, uint32_t message) = 0;
  /// Removes every link of `codeId`.
  virtual int removeLinksOf(uint32_t codeId, uint64_t* removed) = 0;

  // --- identifiers and transactions -----------------------------------------
  /// A new identifier from the installation's generator.
  virtual int newId(uint32_t* id) = 0;
  /// A transaction over both files, waiting up to `lockSeconds` for other
  /// writers. A begin that fails has been reported to the user ("Transaction
  /// Frame Error!") when it returns.
  virtual int begin(int lockSeconds) = 0;
  virtual int commit() = 0;
  virtual int rollback() = 0;

  /// The engine's text of the last failure, and the file name a message about
  /// it names (Codes or SIndex, by file number 1 or 9).
  virtual std::string errorText() const = 0;
  virtual std::string fileName(int fileNumber) const = 0;
};

}  // namespace vn::browse
