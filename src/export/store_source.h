#pragma once
// The export run's access to the archive: the messages of a scope of the
// current database, read in the order of the browse view that matches the
// scope, and the status action of the status mode. This is the one place
// where the export reads and writes records; the writers and the run know
// only ExportMessage.
//
// The source keeps cursors of its own (browse::OwnFiles), so the browse
// reading the same files between two steps never moves them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "browse/view_context.h"
#include "export/export_request.h"
#include "export/export_run.h"
#include "export/message_writer.h"

namespace vn::store {
class Archive;
}

namespace vn::exporting {

/// The browse context an export starts from: the view the browse shows and
/// its highlighted message.
struct ScopeContext {
  browse::MessageContext message;  // Forum and Newsgroup databases
  browse::MailContext mail;        // Mail databases
};

/// The kind of the archive's current database.
DatabaseKind currentKind(const store::Archive& a);

/// The messages of `scope` around the context's message, in the current
/// database of `a` (whose state is loaded).
std::unique_ptr<ExportSource> makeStoreSource(store::Archive& a, ExportScope scope, const ScopeContext& ctx);

/// The context of a scope chosen without a browse (the command line): the
/// message (mail) `id` for the scopes related to a message, the key word or
/// topic `id` for those scopes. False when the message does not exist.
bool contextFor(store::Archive& a, ExportScope scope, uint32_t id, ScopeContext* ctx);

/// The text options of the preferences: "Text wrap" column (58), "Use hard
/// CRs" (60) and "Convert ANSI to ASCII" (65).
TextOptions preferredTextOptions(store::Archive& a);

/// Reads message (mail) `id` of the current database with its text, for the
/// clipboard. False when it cannot be read.
bool readMessage(store::Archive& a, uint32_t id, ExportMessage* m);

/// A step of the classify and status modes, applied to one message of the
/// set by its number: attaching or removing a topic, setting a status.
/// finish() closes what is open (a pending transaction).
class SetAction {
 public:
  virtual ~SetAction() = default;
  virtual bool apply(uint32_t message) = 0;
  virtual bool finish() = 0;
};

/// The run's sink for a SetAction (it needs no texts).
class ActionSink : public MessageWriter {
 public:
  explicit ActionSink(SetAction& action, std::string failure) : action_(action), failure_(std::move(failure)) {}
  bool start() override { return true; }
  bool write(const ExportMessage& m, bool* written) override;
  bool finish() override;
  bool needsText() const override { return false; }

 private:
  SetAction& action_;
  std::string failure_;
};

/// Sets the status mark of each message (mail) of the current database. A
/// record that cannot be written is reported by the record-access layer.
std::unique_ptr<SetAction> makeStatusAction(store::Archive& a, uint8_t mark);

/// A SetAction made of two functions (for example over the topics' set
/// classifier, which the functions' captures own).
class FunctionAction : public SetAction {
 public:
  FunctionAction(std::function<bool(uint32_t)> apply, std::function<bool()> finish)
      : apply_(std::move(apply)), finish_(std::move(finish)) {}
  bool apply(uint32_t message) override { return apply_(message); }
  bool finish() override { return finish_(); }

 private:
  std::function<bool(uint32_t)> apply_;
  std::function<bool()> finish_;
};

}  // namespace vn::exporting
