// Konfig, AutoPath and SpeedVal: the general settings (control record 1),
// the display settings (record 9), the import directory (record 20), the
// root paths (record 4) and the speed levels.

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "base/date_serial.h"
#include "store/settings/settings.h"
#include "store/settings/settings_control.h"

namespace vn::store {

namespace {

// One numeric setting: its number, its place in the block, its default (a
// stored 0 is replaced by it on load). kToday stands for today's date serial.
struct NumericSetting {
  int number;
  // Byte offset of the setting's 32-bit value in the block, read and written with blockLong and
  // setBlockLong.
  std::size_t place;
  int32_t defaultValue;
};
// A negative marker that no real default uses: applyDefaults swaps it for todaySerial() when the
// stored value is 0.
constexpr int32_t kToday = -1;

// General settings of control record 1. Setting 5 at offset 12 is the only one defaulting to
// today. Places need not follow the numbers: setting 19 sits at 156 and setting 66 at 200.
constexpr std::array<NumericSetting, 16> kGeneral{{
    {2, 0, 1},
    {3, 4, 15},
    {4, 8, 1},
    {5, 12, kToday},
    {6, 16, 0},
    {9, 28, 1},
    {10, 32, 17},
    {11, 36, 0},
    {12, 40, 17},
    {13, 44, 7},
    {16, 48, 2},
    {19, 156, 0},
    {61, 56, 1},
    {62, 60, 1},
    {63, 64, 3},
    {66, 200, 1},
}};

// Display settings (record 9): numeric settings first, then four fonts of a
// 32-byte name and a 4-byte size each (settings 33 to 36).
constexpr std::array<NumericSetting, 24> kDisplay{{
    {22, 0, 255}, {23, 4, 12632256}, {24, 8, 8388608}, {25, 12, 255}, {26, 16, 4}, {27, 20, 4},
    {28, 24, 4},  {29, 28, 4},       {30, 32, 4},      {32, 36, 0},   {37, 40, 0}, {38, 44, 2},
    {39, 48, 2},  {40, 52, 0},       {42, 56, 0},      {46, 60, 0},   {47, 64, 0}, {48, 68, 0},
    {57, 72, 0},  {58, 76, 78},      {59, 80, 1},      {60, 84, 0},   {64, 88, 0}, {65, 92, 0},
}};
// Fonts start right after the last numeric display value (offset 92 plus 4). Font 3 (setting 36)
// therefore has its name at 96 + 3*36 = 204 and its size at 236.
constexpr std::size_t kFontPlace = 96, kFontNameWidth = 32, kFontEntry = 36;
constexpr const char* kDefaultFont = "Arial";
constexpr int32_t kDefaultFontSize = 8;

// Record 4: two 100-character paths; record 20: one 254-character path.
constexpr std::size_t kPathWidth = 100, kImportDirWidth = 254;

// Linear search by setting number; nullptr tells callers that the setting is not in this table.
template <std::size_t N>
const NumericSetting* findSetting(const std::array<NumericSetting, N>& table, int number) {
  for (const NumericSetting& s : table)
    if (s.number == number) return &s;
  return nullptr;
}

bool isFont(int setting) {
  return setting >= 33 && setting <= 36;
}

template <std::size_t N>
void applyDefaults(uint8_t* block, const std::array<NumericSetting, N>& table) {
  for (const NumericSetting& s : table) {
    // Only a stored 0 counts as unset, so a value of 0 is replaced whenever its default differs:
    // setting 10 stored as 0 reads back as 17.
    if (blockLong(block, s.place) != 0) continue;
    setBlockLong(block, s.place, s.defaultValue == kToday ? todaySerial() : s.defaultValue);
  }
}

// Reads control record `id` into `block`, adding it when missing with an
// all-zero block and `addedNextNumber`. Opens and releases the control file.
bool loadBlock(Archive& a, uint8_t id, uint8_t* block, uint32_t addedNextNumber) {
  // The file is opened shared around a single read or add, and the matching release comes at the
  // end whatever the outcome.
  opClose(a, open_mode::kShared, {file::kControl});
  ControlRecord c;
  Result r = readControl(a, id, c);
  // A missing record is added with an all-zero block and then read back, so block gets what the
  // file now holds and applyDefaults fills every value.
  if (r.code() == err::kRecordNotFound) {
    const std::array<uint8_t, SettingsState::kBlockSize> zero{};
    r = addControl(a, id, addedNextNumber, zero);
    if (r) r = readControl(a, id, c);
  }
  // On any failure block is left as it was.
  if (r) std::copy_n(c.ctlGroup.begin(), SettingsState::kBlockSize, block);
  opClose(a, open_mode::kRelease, {file::kControl});
  return r.ok();
}

bool saveBlock(Archive& a, uint8_t id, const uint8_t* block) {
  opClose(a, open_mode::kShared, {file::kControl});
  // Silent, so a failed write shows only the one message from reportSaveFailure below and not the
  // record error as well.
  const bool ok =
      writeControlBlock(a, id, std::span<const uint8_t>(block, SettingsState::kBlockSize), Report::Silent).ok();
  opClose(a, open_mode::kRelease, {file::kControl});
  if (!ok) reportSaveFailure(a);
  return ok;
}

bool loadGeneral(Archive& a) {
  SettingsState& s = a.settings;
  // A newly added record 1 gets kFirstIdentifier as its CTL:NEXTNUMBER straight away.
  if (!loadBlock(a, 1, s.general.data(), kFirstIdentifier)) return false;
  applyDefaults(s.general.data(), kGeneral);
  s.generalLoaded = true;

  // Identifiers start at 250,000: raise a lower generator once.
  opClose(a, open_mode::kShared, {file::kControl});
  bool ok = true;
  ControlRecord c;
  // The first read is unlocked and only decides whether to lock. After f->lock(30) succeeds, the
  // record is read and compared again, so a value raised meanwhile by another user is not written
  // back lower.
  if (readControl(a, 1, c) && c.nextNumber < kFirstIdentifier) {
    RecordFile* f = a.file(file::kControl);
    ok = f->lock(30) == err::kNone && readControl(a, 1, c).ok();
    if (ok && c.nextNumber < kFirstIdentifier) {
      c.nextNumber = kFirstIdentifier;
      // Report::Show, so a failed put is shown here with its record error.
      ok = writeRecord(a, RecordOp::Put, c, Report::Show).ok();
    }
    f->unlock();
  }
  opClose(a, open_mode::kRelease, {file::kControl});
  return ok;
}

bool loadDisplay(Archive& a) {
  SettingsState& s = a.settings;
  if (!loadBlock(a, 9, s.display.data(), 0)) return false;
  applyDefaults(s.display.data(), kDisplay);
  // Each of the four fonts gets "Arial" when its name is blank and size 8 when its size is 0; the
  // two checks are independent.
  for (int font = 0; font < 4; ++font) {
    const std::size_t place = kFontPlace + static_cast<std::size_t>(font) * kFontEntry;
    if (blockText(s.display.data(), place, kFontNameWidth).empty())
      setBlockText(s.display.data(), place, kFontNameWidth, kDefaultFont);
    if (blockLong(s.display.data(), place + kFontNameWidth) == 0)
      setBlockLong(s.display.data(), place + kFontNameWidth, kDefaultFontSize);
  }
  s.displayLoaded = true;
  return true;
}

// The import directory lives as a string in SettingsState, not as a block; a load replaces it with
// the stored text, trimmed of trailing blanks.
bool loadImportDir(Archive& a) {
  std::array<uint8_t, SettingsState::kBlockSize> block{};
  if (!loadBlock(a, 20, block.data(), 0)) return false;
  a.settings.importDir = blockText(block.data(), 0, kImportDirWidth);
  return true;
}

bool saveImportDir(Archive& a) {
  std::array<uint8_t, SettingsState::kBlockSize> block{};
  // The save writes a fresh block holding only the path, so the rest of record 20 becomes zero.
  setBlockText(block.data(), 0, kImportDirWidth, a.settings.importDir);
  return saveBlock(a, 20, block.data());
}

// Set (write) or get (read) one numeric setting of `block`, or a font of
// the display block.
template <std::size_t N>
void access(Archive& a, uint8_t* block, const std::array<NumericSetting, N>& table, bool hasFonts,
            int setting, bool write, int32_t* value, std::string* text) {
  // Numeric settings take precedence over fonts, and with a null value the call does nothing. For
  // fonts, text and value move the name and the size independently, and either may be null.
  if (const NumericSetting* s = findSetting(table, setting)) {
    if (!value) return;
    if (write)
      setBlockLong(block, s->place, *value);
    else
      *value = blockLong(block, s->place);
    return;
  }
  if (hasFonts && isFont(setting)) {
    const std::size_t place = kFontPlace + static_cast<std::size_t>(setting - 33) * kFontEntry;
    if (write) {
      if (text) setBlockText(block, place, kFontNameWidth, *text);
      if (value) setBlockLong(block, place + kFontNameWidth, *value);
    } else {
      if (text) *text = blockText(block, place, kFontNameWidth);
      if (value) *value = blockLong(block, place + kFontNameWidth);
    }
    return;
  }
  // A setting found in neither table, or a font asked of the general block, halts the program.
  invalidSetting(a, setting);
}

}  // namespace

// Set and Get load their block on first use and change only memory until the matching Save writes
// the whole block back. kSetImportDir and kGetImportDir silently ignore any setting other than 14.
bool konfig(Archive& a, int operation, int setting, int32_t* value, std::string* text) {
  SettingsState& s = a.settings;
  switch (operation) {
    case konfig_op::kLoadGeneral:
      return loadGeneral(a);
    case konfig_op::kSetGeneral:
    case konfig_op::kGetGeneral:
      // A failed lazy load returns false before access, leaving value and text unchanged.
      if (!s.generalLoaded && !loadGeneral(a)) return false;
      access(a, s.general.data(), kGeneral, false, setting, operation == konfig_op::kSetGeneral, value, text);
      return true;
    case konfig_op::kSaveGeneral:
      return saveBlock(a, 1, s.general.data());
    case konfig_op::kLoadDisplay:
      return loadDisplay(a);
    case konfig_op::kSetDisplay:
    case konfig_op::kGetDisplay:
      if (!s.displayLoaded && !loadDisplay(a)) return false;
      access(a, s.display.data(), kDisplay, true, setting, operation == konfig_op::kSetDisplay, value, text);
      return true;
    case konfig_op::kSaveDisplay:
      return saveBlock(a, 9, s.display.data());
    case konfig_op::kLoadImportDir:
      return loadImportDir(a);
    case konfig_op::kSetImportDir:
      // A cut path would name another directory: a path too long is refused.
      if (setting != 14 || !text) return true;
      // A path of exactly 254 characters is still accepted; at 255 it is refused and importDir
      // keeps its old value.
      if (text->size() > kImportDirWidth) return false;
      s.importDir = *text;
      return true;
    case konfig_op::kGetImportDir:
      if (setting == 14 && text) *text = s.importDir;
      return true;
    case konfig_op::kSaveImportDir:
      return saveImportDir(a);
    default:
      invalidSetting(a, operation);
  }
}

// Returns 0 when the general block cannot be loaded, since konfig then leaves v untouched.
int32_t generalSetting(Archive& a, int setting) {
  int32_t v = 0;
  konfig(a, konfig_op::kGetGeneral, setting, &v);
  return v;
}

bool setGeneralSetting(Archive& a, int setting, int32_t value) {
  // Changes one value in memory, then saves the whole record 1 block, including any other unsaved
  // changes.
  return konfig(a, konfig_op::kSetGeneral, setting, &value) && konfig(a, konfig_op::kSaveGeneral, 0, nullptr);
}

// Unknown numbers give SettingGroup::None rather than halting, unlike konfig.
SettingGroup settingGroup(int setting) {
  if (findSetting(kGeneral, setting)) return SettingGroup::General;
  if (findSetting(kDisplay, setting) || isFont(setting)) return SettingGroup::Display;
  if (setting == 14) return SettingGroup::ImportDir;
  if (setting == 17 || setting == 18) return SettingGroup::Path;
  if (setting == 44 || (setting >= 49 && setting <= 56)) return SettingGroup::WordIndex;
  return SettingGroup::None;
}

// --- AutoPath ------------------------------------------------------------------

std::string storedPath(const std::string& net, const std::string& path) {
  // Makes a path relative to net when it lies below it. With net "/data", "/data" gives ".",
  // "/data/db" gives "db", and "/database" is returned whole because the next character is not
  // '/'.
  if (path == net) return ".";
  if (!net.empty() && path.size() > net.size() + 1 && path.compare(0, net.size(), net) == 0 &&
      path[net.size()] == '/')
    return path.substr(net.size() + 1);
  return path;
}

std::string resolvedPath(const std::string& net, const std::string& formerRoot, const std::string& stored) {
  if (stored.empty()) return stored;
  // Relative values resolve against net, and "." is net itself. An absolute value under formerRoot
  // is moved to net: with net "/new" and formerRoot "/old", "/old/db" becomes "/new/db" while
  // "/olddb" stays as it is.
  if (stored.front() != '/') return stored == "." ? net : net + "/" + stored;
  if (!formerRoot.empty() && stored.compare(0, formerRoot.size(), formerRoot) == 0 &&
      (stored.size() == formerRoot.size() || stored[formerRoot.size()] == '/'))
    return net + stored.substr(formerRoot.size());
  return stored;
}

namespace {

// Compares device and inode, so two spellings of one file match; the result is false when either
// stat fails.
bool sameFile(const std::string& x, const std::string& y) {
  struct stat sx {}, sy {};
  return ::stat(x.c_str(), &sx) == 0 && ::stat(y.c_str(), &sy) == 0 && sx.st_dev == sy.st_dev &&
         sx.st_ino == sy.st_ino;
}

// Where absolute paths stored by an older version point into another data
// root, the archive was copied or moved from there: that root holds a
// control file that is not ours, or (moved) is gone while the paths are the
// defaults below it.
std::string formerRootOf(const std::string& net, const std::string& temp, const std::string& root) {
  // Candidates are the stored root when it is absolute, and the stored temp path minus a trailing
  // "/TEMP". net itself is never a candidate, and the first match wins.
  std::vector<std::string> candidates;
  if (!root.empty() && root.front() == '/') candidates.push_back(root);
  constexpr std::string_view kTemp = "/TEMP";
  if (temp.size() > kTemp.size() && temp.front() == '/' && temp.ends_with(kTemp))
    candidates.push_back(temp.substr(0, temp.size() - kTemp.size()));
  const std::string ours = net + "/CFG/IDX008.TPS";
  for (const std::string& c : candidates) {
    if (c == net) continue;
    struct stat st {};
    const std::string control = c + "/CFG/IDX008.TPS";
    // A candidate whose control file exists but is a different file from ours is a former root.
    // When no control file exists there, the candidate counts only if it is the root, the temp
    // path is that root plus "/TEMP", and the root directory itself is gone.
    if (::stat(control.c_str(), &st) == 0 ? !sameFile(control, ours)
                                          : c == root && temp == root + std::string(kTemp) &&
                                                ::stat(c.c_str(), &st) != 0)
      return c;
  }
  return {};
}

}  // namespace

bool autoPath(Archive& a, int operation, int setting, std::string* text) {
  // Operations 2 and 3 accept only setting 17 (temp directory) and 18 (database directory);
  // anything else halts before the switch.
  if ((operation == 2 || operation == 3) && setting != 17 && setting != 18) invalidSetting(a, setting);
  switch (operation) {
    case 1: {
      std::array<uint8_t, SettingsState::kBlockSize> block{};
      if (!loadBlock(a, 4, block.data(), 0)) return false;
      std::string temp = blockText(block.data(), 0, kPathWidth);
      std::string root = blockText(block.data(), kPathWidth, kPathWidth);
      // Both paths blank marks a record that loadBlock has just added with zeros.
      if (temp.empty() && root.empty()) {
        // A new record: store the defaults below the data root.
        temp = "TEMP";
        root = ".";
        setBlockText(block.data(), 0, kPathWidth, temp);
        setBlockText(block.data(), kPathWidth, kPathWidth, root);
        saveBlock(a, 4, block.data());
      }
      // formerRoot must be found before resolving, since resolvedPath uses it to move absolute
      // paths to net. It stays on the archive for later use by setIndexRoot and WSVars.
      a.formerRoot = formerRootOf(a.net, temp, root);
      // An empty stored path falls back to a directory under net.
      a.tempDir = temp.empty() ? a.net + "/TEMP" : resolvedPath(a.net, a.formerRoot, temp);
      a.fileDir = root.empty() ? a.net : resolvedPath(a.net, a.formerRoot, root);
      return true;
    }
    case 2:
      // Operation 2 changes memory only; operation 4 writes both paths, each made relative to net
      // by storedPath.
      if (!text || text->size() > kPathWidth) return false;  // a cut path would name another directory
      // The word index lies with the databases unless placed elsewhere.
      if (setting == 18 && a.masIdxPath == a.fileDir) a.masIdxPath = *text;
      (setting == 17 ? a.tempDir : a.fileDir) = *text;
      return true;
    case 3:
      if (text) *text = setting == 17 ? a.tempDir : a.fileDir;
      return true;
    case 4: {
      std::array<uint8_t, SettingsState::kBlockSize> block{};
      setBlockText(block.data(), 0, kPathWidth, storedPath(a.net, a.tempDir));
      setBlockText(block.data(), kPathWidth, kPathWidth, storedPath(a.net, a.fileDir));
      return saveBlock(a, 4, block.data());
    }
    default:
      invalidSetting(a, operation);
  }
}

// --- SpeedVal --------------------------------------------------------------------

int32_t speedTableValue(int n, int level) {
  // Rows are settings 26 to 31, and columns are levels 1 to 7 plus a fallback in column 8. For
  // example, speedTableValue(27, 3) gives 200 and speedTableValue(27, 0) gives 300.
  static constexpr int32_t kTable[6][8] = {
      // level 1..7, then the value when the setting cannot be read
      {50, 100, 250, 500, 750, 1000, 1250, 500},  // 26
      {50, 100, 200, 275, 350, 500, 700, 300},    // 27
      {1, 3, 7, 10, 20, 30, 40, 4},               // 28
      {1, 3, 7, 10, 20, 30, 40, 4},               // 29
      {8, 16, 30, 50, 70, 85, 100, 4},            // 30
      {10, 20, 20, 25, 25, 50, 50, 0},            // 31, from setting 30; 0: unchanged
  };
  // Numbers outside 26 to 31 give 0 rather than halting.
  if (n < 26 || n > 31) return 0;
  const int column = (level >= 1 && level <= 7) ? level - 1 : 7;
  return kTable[n - 26][column];
}

void loadSpeedValues(Archive& a) {
  speedVal(a, 2);
}

int32_t speedValue(Archive& a, int n) {
  return speedVal(a, 3, n);
}

// Loads the display block first if needed. If that load fails, the get tries again and returns
// false.
bool displaySetting(Archive& a, int setting, int32_t* value, std::string* text) {
  if (!a.settings.displayLoaded) {
    int32_t ignored = 0;
    konfig(a, konfig_op::kLoadDisplay, 0, &ignored);
  }
  return konfig(a, konfig_op::kGetDisplay, setting, value, text);
}

int32_t speedVal(Archive& a, int operation, int n) {
  SettingsState& s = a.settings;
  if (operation == 2) {
    // If the display block cannot be loaded, every level reads as 0 and each value takes its
    // fallback column.
    const bool read = s.displayLoaded || loadDisplay(a);
    // Value 31 follows setting 30's level only when that level is 1 to 7. Otherwise it keeps its
    // previous value, or 25 (level 4) before the first load.
    if (!s.speedLoaded) s.speed[5] = speedTableValue(31, 4);  // value 31 before any level was read
    for (int setting = 26; setting <= 30; ++setting) {
      const int32_t level = read ? blockLong(s.display.data(), findSetting(kDisplay, setting)->place) : 0;
      s.speed[static_cast<std::size_t>(setting - 26)] = speedTableValue(setting, level);
      if (setting == 30 && level >= 1 && level <= 7) s.speed[5] = speedTableValue(31, level);
    }
    s.speedLoaded = true;
    return 0;
  }
  if (operation == 3) {
    // The number is checked before loading, so a bad one halts even when nothing is loaded yet.
    if (n < 26 || n > 31) invalidSetting(a, n);
    if (!s.speedLoaded) speedVal(a, 2);
    return s.speed[static_cast<std::size_t>(n - 26)];
  }
  invalidSetting(a, operation);
}

}  // namespace vn::store
