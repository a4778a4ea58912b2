#pragma once
// A small Forum (or Newsgroup) database and a small Mail database written
// straight into their record files, for the browse window tests.
//
// Messages (Forum):                      thread / section / from -> to / date
//   101  "Alpha topic" / General / Anna -> Bob  / day 0
//   102  "Alpha topic" / General / Bob  -> Anna / day 1
//   103  "Beta topic"  / General / Anna -> -    / day 2
//   104  "Gamma"       / Help    / Carl -> Anna / day 2
//   105  "Beta topic"  / General / Bob  -> Carl / day 3
// Mails: 201 (day 0 09:00), 202 (day 1 10:00), 203 (day 1 12:00), partner
// Anna for 201 and 203, Bob for 202.

#include <QtTest>

#include "app/main_window.h"
#include "app/session.h"
#include "app/startup.h"
#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "base/date_serial.h"
#include "store/schema/records.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"

namespace vn::test {

namespace store = vn::store;
namespace file = vn::store::file;

inline const int32_t kDay0 = vn::dateSerial(2, 3, 1998);

/// An installation with a frame over it.
struct BrowseArchive {
  TempDir dir;
  RecordingChannel channel;
  store::Archive archive{channel, store::makeSqliteEngine, dir.path()};
  vn::app::Session session{archive};
  std::unique_ptr<vn::app::MainWindow> frame;

  BrowseArchive() {
    const bool started =
        vn::app::runStartup(archive, session, [](int, const QString&) { return std::nullopt; }).proceed;
    if (!started) qFatal("start-up failed");
    session.dateFormat = 10;
    session.timeFormat = 1;
    frame = std::make_unique<vn::app::MainWindow>(&session, &channel);
  }

  template <class R>
  void add(R r, const std::string* memo = nullptr) {
    store::opClose(archive, store::open_mode::kShared, {R::kFile});
    if (archive.file(R::kFile)->add(&r, memo) != 0) qFatal("add failed");
    store::opClose(archive, store::open_mode::kRelease, {R::kFile});
  }
  template <class R>
  R get(int key, R k) {
    store::opClose(archive, store::open_mode::kShared, {R::kFile});
    R r;
    if (archive.file(R::kFile)->get(key, &k, &r) != 0) r = R{};
    store::opClose(archive, store::open_mode::kRelease, {R::kFile});
    return r;
  }

  void person(uint32_t id, const char* first, const char* last, const char* address) {
    store::PersonRecord p;
    p.personId = id;
    p.firstName = first;
    p.lastName = last;
    p.address = address;
    p.personString = std::string(first) + " " + last + " " + address;
    add(p);
  }
  void text(uint32_t id, const std::string& t) {
    store::MsgTextRecord r;
    r.msgNumber = id;
    add(r, &t);
  }

  /// Registers a Forum (or Newsgroup) database with the five messages.
  uint32_t forumDatabase(vn::DatabaseKind type = vn::DatabaseKind::Forum, bool targetNewsgroup = false) {
    store::NewDatabase db;
    db.type = type;
    db.description = "Test Forum";
    db.targetNewsgroup = targetNewsgroup;
    const uint32_t id = store::registerDatabase(archive, db);
    person(1, "Anna", "Berg", "anna@example.org");
    person(2, "Bob", "Ek", "bob@example.com");
    person(3, "Carl", "Dahl", "carl@example.net");
    for (auto [sec, name] : {std::pair{11u, "General"}, std::pair{12u, "Help"}}) {
      store::SectionsRecord s;
      s.secSysId = sec;
      s.sectionNumber = sec;
      s.description = name;
      add(s);
    }
    struct T {
      uint32_t id, sec;
      const char* heading;
    };
    for (T t : {T{21, 11, "Alpha topic"}, T{22, 11, "Beta topic"}, T{23, 12, "Gamma"}}) {
      store::ThreadsRecord r;
      r.threadNumber = t.id;
      r.secSysId = t.sec;
      r.setHeading(t.heading);
      add(r);
    }
    struct M {
      uint32_t id, thread, sec, from, to;
      int day;
    };
    const char* lastNames[] = {"", "Berg", "Ek", "Dahl"};
    const char* headings[] = {"Alpha topic", "Beta topic", "Gamma"};
    for (M m : {M{101, 21, 11, 1, 2, 0}, M{102, 21, 11, 2, 1, 1}, M{103, 22, 11, 1, 0, 2},
                M{104, 23, 12, 3, 1, 2}, M{105, 22, 11, 2, 3, 3}}) {
      store::MsgNmbrRecord r;
      r.msgNumber = m.id;
      r.threadNumber = m.thread;
      r.threadAlpha = std::string(headings[m.thread - 21]).substr(0, 10);
      r.secSysId = m.sec;
      r.fromId = m.from;
      r.fromAlpha = lastNames[m.from];
      r.toId = m.to;
      r.toAlpha = lastNames[m.to];
      r.date = kDay0 + m.day;
      add(r);
      text(m.id, "Text of message " + std::to_string(m.id));
    }
    return id;
  }

  /// Registers a Mail database with three mails.
  uint32_t mailDatabase() {
    store::NewDatabase db;
    db.type = vn::DatabaseKind::Mail;
    db.description = "Private Mail";
    db.personId = 9;
    db.mailAddress = "me@example.com";
    const uint32_t id = store::registerDatabase(archive, db);
    person(1, "Anna", "Berg", "anna@example.org");
    person(2, "Bob", "Ek", "bob@example.com");
    person(9, "Me", "Myself", "me@example.com");
    struct M {
      uint32_t id;
      int day, hour;
      const char* subject;
      uint32_t from, to;
    };
    const char* lastNames[] = {"", "Berg", "Ek"};
    for (M m :
         {M{201, 0, 9, "Lunch", 1, 9}, M{202, 1, 10, "Budget", 2, 9}, M{203, 1, 12, "Re: Lunch", 9, 1}}) {
      store::MailRecord r;
      r.mailId = m.id;
      r.date = kDay0 + m.day;
      r.time = vn::timeSerial(m.hour, 0, 0);
      r.subject = m.subject;
      r.fromId = m.from;
      r.toId = m.to;
      r.fromAlpha = m.from == 9 ? "Myself" : lastNames[m.from];
      r.toAlpha = m.to == 9 ? "Myself" : lastNames[m.to];
      r.pairId = m.from == 9 ? m.to : m.from;
      r.pairAlpha = lastNames[r.pairId];
      r.recipType = "TO";
      add(r);
      text(m.id, std::string("Mail ") + m.subject);
    }
    return id;
  }

  /// Writes the search result set (SEA:SORT in the order given).
  void searchSet(const std::vector<uint32_t>& ids) {
    uint32_t sort = 1;
    for (uint32_t id : ids) {
      store::SearchRecord r;
      r.sort = sort++;
      r.id = id;
      add(r);
    }
  }
};

}  // namespace vn::test
