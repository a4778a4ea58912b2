#pragma once
// The messages of a database on the record store: MsgText (4) in physical
// order, with the header from MsgNmbr (3) and the heading from Threads (7)
// for forum and newsgroup databases, or the header and subject from Mail
// (13) for mail; Person (5) names the sender. The files are opened by the
// caller. Saved positions are record positions of MsgText.

#include <string>

#include "store/engine/engine.h"
#include "wordindex/message_source.h"

namespace vn::wordindex {

class StoreMessageSource : public MessageSource {
 public:
  /// `headers` is MsgNmbr for forum and newsgroup databases and Mail for
  /// mail; `threads` is used for forum and newsgroup databases only.
  StoreMessageSource(DatabaseKind kind, store::RecordFile& texts, store::RecordFile& headers,
                     store::RecordFile* threads, store::RecordFile& persons)
      : kind_(kind), texts_(texts), headers_(headers), threads_(threads), persons_(persons) {}

  DatabaseKind kind() const override { return kind_; }
  uint64_t textRecords() override { return texts_.records(); }
  bool positionExists(uint32_t position) override;
  uint64_t recordsAfter(uint32_t position) override;
  bool findText(uint32_t message, uint32_t* position) override;
  int startAfter(uint32_t position) override;
  int next(SourceMessage* msg) override;
  int newestFirst(int64_t* pos, std::size_t max, std::vector<uint32_t>* out, bool* done) override;
  int read(uint32_t message, SourceMessage* msg) override;
  /// From the header records; a message without a header is read whole.
  int readSummary(uint32_t message, SourceMessage* msg) override;

 private:
  /// Fills heading, date and (with `sender`) the sender's name from the
  /// header of msg->number; clears hasHeader when there is none.
  void readHeader(SourceMessage* msg, bool sender);

  DatabaseKind kind_;
  store::RecordFile& texts_;
  store::RecordFile& headers_;
  store::RecordFile* threads_;
  store::RecordFile& persons_;
  std::string memo_;
};

}  // namespace vn::wordindex
