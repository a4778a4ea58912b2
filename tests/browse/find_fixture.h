/*
 * Builds one registered database in a temporary archive and keeps six of its record files open in
 * shared mode from construction until destruction, so every helper and test works on the same open
 * files through the accessors. The add helpers each fill one record and report a refused add to
 * the running test with the file's error text. addMessage reads the threads file before writing,
 * to copy the thread's alpha, and addMessage and addMail hand an optional text to addText under
 * their own number, which is what ties a text record to its row.
 */
#pragma once
// A small archive for the find run and thread tree tests: one Forum (or
// Mail) database with its message, text, thread and person files open, and
// helpers that add rows to them.

#include <gtest/gtest.h>

#include <string>

#include "store/access/access.h"
#include "store/access/archive.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"

namespace vn::browse::test {

struct FindFixture {
  explicit FindFixture(vn::DatabaseKind kind = vn::DatabaseKind::Forum)
      : archive(user, store::makeSqliteEngine, dir.path()) {
    using namespace store;
    startArchive(archive);
    NewDatabase nd;
    nd.type = kind;
    nd.description = "Test base";
    // A zero id records a failure with the channel's dump, but the steps below still run.
    const uint32_t id = registerDatabase(archive, nd);
    EXPECT_NE(id, 0u) << user.dump();
    DatabaseInfo db;
    EXPECT_TRUE(findDatabase(archive, id, &db));
    loadDatabaseState(archive, db);
    // The same six files are released in the destructor, so a file added to this list must be
    // added to that one too.
    opClose(archive, open_mode::kShared,
            {file::kMsgNmbr, file::kMsgText, file::kThreads, file::kPerson, file::kMail, file::kSearch});
  }
  ~FindFixture() {
    using namespace store;
    opClose(archive, open_mode::kRelease,
            {file::kMsgNmbr, file::kMsgText, file::kThreads, file::kPerson, file::kMail, file::kSearch});
  }

  // Each accessor dereferences the archive's file pointer with no check, so call them only between
  // construction and destruction.
  store::RecordFile& messages() { return *archive.file(store::file::kMsgNmbr); }
  store::RecordFile& mails() { return *archive.file(store::file::kMail); }
  store::RecordFile& texts() { return *archive.file(store::file::kMsgText); }
  store::RecordFile& threads() { return *archive.file(store::file::kThreads); }
  store::RecordFile& persons() { return *archive.file(store::file::kPerson); }
  store::RecordFile& searchSet() { return *archive.file(store::file::kSearch); }

  void addThread(uint32_t number, const std::string& heading) {
    store::ThreadsRecord t;
    t.threadNumber = number;
    t.setHeading(heading);
    ASSERT_EQ(threads().add(&t), 0) << threads().errorText();
  }
  void addPerson(uint32_t id, const std::string& first, const std::string& last) {
    store::PersonRecord p;
    p.personId = id;
    p.firstName = first;
    p.lastName = last;
    // For example "Ann", "Archer" and 700001 give "Ann Archer 700001".
    p.personString = first + " " + last + " " + std::to_string(id);
    ASSERT_EQ(persons().add(&p), 0) << persons().errorText();
  }
  /// A message of thread `thread` (which must have been added, or be
  /// missing on purpose: its alpha is then blank).
  store::MsgNmbrRecord addMessage(uint32_t number, uint32_t thread, int32_t date, uint32_t from = 0,
                                  uint32_t ref = 0, const std::string* text = nullptr) {
    store::MsgNmbrRecord m;
    m.msgNumber = number;
    m.threadNumber = thread;
    store::ThreadsRecord key, t;
    key.threadNumber = thread;
    // The key record carries only the number; when no thread is found, threadAlpha keeps its
    // default, which gives a message of a missing thread its blank alpha.
    if (threads().get(store::ThreadsRecord::kThreadKey, &key, &t) == 0) m.threadAlpha = t.alpha;
    m.fromId = from;
    m.refNumber = ref;
    m.date = date;
    // EXPECT rather than ASSERT because the function returns a value; the record is returned even
    // when the add fails.
    EXPECT_EQ(messages().add(&m), 0) << messages().errorText();
    // The text is added after the message row, under the message number.
    if (text) addText(number, *text);
    return m;
  }
  void addText(uint32_t id, const std::string& text) {
    store::MsgTextRecord r;
    r.msgNumber = id;
    ASSERT_EQ(texts().add(&r, &text), 0) << texts().errorText();
  }
  store::MailRecord addMail(uint32_t id, int32_t date, const std::string& subject, uint32_t from,
                            const std::string* text = nullptr) {
    store::MailRecord m;
    m.mailId = id;
    m.date = date;
    m.subject = subject;
    m.fromId = from;
    // The pair id is set to the sender as well.
    m.pairId = from;
    EXPECT_EQ(mails().add(&m), 0) << mails().errorText();
    if (text) addText(id, *text);
    return m;
  }

  vn::test::TempDir dir;
  vn::test::RecordingChannel user;
  // Members are built in declaration order, so dir and user already exist when the constructor
  // passes them to archive; declaring archive above them would hand it an unbuilt channel and
  // path.
  store::Archive archive;
};

}  // namespace vn::browse::test
