#pragma once
// What one import did with each source file: messages found, imported,
// skipped as duplicates, skipped as malformed (each with its byte offset and
// reason) and not taken (kinds or targets the job leaves out), per file and
// for the whole run.
//
// Invariant, per file and in total, once the import has moved everything:
//   found = imported + duplicates + malformed + notTaken
// (a run stopped before the move leaves `notMoved` messages read but not
// moved, which then count on the right-hand side too).
//
// The reading half tells the report which file is being read, every number
// the identifier counter hands out and every message it appends, skips or
// finds malformed; the moving half tells it how each appended message was
// moved. A moved message is traced back to its file by its number: mail and
// newsgroup numbers come from the counter while their file is read, so each
// file owns one range of them; other numbers (forum message numbers) are
// kept in a small table.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vn::import {

struct FileReport {
  std::string path;
  std::string error;  // why the file could not be read; empty when it was
  uint64_t found = 0;
  uint64_t imported = 0;
  uint64_t duplicates = 0;
  uint64_t malformed = 0;
  uint64_t notTaken = 0;
  uint64_t appended = 0;  // written to the temporary import file
  uint64_t known = 0;     // of the duplicates: skipped while reading (already in the register)
  /// Read but not moved (the run ended before the move reached them).
  uint64_t notMoved() const { return appended - imported - (duplicates - known); }
};

struct MalformedMessage {
  uint32_t file = 0;  // index into ImportReport::files()
  uint64_t offset = 0;
  std::string reason;
};

class ImportReport {
 public:
  // --- reading half
  void beginFile(const std::string& path);
  void fileUnreadable(const std::string& path, const std::string& error);
  void numberTaken(uint32_t number);
  void appended(uint32_t target, uint32_t msgNumber);
  void notTaken();
  void duplicate();
  void malformed(uint64_t offset, std::string_view reason);
  // --- moving half
  void moved(uint32_t target, uint32_t msgNumber, bool duplicate);

  const std::vector<FileReport>& files() const { return files_; }
  const std::vector<MalformedMessage>& malformedMessages() const { return malformed_; }
  /// The sums over all files.
  FileReport total() const;
  /// True when a file could not be read.
  bool anyUnreadable() const;

  /// The report as text: one line per file, the totals, then every
  /// malformed message with its file and byte offset.
  std::string text() const;
  /// Writes text() to `path`; false (errno set) when it cannot be written.
  bool writeLog(const std::string& path) const;
  /// The one line of totals the windows show.
  std::string summary() const;
  /// Where the log of the last import is kept: "import.log" in the
  /// archive's database root.
  static std::string LogPath(const std::string& fileDir);

 private:
  FileReport* current();
  /// The file a moved message came from, or null.
  FileReport* fileOf(uint32_t target, uint32_t msgNumber);

  struct Range {
    uint32_t first = UINT32_MAX, last = 0;
  };
  struct Span {
    uint32_t first, last, file;
  };
  std::vector<FileReport> files_;
  std::vector<Range> ranges_;  // numbers taken while each file was read
  std::vector<Span> spans_;    // the non-empty ranges, made when the move begins
  std::unordered_map<uint64_t, uint32_t> outside_;  // (target, number) outside its file's range -> file
  std::vector<MalformedMessage> malformed_;
  static constexpr std::size_t kMaxListed = 100'000;  // malformed messages listed (all are counted)
};

}  // namespace vn::import
