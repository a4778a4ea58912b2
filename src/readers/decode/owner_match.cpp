#include "readers/decode/owner_match.h"

#include "base/text_util.h"

namespace vn::readers {

OwnerIdentity MatchOwner::load(OwnerSource& source, uint32_t databaseId) {
  OwnerIdentity o = source.loadOwner(databaseId);
  o.mainAddress = Lower(o.mainAddress.view());
  for (auto& a : o.altAddresses) a = Lower(a.view());
  return o;
}

bool MatchOwner::test(const OwnerIdentity& owner, std::string_view address) {
  FixedString<60> s(Lower(address));
  // An empty address is nobody's: blank slots of the owner never match.
  if (s.blank()) return true;
  if (s == owner.mainAddress) return false;
  for (const auto& a : owner.altAddresses)
    if (!a.blank() && s == a) return false;
  return true;
}

MailType MatchOwner::decide(const OwnerIdentity& owner, FixedString<60>& sender, FixedString<60>& receiver) {
  if (test(owner, sender.view())) {
    sender = Lower(sender.view());
    receiver = owner.mainAddress.view();
    return MailType::Received;
  }
  sender = owner.mainAddress.view();
  receiver = Lower(receiver.view());
  return MailType::Sent;
}

}  // namespace vn::readers
