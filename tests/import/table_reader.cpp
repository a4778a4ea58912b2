#include "table_reader.h"

#include "readers/reader_context.h"
#include "store/schema/records.h"

namespace vn::import::test {

namespace {

class TableReader : public readers::ReaderStep {
 public:
  explicit TableReader(std::shared_ptr<MessageTable> table) : table_(std::move(table)) {}

  bool step(readers::ReaderContext& ctx, uint8_t& phase, const std::string& path,
            uint64_t& progress) override {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const auto it = table_->find(name);
    if (it == table_->end()) return true;
    const auto& messages = it->second;
    phase = kPhaseConversion;
    for (int n = 0; n < 2 && progress < messages.size(); ++n) write(ctx, messages[progress++]);
    return progress >= messages.size();
  }

 private:
  void write(readers::ReaderContext& ctx, const TableMessage& m) {
    const auto& opt = ctx.options();
    const bool wanted = (m.kind == Kind::Mail && opt.importMail) ||
                        (m.kind == Kind::Forum && opt.importForum) ||
                        (m.kind == Kind::News && opt.importNewsgroup);
    if (!wanted) {
      ctx.countSkipped();
      return;
    }
    const auto expected = m.kind == Kind::News   ? vn::DatabaseKind::Newsgroup
                          : m.kind == Kind::Mail ? vn::DatabaseKind::Mail
                                                 : vn::DatabaseKind::Forum;
    const readers::TargetInfo target = ctx.lookupOrCreate(m.target, expected);
    if (!target.include || target.kind != expected) {
      ctx.countSkipped();
      return;
    }
    store::NewHRRecord r;
    r.internal = target.id;
    r.forDescription = m.target;
    r.heading = m.heading;
    r.sName = m.fromName;
    r.sCisAdress = m.fromAddress;
    r.rName = m.toName;
    r.rCisAdress = m.toAddress;
    r.date = m.date;
    r.time = m.time;
    switch (m.kind) {
      case Kind::Forum:
        if (!opt.reimportAllowed && ctx.wasImported(target.id, m.number)) {
          ctx.countSkipped();
          return;
        }
        r.msgNumber = m.number;
        r.refNumber = m.ref;
        r.sectionNumber = m.section;
        r.secDescription = m.sectionName;
        break;
      case Kind::News:
        r.msgNumber = ctx.takeNext();
        ctx.writeTempId(m.idString, r.msgNumber);
        if (!m.refIdString.empty()) {
          r.refNumber = ctx.takeNext();
          ctx.writeTempId(m.refIdString, r.refNumber);
        }
        r.sectionNumber = target.sectionNumber;
        r.secDescription = target.sectionName;
        break;
      case Kind::Mail:
        r.msgNumber = r.refNumber = ctx.takeNext();
        r.mailType = m.mailType;
        r.recipType = "TO";
        for (const auto& [ccName, ccAddress] : m.carbonCopies)
          ctx.writeCarbonCopy(r.refNumber, ccName, ccAddress, "CC");
        break;
    }
    if (ctx.appendNewHR(r, m.text)) ctx.countRead();
  }

  std::shared_ptr<MessageTable> table_;
};

}  // namespace

TableReaderRegistration::TableReaderRegistration(uint8_t formatCode, std::shared_ptr<MessageTable> table)
    : code_(formatCode) {
  previous_ = registerReader(formatCode, [table] { return std::make_unique<TableReader>(table); });
}

TableReaderRegistration::~TableReaderRegistration() {
  registerReader(code_, std::move(previous_));
}

}  // namespace vn::import::test
