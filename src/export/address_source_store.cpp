/*
 * Supplies the address export with persons, message senders and recipients, and topic membership,
 * all read from one record-store database. StoreAddressSource keeps open tables for persons, topic
 * links, and either mails or message numbers, chosen once by the database kind. The paged readers
 * rely on the cursor left by the previous call. A caller passes *pos as 0 so that the cursor is
 * positioned, then keeps calling with the updated *pos until *done is set.
 */
#include "export/address_source_store.h"

#include <limits>

#include "store/schema/records.h"

namespace vn::exporting {

namespace {

using store::MailRecord;
using store::MsgNmbrRecord;
using store::PersonRecord;
using store::SIndexRecord;

constexpr uint32_t kMaxId = std::numeric_limits<uint32_t>::max();

class StoreAddressSource : public AddressSource {
 public:
  explicit StoreAddressSource(store::Database db)
      : db_(db), mail_(db.kind() == DatabaseKind::Mail), persons_(db_.table<PersonRecord>()),
        links_(db_.table<SIndexRecord>()) {
    // Mail databases are read through mail records and other kinds through message numbers; only
    // the matching table is opened, and the other keeps its default state.
    if (mail_)
      mails_ = db_.table<MailRecord>();
    else
      messages_ = db_.table<MsgNmbrRecord>();
  }

  uint64_t personCount() override { return persons_.count(); }

  int readPersons(int64_t* pos, std::size_t max, std::vector<AddressPerson>* out, bool* done) override {
    out->clear();
    *done = false;
    // Only the first page seeks to the start. Later pages continue from where next() left the
    // cursor, so pages must be read in order.
    if (*pos == 0)
      if (auto rc = persons_.setStart(store::kPhysicalOrder); !rc) return rc.code();
    PersonRecord r;
    while (out->size() < max) {
      const store::Result rc = persons_.next(r);
      // The end of the table ends the run without error. Any other failure returns its code with
      // *done still false.
      if (rc.notFound()) {
        *done = true;
        break;
      }
      if (!rc) return rc.code();
      out->push_back(AddressPerson{r.personId, r.firstName.str(), r.lastName.str(), r.address.str()});
    }
    *pos += static_cast<int64_t>(out->size());
    return 0;
  }

  int readDateRange(int32_t from, int32_t to, int64_t* pos, std::size_t max, std::vector<MessageParties>* out,
                    bool* done) override {
    // The date keys order dates downwards: start at the last day of the
    // range and read until a date before its first.
    if (mail_) {
      MailRecord k;
      k.date = to;
      // With the range's last date, the largest time and id put the seek at the top of that day in
      // the descending key.
      k.time = std::numeric_limits<int32_t>::max();
      k.mailId = kMaxId;
      return readRange(mails_, MailRecord::kDateKey, k, from, pos, max, out, done);
    }
    MsgNmbrRecord k;
    k.date = to;
    k.msgNumber = kMaxId;
    return readRange(messages_, MsgNmbrRecord::kDateKey, k, from, pos, max, out, done);
  }

  int messagesOfTopic(uint32_t topicId, std::vector<uint32_t>* out) override {
    out->clear();
    SIndexRecord k, r;
    k.id = topicId;
    k.msgNumber = kMaxId;
    if (auto rc = links_.setByKey(SIndexRecord::kIdKey, &k); !rc) return rc.code();
    for (;;) {
      const store::Result rc = links_.next(r);
      // The seek lands at the topic's first link. Reading stops at the first link of another topic
      // or at the table's end, and both count as success.
      if (rc.notFound() || (rc && r.id != topicId)) return 0;
      if (!rc) return rc.code();
      out->push_back(r.msgNumber);
    }
  }

  int partiesOf(uint32_t message, MessageParties* out) override {
    if (mail_) {
      MailRecord k, r;
      k.mailId = message;
      // A missing message returns the lookup's error code and leaves *out unchanged.
      if (auto rc = mails_.get(MailRecord::kIdKey, k, r); !rc) return rc.code();
      *out = MessageParties{r.fromId, r.toId, r.date};
    } else {
      MsgNmbrRecord k, r;
      k.msgNumber = message;
      if (auto rc = messages_.get(MsgNmbrRecord::kIdKey, k, r); !rc) return rc.code();
      *out = MessageParties{r.fromId, r.toId, r.date};
    }
    return 0;
  }

  // Only the person table's last error is reported.
  std::string errorText() const override { return persons_.errorText(); }

 private:
  // Reads up to `max` records of `t` in `key` order from `start` (on the
  // first call, *pos 0) until a date before `from`.
  template <class R>
  static int readRange(store::Table<R>& t, int key, const R& start, int32_t from, int64_t* pos, std::size_t max,
                       std::vector<MessageParties>* out, bool* done) {
    out->clear();
    *done = false;
    if (*pos == 0)
      if (auto rc = t.setByKey(key, &start); !rc) return rc.code();
    R r;
    while (out->size() < max) {
      const store::Result rc = t.next(r);
      // Because dates descend, the first record dated before `from` ends the range, and that
      // record is not returned.
      if (rc.notFound() || (rc && r.date < from)) {
        *done = true;
        break;
      }
      if (!rc) return rc.code();
      out->push_back(MessageParties{r.fromId, r.toId, r.date});
    }
    *pos += static_cast<int64_t>(out->size()) + 1;
    return 0;
  }

  store::Database db_;
  bool mail_;
  store::Table<PersonRecord> persons_;
  store::Table<SIndexRecord> links_;
  store::Table<MsgNmbrRecord> messages_;
  store::Table<MailRecord> mails_;
};

}  // namespace

std::unique_ptr<AddressSource> openAddressSource(store::Database db) {
  // An invalid handle yields null, which callers must check for.
  if (!db.valid()) return nullptr;
  return std::make_unique<StoreAddressSource>(db);
}

}  // namespace vn::exporting
