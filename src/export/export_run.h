#pragma once
// One run of the export window as a state machine: export to a file,
// printing, classifying a set (attach or remove a topic) or recoding the
// status of a set. The run walks the messages its source gives (the scope
// in key order), leaves out those outside the date range, and hands every
// other one to its sink: a format writer, the printer, or the classify and
// status actions, which all share the MessageWriter interface.
//
// Each step() handles a bounded number of messages and returns; the window
// calls it from a timer, the command line in a loop, the tests until it
// returns false. States:
//
//   1 start   the sink opens its output (files are created or opened)
//   2 walk    up to `quantum` messages per step
//   3 finish  the sink completes its output (tables of contents, counts)
//   4 finished
//
// stop() ends the run at the next step: what was written stays, the sink
// is finished so its files are whole, and the run ends "Process aborted!".
// A sink or source failure ends the run with a "Warning!" naming the cause.

#include <cstdint>
#include <memory>
#include <string>

#include "base/user_channel.h"
#include "export/export_message.h"
#include "export/export_request.h"
#include "export/message_writer.h"

namespace vn::exporting {

/// The messages of a run, in order. The run asks for each message's header
/// first and for its text only when the message is taken and the sink needs
/// it, so messages outside the date range cost no text read.
class ExportSource {
 public:
  virtual ~ExportSource() = default;
  /// Messages in the set when known beforehand (for the progress), else 0.
  virtual uint64_t total() = 0;
  /// The next message without its text: 1, or 0 at the end of the set, or
  /// -1 on failure (cause in error()).
  virtual int next(ExportMessage* m) = 0;
  /// Fills m->text. False on failure (cause in error()).
  virtual bool loadText(ExportMessage* m) = 0;
  const std::string& error() const { return error_; }

 protected:
  std::string error_;
};

/// A source over messages held in memory (the tests, and a single message).
class MemorySource : public ExportSource {
 public:
  explicit MemorySource(std::vector<ExportMessage> messages) : messages_(std::move(messages)) {}
  uint64_t total() override { return messages_.size(); }
  int next(ExportMessage* m) override;
  bool loadText(ExportMessage* m) override;

 private:
  std::vector<ExportMessage> messages_;
  std::size_t at_ = 0;
};

enum class ExportState : uint8_t { Start = 1, Walk = 2, Finish = 3, Finished = 4 };
enum class ExportOutcome : uint8_t { Completed, Cancelled, Failed };

struct ExportProgress {
  ExportState state = ExportState::Start;
  uint64_t done = 0;     // messages read from the source
  uint64_t total = 0;    // the source's estimate, 0 when unknown
  uint64_t written = 0;  // messages the sink took
};

struct ExportResult {
  ExportOutcome outcome = ExportOutcome::Completed;
  uint64_t written = 0;     // messages exported, printed, classified or recoded
  uint64_t outOfRange = 0;  // left out by the date range
  uint64_t present = 0;     // left out because the output already held them
  std::string status;       // completion text, "Process aborted!" or the cause of a failure
};

class ExportListener {
 public:
  virtual ~ExportListener() = default;
  virtual void progress(const ExportProgress&) {}
  virtual void finished(const ExportResult&) {}
};

/// Whether a message of date `date` is in the request's date range
/// (inclusive; a range without To has no upper limit).
bool inDateRange(const ExportRequest& r, int32_t date);

class ExportRun {
 public:
  /// Messages per step.
  static constexpr std::size_t kQuantum = 25;

  /// `sink` and `source` must outlive the run. `user` shows a failure
  /// (null: the result carries it alone).
  ExportRun(const ExportRequest& request, ExportSource& source, MessageWriter& sink, UserChannel* user,
            ExportListener* listener = nullptr);

  /// Does one bounded slice of work; false once the run has ended.
  bool step();
  /// The Abort button: the run ends at the next step.
  void stop() { stopRequested_ = true; }
  /// Runs to the end (the command line and the tests).
  const ExportResult& runAll();

  bool done() const { return progress_.state == ExportState::Finished; }
  const ExportProgress& progress() const { return progress_; }
  const ExportResult& result() const { return result_; }

 private:
  void walk();
  void finish();
  void fail(const std::string& cause);
  void end();

  ExportRequest request_;
  ExportSource& source_;
  MessageWriter& sink_;
  UserChannel* user_;
  ExportListener* listener_;
  bool stopRequested_ = false;
  ExportProgress progress_;
  ExportResult result_;
  ExportMessage message_;  // reused for every message
};

}  // namespace vn::exporting
