// Settings of the control file: defaults, formats, invalid numbers, speed
// levels, paths, word-index options and the text store.

#include <filesystem>

#include "store/access/access.h"
#include "store/access_fixture.h"
#include "store/catalogue/catalogue.h"
#include "base/date_serial.h"
#include "support/temp_dir.h"
#include "store/settings/settings_control.h"

namespace vn::store {
namespace {

using test::ArchiveTest;
using test::ArchiveUnderTest;
using test::expectHalt;

// Each case pairs a general setting number with the value expected on a fresh archive. Setting 5
// defaults to the current day's serial.
TEST_F(ArchiveTest, GeneralDefaultsReplaceStoredZeros) {
  struct Case {
    int setting;
    int32_t value;
  } cases[] = {{2, 1},   {3, 15}, {4, 1},   {5, todaySerial()},
               {6, 0},   {9, 1},  {10, 17}, {11, 0},
               {12, 17}, {13, 7}, {16, 2},  {19, 0},
               {61, 1},  {62, 1}, {63, 3},  {66, 1}};
  // The setting number goes into the failure message, so a mismatch points at its case.
  for (const Case& c : cases) EXPECT_EQ(generalSetting(a, c.setting), c.value) << "setting " << c.setting;
}

TEST_F(ArchiveTest, DisplayDefaults) {
  struct Case {
    int setting;
    int32_t value;
  } cases[] = {{22, 255}, {23, 12632256}, {24, 8388608}, {25, 255}, {26, 4}, {30, 4},
               {32, 0},   {38, 2},        {39, 2},       {58, 78},  {59, 1}, {65, 0}};
  for (const Case& c : cases) {
    // Starts at -1, which no expected value equals, so a call that returns true without writing
    // still fails the check.
    int32_t v = -1;
    ASSERT_TRUE(konfig(a, konfig_op::kGetDisplay, c.setting, &v));
    EXPECT_EQ(v, c.value) << "setting " << c.setting;
  }
  // Settings 33 to 36 return a size and a font name, and each defaults to Arial at size 8.
  for (int font = 33; font <= 36; ++font) {
    int32_t size = 0;
    std::string name;
    ASSERT_TRUE(konfig(a, konfig_op::kGetDisplay, font, &size, &name));
    EXPECT_EQ(name, "Arial");
    EXPECT_EQ(size, 8);
  }
}

TEST_F(ArchiveTest, SavedSettingsAreSeenByTheNextStart) {
  // Every changed setting is followed by its own save step before the second archive is started on
  // the same directory.
  ASSERT_TRUE(setGeneralSetting(a, 10, 6));
  int32_t size = 11;
  std::string font = "DejaVu Sans";
  ASSERT_TRUE(konfig(a, konfig_op::kSetDisplay, 34, &size, &font));
  ASSERT_TRUE(konfig(a, konfig_op::kSaveDisplay, 0, nullptr));
  std::string importDir = "/srv/mail";
  ASSERT_TRUE(konfig(a, konfig_op::kSetImportDir, 14, nullptr, &importDir));
  ASSERT_TRUE(konfig(a, konfig_op::kSaveImportDir, 14, nullptr));

  ArchiveUnderTest next(dir.path());
  EXPECT_EQ(generalSetting(*next, 10), 6);
  std::string name, dirText;
  int32_t v = 0;
  ASSERT_TRUE(konfig(*next, konfig_op::kGetDisplay, 34, &v, &name));
  EXPECT_EQ(name, "DejaVu Sans");
  EXPECT_EQ(v, 11);
  ASSERT_TRUE(konfig(*next, konfig_op::kGetImportDir, 14, nullptr, &dirText));
  EXPECT_EQ(dirText, "/srv/mail");
  // The second start must leave nothing on the message channel; dump() shows any entries on
  // failure.
  EXPECT_TRUE(next.channel.entries.empty()) << next.channel.dump();
}

TEST_F(ArchiveTest, DateAndTimeFormats) {
  struct Case {
    int32_t value;
    const char* label;
    const char* picture;
  } dates[] = {{2, "mm-dd-yyyy", "%m-%d-%Y"},
               {6, "dd-mm-yyyy", "%d-%m-%Y"},
               {10, "yyyy-mm-dd", "%Y-%m-%d"},
               {5, "", ""},
               {99, "", ""}};
  for (const Case& c : dates) {
    // konfig takes a non-const value pointer, hence the cast on the table entry.
    ASSERT_TRUE(konfig(a, konfig_op::kSetGeneral, 10, const_cast<int32_t*>(&c.value)));
    // Both outputs start as "x", so an entry expecting "" proves that setDate cleared them. Values
    // 5 and 99 give empty texts, yet setDate still returns the stored value.
    std::string label = "x", picture = "x";
    EXPECT_EQ(setDate(a, &label, &picture), c.value);
    EXPECT_EQ(label, c.label);
    EXPECT_EQ(picture, c.picture);
  }
  int32_t windows = 17;
  konfig(a, konfig_op::kSetGeneral, 10, &windows);
  std::string label;
  // Value 17 yields only a label, and a null picture pointer must be accepted.
  setDate(a, &label, nullptr);
  EXPECT_EQ(label, "Windows setting");

  Case times[] = {{1, "hh:mm", "%H:%M"}, {3, "hh:mmXM", "%I:%M%p"}, {2, "", ""}};
  for (const Case& c : times) {
    ASSERT_TRUE(konfig(a, konfig_op::kSetGeneral, 13, const_cast<int32_t*>(&c.value)));
    std::string l = "x", p = "x";
    EXPECT_EQ(setTime(a, &l, &p), c.value);
    EXPECT_EQ(l, c.label);
    EXPECT_EQ(p, c.picture);
  }

  // Format 6 (dd-mm-yyyy) prints this day as 07-03-2026, so dateSerial takes day, month, year in
  // that order.
  const int32_t day = dateSerial(7, 3, 2026);
  int32_t v = 6;
  konfig(a, konfig_op::kSetGeneral, 10, &v);
  EXPECT_EQ(formatDate(a, day), "07-03-2026");
  v = 3;
  konfig(a, konfig_op::kSetGeneral, 13, &v);
  // Format 3 (hh:mmXM) prints 15:04 as 03:04PM.
  EXPECT_EQ(formatTime(a, timeSerial(15, 4, 0)), "03:04PM");
  // Setting 66 orders the six digits of 7 March 2026: 1 gives month-day-year 030726, 5 gives
  // day-month-year 070326 and 9 gives year-month-day 260307.
  for (auto [setting66, text] : {std::pair{1, "030726"}, {5, "070326"}, {9, "260307"}}) {
    konfig(a, konfig_op::kSetGeneral, 66, &setting66);
    EXPECT_EQ(compactDate(a, day), text);
  }
}

TEST_F(ArchiveTest, UnknownSettingNumbersHalt) {
  struct Case {
    const char* what;
    std::function<void()> call;
    int number;
  } cases[] = {
      {"AutoPath get 19",
       [&] {
         std::string t;
         autoPath(a, 3, 19, &t);
       },
       19},
      {"AutoPath set 14",
       [&] {
         std::string t = "/x";
         autoPath(a, 2, 14, &t);
       },
       14},
      {"Konfig get 7",
       [&] {
         int32_t v;
         konfig(a, konfig_op::kGetGeneral, 7, &v);
       },
       7},
      {"Konfig get display 2",
       [&] {
         int32_t v;
         konfig(a, konfig_op::kGetDisplay, 2, &v);
       },
       2},
      {"WSVars get 48",
       [&] {
         uint8_t b;
         wsVars(a, wsvars_op::kGet, 48, nullptr, &b);
       },
       48},
      {"SpeedVal 25", [&] { speedVal(a, 3, 25); }, 25},
  };
  for (const Case& c : cases) {
    // expectHalt runs the call and returns the halt it raised, whose text ends in the rejected
    // number.
    const Halt h = expectHalt(c.call);
    EXPECT_EQ(h.text, "Internal Error - invalid xType =" + std::to_string(c.number)) << c.what;
  }
  // Konfig 24/25 pass over settings other than 14.
  std::string t = "/elsewhere";
  EXPECT_TRUE(konfig(a, konfig_op::kSetImportDir, 15, nullptr, &t));
  // The get reports success but leaves t as it was.
  EXPECT_TRUE(konfig(a, konfig_op::kGetImportDir, 15, nullptr, &t));
  EXPECT_EQ(t, "/elsewhere");
}

TEST_F(ArchiveTest, RootPathsDefaultBelowTheDataRootAndPersist) {
  std::string temp, root;
  // Path 17 defaults to TEMP under the data root and path 18 to the root itself; the TEMP
  // directory exists after the get.
  autoPath(a, 3, 17, &temp);
  autoPath(a, 3, 18, &root);
  EXPECT_EQ(temp, dir.path() + "/TEMP");
  EXPECT_EQ(root, dir.path());
  EXPECT_TRUE(std::filesystem::is_directory(temp));

  std::string moved = dir / "dbs";
  std::filesystem::create_directories(moved);
  // The new root is only seen by the next start after the op-4 call that follows.
  ASSERT_TRUE(autoPath(a, 2, 18, &moved));
  ASSERT_TRUE(autoPath(a, 4, 0, nullptr));
  // The path is 121 characters long and is refused as a whole rather than stored shortened.
  std::string tooLong = "/" + std::string(120, 'x');
  EXPECT_FALSE(autoPath(a, 2, 17, &tooLong)) << "a cut path would name another directory";

  ArchiveUnderTest next(dir.path());
  EXPECT_EQ(next->fileDir, moved);
  EXPECT_EQ(next->masIdxPath, moved) << "the word index lies with the databases unless placed elsewhere";
}

// Paths below the data root are stored relative to it. Older archives stored
// them absolute: once such a data folder is copied or moved, the paths into
// its old place are read as paths into the new one, so the copy never
// writes into the original; paths elsewhere are kept.
TEST(StoredPaths, FollowTheDataFolderWhenItIsCopiedOrMoved) {
  vn::test::TempDir dir;
  const std::string orig = dir / "orig", copy = dir / "copy", moved = dir / "moved";
  {
    ArchiveUnderTest a(orig);
    // The control file is opened in shared mode around the direct read and rewrite of record 4 and
    // released once the record is put back.
    opClose(*a, open_mode::kShared, {file::kControl});
    ControlRecord c;
    ASSERT_TRUE(readControl(*a, 4, c));
    // A fresh archive stores its paths relative to the data root, in two 100-character blocks at
    // offsets 0 and 100.
    EXPECT_EQ(blockText(c.ctlGroup.data(), 0, 100), "TEMP");
    EXPECT_EQ(blockText(c.ctlGroup.data(), 100, 100), ".");
    // What an older version wrote.
    setBlockText(c.ctlGroup.data(), 0, 100, orig + "/TEMP");
    setBlockText(c.ctlGroup.data(), 100, 100, orig);
    ASSERT_TRUE(writeRecord(*a, RecordOp::Put, c, Report::Show));
    opClose(*a, open_mode::kRelease, {file::kControl});
  }
  // The copy still holds absolute paths into orig.
  std::filesystem::copy(orig, copy, std::filesystem::copy_options::recursive);
  {
    ArchiveUnderTest c(copy);
    // The copy resolves every stored path into itself, not into orig.
    EXPECT_EQ(c->fileDir, copy);
    EXPECT_EQ(c->tempDir, copy + "/TEMP");
    EXPECT_EQ(c->masIdxPath, copy);
  }
  {
    ArchiveUnderTest o(orig);
    EXPECT_EQ(o->fileDir, orig);
    // Its stored paths already name its own place, so no former root is recorded.
    EXPECT_TRUE(o->formerRoot.empty());
  }
  std::filesystem::remove_all(copy);
  // After the move, the absolute paths into the old place resolve into the new one.
  std::filesystem::rename(orig, moved);
  ArchiveUnderTest m(moved);
  EXPECT_EQ(m->fileDir, moved);
  EXPECT_EQ(m->tempDir, moved + "/TEMP");

  // resolvedPath takes the current root, the former root and the stored text. "/older/TEMP" is
  // kept because "/older" only shares a text prefix with "/old" and is not below it.
  const struct {
    const char *stored, *resolved;
  } cases[] = {{".", "/new"}, {"TEMP", "/new/TEMP"}, {"/old/F3", "/new/F3"}, {"/old", "/new"},
               {"/older/TEMP", "/older/TEMP"}, {"/elsewhere/dbs", "/elsewhere/dbs"}};
  for (const auto& c : cases) EXPECT_EQ(resolvedPath("/new", "/old", c.stored), c.resolved) << c.stored;
  // storedPath is the reverse: paths below the root become relative, "." for the root itself,
  // while "/newer/TEMP" stays absolute for the same prefix reason.
  EXPECT_EQ(storedPath("/new", "/new"), ".");
  EXPECT_EQ(storedPath("/new", "/new/TEMP"), "TEMP");
  EXPECT_EQ(storedPath("/new", "/newer/TEMP"), "/newer/TEMP");
}

TEST_F(ArchiveTest, VanishedRootIsReportedNotRecreated) {
  const std::string moved = dir / "dbs";
  // Moving the database root with newPath creates the directory and moves the word index path with
  // it.
  ASSERT_TRUE(newPath(a, 1, moved));
  EXPECT_TRUE(std::filesystem::is_directory(moved));
  EXPECT_EQ(a.masIdxPath, moved);
  std::filesystem::remove_all(moved);

  ArchiveUnderTest next(dir.path(), false);
  // The start runs here so its result can be inspected: only the database root is reported
  // missing.
  const StartResult r = startArchive(*next);
  EXPECT_TRUE(r.databaseRootMissing);
  EXPECT_FALSE(r.wordIndexRootMissing);
  EXPECT_FALSE(std::filesystem::exists(moved)) << "an empty root would hide the databases";

  const std::string other = dir / "elsewhere";
  // Only absolute paths are accepted as a new root.
  EXPECT_FALSE(newPath(*next, 1, "relative/path"));
  ASSERT_TRUE(newPath(*next, 1, other));
  ArchiveUnderTest third(dir.path(), false);
  EXPECT_TRUE(startArchive(*third).ok());
  EXPECT_EQ(third->fileDir, other);
}

TEST(SpeedTable, ValuesByLevel) {
  struct Case {
    int n, level;
    int32_t value;
  } cases[] = {{26, 1, 50}, {26, 7, 1250}, {26, 0, 500}, {27, 4, 275}, {27, 9, 300}, {28, 5, 20},
               {29, 3, 7},  {30, 1, 8},    {30, 7, 100}, {30, 0, 4},   {31, 2, 20},  {31, 6, 50}};
  // Level 0 selects each table's value for an unreadable level, as with 26 giving 500 and 30
  // giving 4.
  for (const Case& c : cases) EXPECT_EQ(speedTableValue(c.n, c.level), c.value) << c.n << "/" << c.level;
}

TEST_F(ArchiveTest, SpeedValFollowsTheLevels) {
  EXPECT_EQ(speedVal(a, 3, 30), 50);  // default level 4
  EXPECT_EQ(speedVal(a, 3, 31), 25);
  int32_t level = 6;
  konfig(a, konfig_op::kSetDisplay, 30, &level);
  level = 9;  // outside 1..7: the value used when the level cannot be read
  konfig(a, konfig_op::kSetDisplay, 26, &level);
  // The new levels take effect only after this op-2 call; the reads that follow show them.
  speedVal(a, 2);
  // Level 6 for value 30 gives 85, and value 31 changes to 50. The out-of-range level 9 for 26
  // gives 500, the same as level 0.
  EXPECT_EQ(speedVal(a, 3, 30), 85);
  EXPECT_EQ(speedVal(a, 3, 31), 50);
  EXPECT_EQ(speedVal(a, 3, 26), 500);
  level = 0;
  konfig(a, konfig_op::kSetDisplay, 30, &level);
  speedVal(a, 2);
  EXPECT_EQ(speedVal(a, 3, 30), 4);
  EXPECT_EQ(speedVal(a, 3, 31), 50) << "value 31 stays when level 30 cannot be read";
}

TEST_F(ArchiveTest, WordIndexOptionsAndTablesRoundTrip) {
  struct Case {
    int option;
    uint8_t value;
  } defaults[] = {{49, 1}, {51, 0}, {52, 0}, {53, 1}, {54, 1}, {55, 1}, {56, 1}};
  for (const Case& c : defaults) {
    // Starts at 99, which matches no default, so an unwritten result fails the check.
    uint8_t b = 99;
    ASSERT_TRUE(wsVars(a, wsvars_op::kGet, c.option, nullptr, &b));
    EXPECT_EQ(b, c.value) << c.option;
  }
  int32_t limit = 0;
  // Option 50 is returned through the int32 pointer rather than the byte.
  ASSERT_TRUE(wsVars(a, wsvars_op::kGet, 50, nullptr, nullptr, &limit));
  EXPECT_EQ(limit, 10000);

  std::string indexDir = dir / "index";
  uint8_t off = 0;
  ASSERT_TRUE(wsVars(a, wsvars_op::kSet, 44, &indexDir));
  ASSERT_TRUE(wsVars(a, wsvars_op::kSet, 53, nullptr, &off));
  ASSERT_TRUE(wsVars(a, wsvars_op::kSave, 0));

  CharTables defaults4{}, tables{};
  // The i % 3 pattern makes the defaults differ from an all-zero table, so a load that ignored
  // them would show.
  for (std::size_t i = 0; i < defaults4.size(); ++i) defaults4[i] = static_cast<uint8_t>(i % 3);
  tables = defaults4;
  ASSERT_TRUE(loadCharTables(a, &tables, defaults4));  // creates records 11 to 16
  EXPECT_EQ(tables, defaults4);
  CharTables changed = defaults4;
  changed[0] = 7;
  changed[1023] = 9;  // the last byte lies in the short record 16
  ASSERT_TRUE(saveCharTables(a, changed));

  ArchiveUnderTest next(dir.path());
  // The directory set through option 44 becomes the word index path of the next start.
  EXPECT_EQ(next->masIdxPath, indexDir);
  uint8_t b = 1;
  wsVars(*next, wsvars_op::kGet, 53, nullptr, &b);
  EXPECT_EQ(b, 0);
  CharTables loaded = defaults4;
  ASSERT_TRUE(loadCharTables(*next, &loaded, defaults4));
  // The second load returns the saved tables, not the defaults it was given.
  EXPECT_EQ(loaded, changed);
}

TEST_F(ArchiveTest, TextStoreHoldsOurTexts) {
  for (int n : {27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 51, 52, 53}) {
    // Each listed text must be present and at most 100 characters long.
    const std::string text = callNeo(a, n);
    EXPECT_FALSE(text.empty()) << n;
    EXPECT_LE(text.size(), 100u) << n;
  }
  // An unknown text number yields an empty string rather than a halt.
  EXPECT_EQ(callNeo(a, 99), "");
  EXPECT_TRUE(std::filesystem::exists(dir / "CFG/IDX043.TPS"));
}

}  // namespace
}  // namespace vn::store
