#include "readers/mbox/message_writer.h"

#include <string>

#include "readers/decode/body_assembly.h"
#include "readers/decode/header_fields.h"
#include "readers/decode/owner_match.h"
#include "store/schema/records.h"

namespace vn::readers::mbox {

namespace {

constexpr uint8_t kFilterNothing = 2;  // message filter value that takes no message

bool Skip(ReaderContext& context) {
  context.countSkipped();
  return false;
}

bool Append(ReaderContext& context, const NewHRRecord& record, const MessageBody& body) {
  const std::string text = AssembleBody(body.kind, body.lines, body.firstBody, body.lines.size(),
                                        context.options().formatName.view());
  if (!context.appendNewHR(record, text)) return false;
  context.countRead();
  return true;
}

}  // namespace

bool WriteMail(ReaderContext& context, HeaderFields fields, const MessageBody& body, bool needMailOption) {
  const ImportOptions& options = context.options();
  if (options.messageFilter == kFilterNothing || (needMailOption && !options.importMail))
    return Skip(context);
  const OwnerIdentity& owner = context.owner();
  if (owner.name.blank()) return Skip(context);
  const TargetInfo target = context.lookupOrCreate(owner.name.view(), DatabaseKind::Mail);
  if (!target.include || target.kind != DatabaseKind::Mail) return Skip(context);

  if (fields.mailType == MailType::Undecided) {
    fields.mailType = MatchOwner::decide(owner, fields.sAddress, fields.rAddress);
    if (fields.mailType == MailType::Sent)
      fields.sName = owner.name.view();
    else
      fields.rName = owner.name.view();
  }
  // A mail without any sender comes from "Unknown".
  if (fields.mailType == MailType::Received && fields.sAddress.blank() && fields.sName.blank())
    fields.sName = "Unknown";
  NewHRRecord r;
  CopyHeaderFields(fields, r);
  r.internal = target.id;
  r.forDescription = owner.name.view();
  r.recipType = "TO";
  r.mailType = static_cast<uint8_t>(fields.mailType);
  r.msgNumber = r.refNumber = context.takeNext();
  return Append(context, r, body);
}

bool WriteNewsgroup(ReaderContext& context, const HeaderFields& fields, const MessageBody& body) {
  const ImportOptions& options = context.options();
  if (fields.forDescription.blank()) {
    context.countMalformed(body.offset, "no Newsgroups header");
    return false;
  }
  if (!options.importNewsgroup || options.messageFilter == kFilterNothing) return Skip(context);
  const TargetInfo target = context.lookupOrCreate(fields.forDescription.view(), DatabaseKind::Newsgroup);
  if (!target.include || target.kind != DatabaseKind::Newsgroup) return Skip(context);

  NewHRRecord r;
  CopyHeaderFields(fields, r);
  r.mailType = 0;  // only mail has a side
  r.internal = target.id;
  r.forDescription = fields.forDescription.view();
  r.sectionNumber = target.sectionNumber;
  r.secDescription = target.sectionName.view();
  r.msgNumber = fields.msgNumber != 0 ? fields.msgNumber : context.takeNext();
  r.refNumber = fields.refNumber;
  return Append(context, r, body);
}

bool WriteForum(ReaderContext& context, const HeaderFields& fields, const ForumMessage& forum,
                const MessageBody& body) {
  const ImportOptions& options = context.options();
  if (!options.importForum || forum.msgNumber == 0 || options.messageFilter == kFilterNothing ||
      forum.forum.empty())
    return Skip(context);
  const TargetInfo target = context.lookupOrCreate(forum.forum, DatabaseKind::Forum);
  if (!target.include || target.kind != DatabaseKind::Forum) return Skip(context);
  if (!options.reimportAllowed && context.wasImported(target.id, forum.msgNumber)) {
    context.countDuplicate();
    return false;
  }

  NewHRRecord r;
  CopyHeaderFields(fields, r);
  r.mailType = 0;  // only mail has a side
  r.internal = target.id;
  r.forDescription = forum.forum;
  r.sectionNumber = forum.sectionNumber;
  r.secDescription = forum.sectionName;
  r.msgNumber = forum.msgNumber;
  r.refNumber = forum.refNumber;
  return Append(context, r, body);
}

}  // namespace vn::readers::mbox
