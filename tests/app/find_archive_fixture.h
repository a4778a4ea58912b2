#pragma once
// A small Forum database on the real record store for the find dialog and
// thread tree tests, a session over it, a window registry, and a stand-in
// browse window that records the numbered events it receives.

#include <QString>
#include <utility>
#include <vector>

#include "app/numbered_event.h"
#include "app/session.h"
#include "app/thread_window.h"
#include "app/window_registry.h"
#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"

namespace vn::test {

/// A browse window that only records its numbered events.
struct StandInBrowse {
  StandInBrowse(app::WindowRegistry* registry, const QString& name)
      : window(registry, app::kNotToolsGroup, name) {
    QObject::connect(&window, &app::ThreadWindow::numberedEventReceived,
                     [this](int number, int param) { events.emplace_back(number, param); });
  }
  bool received(int number, int param = -1) const {
    for (auto [n, p] : events)
      if (n == number && (param < 0 || p == param)) return true;
    return false;
  }
  std::vector<int> numbers() const {
    std::vector<int> out;
    for (auto [n, p] : events) out.push_back(n);
    return out;
  }
  app::ThreadWindow window;
  std::vector<std::pair<int, int>> events;
};

struct FindArchive {
  explicit FindArchive(vn::DatabaseKind kind = vn::DatabaseKind::Forum) {
    using namespace store;
    startArchive(archive);
    NewDatabase nd;
    nd.type = kind;
    nd.description = "Test base";
    DatabaseInfo db;
    if (findDatabase(archive, registerDatabase(archive, nd), &db)) loadDatabaseState(archive, db);
    opClose(archive, open_mode::kShared,
            {file::kMsgNmbr, file::kMsgText, file::kThreads, file::kPerson, file::kMail});
  }
  ~FindArchive() {
    using namespace store;
    opClose(archive, open_mode::kRelease,
            {file::kMsgNmbr, file::kMsgText, file::kThreads, file::kPerson, file::kMail});
  }

  store::RecordFile& file(int n) { return *archive.file(n); }

  void addThread(uint32_t number, const std::string& heading) {
    store::ThreadsRecord t;
    t.threadNumber = number;
    t.setHeading(heading);
    file(store::file::kThreads).add(&t);
  }
  void addPerson(uint32_t id, const std::string& first, const std::string& last) {
    store::PersonRecord p;
    p.personId = id;
    p.firstName = first;
    p.lastName = last;
    p.personString = first + " " + last;
    file(store::file::kPerson).add(&p);
  }
  store::MsgNmbrRecord addMessage(uint32_t number, uint32_t thread, int32_t date, uint32_t from, uint32_t ref,
                                  const std::string& text) {
    store::MsgNmbrRecord m;
    m.msgNumber = number;
    m.threadNumber = thread;
    store::ThreadsRecord key, t;
    key.threadNumber = thread;
    if (file(store::file::kThreads).get(store::ThreadsRecord::kThreadKey, &key, &t) == 0)
      m.threadAlpha = t.alpha;
    m.fromId = from;
    m.refNumber = ref;
    m.date = date;
    file(store::file::kMsgNmbr).add(&m);
    if (!text.empty()) {
      store::MsgTextRecord r;
      r.msgNumber = number;
      file(store::file::kMsgText).add(&r, &text);
    }
    return m;
  }
  store::MailRecord addMail(uint32_t id, int32_t date, const std::string& subject, const std::string& text) {
    store::MailRecord m;
    m.mailId = id;
    m.date = date;
    m.subject = subject;
    file(store::file::kMail).add(&m);
    store::MsgTextRecord r;
    r.msgNumber = id;
    file(store::file::kMsgText).add(&r, &text);
    return m;
  }

  TempDir dir;
  RecordingChannel channel;
  store::Archive archive{channel, store::makeSqliteEngine, dir.path()};
  app::Session session{archive};
  app::WindowRegistry registry;
};

}  // namespace vn::test
