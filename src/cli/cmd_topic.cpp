// vrnolt-cli topic: the topics of a database. "list" shows them with their
// message counts (recounted first) or the messages of one; "add" creates a
// topic and attaches it to messages; "remove" takes it from messages or,
// without messages, deletes it with all its links; "rename" renames it.
// Links and counts are written together (browse/topics.h).

#include <cstdio>
#include <string>
#include <vector>

#include "browse/code_files_store.h"
#include "browse/topics.h"
#include "cli/cli_channel.h"
#include "cli/command.h"
#include "store/schema/records.h"

namespace vn::cli {
namespace {

// The same text is printed by usage() and given to the command registration.
constexpr const char* kUsage =
    "usage: vrnolt-cli topic list DATABASE [TOPIC]\n"
    "       vrnolt-cli topic add DATABASE TOPIC [MESSAGE...]\n"
    "       vrnolt-cli topic remove DATABASE TOPIC [MESSAGE...]\n"
    "       vrnolt-cli topic rename DATABASE TOPIC NEW-NAME\n"
    "MESSAGE is a message number (a mail identifier in a Mail database).\n"
    "remove without messages deletes the topic and all its links.\n";

int usage() {
  std::fputs(kUsage, stderr);
  return kBadArguments;
}

// True when every number names a message (mail) of the database; names the
// first that does not.
bool messagesExist(store::Database db, const std::vector<uint32_t>& ids) {
  // Mail databases are looked up by mailId in MailRecord and all others by msgNumber in
  // MsgNmbrRecord. The loop stops at the first number that is missing: with {4, 99} and no message
  // 99, it names 99 and returns false. An empty list returns true.
  for (uint32_t id : ids) {
    store::Result rc;
    if (db.kind() == DatabaseKind::Mail) {
      store::MailRecord k, r;
      k.mailId = id;
      auto t = db.table<store::MailRecord>();
      rc = t.get(store::MailRecord::kIdKey, k, r);
    } else {
      store::MsgNmbrRecord k, r;
      k.msgNumber = id;
      auto t = db.table<store::MsgNmbrRecord>();
      rc = t.get(store::MsgNmbrRecord::kIdKey, k, r);
    }
    if (!rc) {
      std::fprintf(stderr, "vrnolt-cli topic: \"%s\" has no message %u\n", db.description().c_str(), id);
      return false;
    }
  }
  return true;
}

// Every argument is checked before the session opens. The code then opens the database's code
// files and takes one of five paths: list all topics, list one topic's messages, rename, delete,
// or attach/remove messages.
int run(const Invocation& inv) {
  const std::vector<std::string>& a = inv.args;
  if (a.size() < 2) return usage();
  const std::string& verb = a[0];
  const bool list = verb == "list", add = verb == "add", remove = verb == "remove", rename = verb == "rename";
  if (!(list || add || remove || rename)) return usage();
  // Allowed argument counts: list takes 2 or 3, add and remove take at least 3, and rename takes
  // exactly 4.
  if ((list && a.size() > 3) || ((add || remove) && a.size() < 3) || (rename && a.size() != 4)) return usage();
  std::vector<uint32_t> messages;
  if (add || remove)
    for (std::size_t i = 3; i < a.size(); ++i) {
      long long n = 0;
      // A message number must lie between 1 and 0xFFFFFFFF, so the cast to uint32_t keeps it
      // unchanged.
      if (!parseNumber(a[i], &n) || n <= 0 || n > 0xFFFFFFFFLL) {
        std::fprintf(stderr, "vrnolt-cli topic: '%s' is not a message number\n", a[i].c_str());
        return kBadArguments;
      }
      messages.push_back(static_cast<uint32_t>(n));
    }

  Session s;
  if (!openSession(inv, true, &s)) return kFailed;
  store::DatabaseInfo info;
  if (!findDatabaseArgument(*s.archive, a[1], &info)) {
    std::fprintf(stderr, "vrnolt-cli topic: no database '%s' (see 'vrnolt-cli list')\n", a[1].c_str());
    return kFailed;
  }
  store::Database db = store::openDatabase(*s.archive, info.id);
  std::unique_ptr<browse::CodeFiles> files = browse::openCodeFiles(db);
  if (!files) return kFailed;
  UserChannel& user = *s.channel;
  constexpr uint8_t kTopic = browse::code_type::kTopic;

  // With no topic named, the topics are recounted before they are listed, so the printed counts
  // are current. Each count is right-aligned in 8 columns.
  if (list && a.size() == 2) {
    std::vector<browse::Code> topics;
    if (!browse::recountTopics(*files, user, &topics)) return kFailed;
    for (const browse::Code& t : topics) std::printf("%8u  %s\n", t.count, t.name.c_str());
    return kOk;
  }

  const std::string& name = a[2];
  browse::Code topic;
  // findCode returns 0 when the topic exists. Only add may go on without a topic; the new topic is
  // created further down, after the messages have been checked.
  const int found = files->findCode(kTopic, name, &topic);
  if (found != 0 && !add) {
    std::fprintf(stderr, "vrnolt-cli topic: \"%s\" has no topic '%s'\n", info.description.c_str(), name.c_str());
    return kFailed;
  }
  if (list) {
    std::vector<uint32_t> ids;
    if (files->messagesOf(topic.id, &ids) != 0) {
      std::fprintf(stderr, "vrnolt-cli topic: the links cannot be read: %s\n", files->errorText().c_str());
      return kFailed;
    }
    for (uint32_t id : ids) std::printf("%u\n", id);
    return kOk;
  }
  if (rename) {
    browse::Code edited = topic;
    edited.name = a[3];
    if (!browse::changeCode(*files, user, &topic, edited)) return kFailed;
    std::printf("topic '%s' renamed to '%s'\n", name.c_str(), topic.name.c_str());
    return kOk;
  }
  // Remove without message numbers deletes the whole topic, and links receives the number of links
  // that went with it.
  if (remove && messages.empty()) {
    uint64_t links = 0;
    if (!browse::deleteCode(*files, user, &topic, &links)) return kFailed;
    std::printf("topic '%s' deleted with %llu links\n", topic.name.c_str(), static_cast<unsigned long long>(links));
    return kOk;
  }
  // Messages are checked before a new topic is created, so a bad number never leaves an empty new
  // topic behind. An add with no messages passes this check and only creates the topic.
  if (!messagesExist(db, messages)) return kFailed;
  if (found != 0) {
    topic = browse::Code{};
    topic.type = kTopic;
    topic.name = name;
    if (!browse::addCode(*files, user, &topic)) return kFailed;
    std::printf("topic '%s' created\n", topic.name.c_str());
  }
  // apply() stops at the first failure. finish() still runs and its result decides the exit code,
  // and the committed count is printed in either case.
  browse::TopicClassifier c(*files, user, topic, add ? browse::LinkChange::Attach : browse::LinkChange::Remove);
  for (uint32_t m : messages)
    if (!c.apply(m)) break;
  const bool ok = c.finish();
  std::printf("%llu messages %s topic '%s' (%u in all)\n", static_cast<unsigned long long>(c.committed()),
              add ? "classified under" : "removed from", c.topic().name.c_str(), c.topic().count);
  return ok ? kOk : kFailed;
}

const CommandRegistration reg{{"topic", "list, add, remove or rename the topics of a database and their messages",
                               run, kUsage}};

}  // namespace
}  // namespace vn::cli
