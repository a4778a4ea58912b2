#pragma once
// An installation in a temporary directory with the table reader registered,
// and helpers that run an import to its end and read back what it stored.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "import/import_process.h"
#include "store/access/archive.h"
#include "store/schema/records.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"
#include "table_reader.h"

namespace vn::import::test {

/// The format the table reader stands in for ("AOL": forum messages and mail).
constexpr uint8_t kTableFormat = 36;

class ImportFixture {
 public:
  ImportFixture();
  ~ImportFixture();

  /// Opens (again) the archive over the data root, through `engine`.
  void openArchive();
  store::EngineFactory engine = store::makeSqliteEngine;
  void closeArchive();
  store::Archive& archive() { return *archive_; }

  /// Registers a Mail database with the owner "Archive Owner" <owner@example.com>.
  uint32_t addMailDatabase(const std::string& name);
  /// Registers a Forum database; `noImport` switches imports into it off.
  uint32_t addForumDatabase(const std::string& name, bool noImport = false);

  /// A job that reads every file of the input directory.
  ImportJob job() const;
  /// Writes `files` (names of table entries) to the input directory and runs
  /// an import of them to its end.
  ImportResult run(const std::vector<std::string>& files, ImportJob job);
  ImportResult run(const std::vector<std::string>& files) { return run(files, job()); }

  // --- what the archive holds ---------------------------------------------------------
  uint32_t databaseId(const std::string& name);
  store::ForumsRecord catalogue(const std::string& name);
  std::vector<store::MsgNmbrRecord> messages(const std::string& db);
  std::vector<store::MailRecord> mails(const std::string& db);
  std::vector<store::PersonRecord> persons(const std::string& db);
  std::vector<store::ThreadsRecord> threads(const std::string& db);
  std::vector<store::SectionsRecord> sections(const std::string& db);
  std::vector<store::CCRRecord> carbonCopies(const std::string& db);
  std::vector<store::SIndexRecord> topicLinks(const std::string& db);
  /// The text of message or mail `number`; "<none>" when it has none.
  std::string text(const std::string& db, uint32_t number);
  store::PersonRecord person(const std::string& db, uint32_t id);
  uint32_t nextIdentifier();

  vn::test::TempDir dir;
  vn::test::RecordingChannel user;
  std::shared_ptr<MessageTable> table = std::make_shared<MessageTable>();
  std::string input;

 private:
  template <class R>
  std::vector<R> all(const std::string& db, int key);

  std::unique_ptr<store::Archive> archive_;
  TableReaderRegistration registration_{kTableFormat, table};
};

}  // namespace vn::import::test
