#pragma once
// The writers of the message export, one per output format, behind one
// small interface: start() opens or creates the output, write() adds one
// message, finish() completes the files (tables of contents, descmap.pce,
// the dBase header) and flushes.
//
// The files are named by full paths. A Mail export in a format with two
// mailboxes sends out-box mail (ExportMessage::outbox) to the second file
// and all other mail to the first. In append mode the output is extended;
// otherwise it is created anew (the caller has obtained the user's consent
// to replace a file that exists). The text writers buffer their output and
// append it in blocks, so a stopped run leaves whole messages behind.

#include <memory>
#include <string>
#include <vector>

#include "export/export_formats.h"
#include "export/export_message.h"
#include "export/export_text.h"
#include "export/output_files.h"

namespace vn::exporting {

struct ExportTarget {
  std::string first;   // the file (the in-box file; for "EML files" a directory)
  std::string second;  // the out-box file of a two-mailbox Mail format, else empty
  bool append = false; // add to existing files instead of creating them
};

class MessageWriter {
 public:
  virtual ~MessageWriter() = default;
  /// Opens or creates the output. False with the cause in error().
  virtual bool start() = 0;
  /// Writes one message. False with the cause in error(); `written` is
  /// false when the message was left out because the output already holds
  /// it (dBase III, EML files).
  virtual bool write(const ExportMessage& m, bool* written) = 0;
  /// Completes and flushes the output. Called once, also after a stop.
  virtual bool finish() = 0;
  /// Whether write() needs the message's text (classify and status do not).
  virtual bool needsText() const { return true; }
  const std::string& error() const { return error_; }

 protected:
  std::string error_;
};

/// The writer of format `f` for a database of `kind`.
std::unique_ptr<MessageWriter> makeWriter(ExportFormat f, DatabaseKind kind, const ExportTarget& target,
                                          const TextOptions& options, OutputFiles& files);

/// The files an export in format `f` creates or extends beside the chosen
/// ones (Eudora: the tables of contents and descmap.pce; dBase III: the
/// memo file). The consent check of the caller looks at these too.
std::vector<std::string> companionFiles(ExportFormat f, const ExportTarget& target);

/// The name of the table of contents of an Eudora mailbox: the mailbox name
/// with its extension replaced by ".toc".
std::string tocPathOf(const std::string& mailbox);

/// The line of descmap.pce for a mailbox file name (without directory), or
/// empty when the name does not end in "MBX".
std::string descmapLine(const std::string& fileName);

}  // namespace vn::exporting
