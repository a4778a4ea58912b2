#include "import/person_mail_counts.h"

#include <cstdint>
#include <limits>
#include <string_view>

#include "store/schema/records.h"

namespace vn::import {
namespace {

bool sameAlpha(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

/// Number of mails in `key` order (FromKey or ToKey) whose alpha and
/// identifier components are those of the person.
uint32_t countMails(store::Table<store::MailRecord>& mails, int key, const FixedString<10>& alpha, uint32_t id) {
  using store::MailRecord;
  const bool byFrom = key == MailRecord::kFromKey;
  MailRecord probe;
  (byFrom ? probe.fromAlpha : probe.toAlpha) = alpha;
  (byFrom ? probe.fromId : probe.toId) = id;
  // Date, time and number are descending components: their highest values
  // come first in key order.
  probe.date = std::numeric_limits<int32_t>::max();
  probe.time = std::numeric_limits<int32_t>::max();
  probe.mailId = std::numeric_limits<uint32_t>::max();
  uint32_t n = 0;
  if (!mails.setByKey(key, &probe)) return 0;
  MailRecord m;
  while (mails.next(m)) {
    const FixedString<10>& a = byFrom ? m.fromAlpha : m.toAlpha;
    const uint32_t mid = byFrom ? m.fromId : m.toId;
    if (mid != id || !sameAlpha(a.view(), alpha.view())) break;
    ++n;
  }
  return n;
}

}  // namespace

int cFromToMail(store::Table<store::MailRecord>& mails, store::PersonRecord& p, NoMail noMail) {
  FixedString<10> alpha(p.lastName.view().substr(0, 10));
  const uint32_t from = mails.isOpen() ? countMails(mails, store::MailRecord::kFromKey, alpha, p.personId) : 0;
  const uint32_t to = mails.isOpen() ? countMails(mails, store::MailRecord::kToKey, alpha, p.personId) : 0;
  if (from == 0 && to == 0) {
    if (noMail == NoMail::Report) return mail_counts::kNoMail;
    if (noMail != NoMail::StoreZero) return mail_counts::kUnchanged;
    p.fromCount = 0;
    p.toCount = 0;
    return mail_counts::kChanged;
  }
  if (from == p.fromCount && to == p.toCount) return mail_counts::kUnchanged;
  p.fromCount = from;
  p.toCount = to;
  return mail_counts::kChanged;
}

}  // namespace vn::import
