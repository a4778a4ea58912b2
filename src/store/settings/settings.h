#pragma once
// The settings of the control file (Control, file 8), the root paths, the
// date and time display formats, the speed levels, the word-index options
// with their character tables, and the text store (Neo, file 43).
//
// Settings are 32-bit values (or paths) at fixed places of the 257-byte
// block CTL:CTLGROUP of a control record; a stored 0 stands for the
// setting's default, which replaces it when the record is loaded:
//   record 1   general settings; CTL:NEXTNUMBER is the identifier generator
//   record 4   two 100-character paths: settings 17 (temporary directory)
//              and 18 (database root)
//   record 9   display settings
//   record 10  word-index options (44, 49 to 56)
//   records 11 to 16  the word character tables, 1,024 bytes cut into
//              200, 200, 200, 200, 200 and 24 bytes
//   record 20  one 254-character path: setting 14 (import directory)
// Each setting number a function does not know halts the program with
// "Internal Error - invalid xType =" and the number.
//
// Names of the system and the functions here:
//   Konfig    konfig        AutoPath   autoPath      SpeedVal   speedVal
//   SetDate   setDate       SetTime    setTime       CallNeo    callNeo
//   WSVars    wsVars        (start of an installation) startArchive

#include <array>
#include <cstdint>
#include <string>

#include "store/access/archive.h"

namespace vn::store {

/// Konfig operations.
namespace konfig_op {
constexpr int kLoadGeneral = 1, kSetGeneral = 2, kGetGeneral = 3, kSaveGeneral = 4;
constexpr int kLoadDisplay = 6, kSetDisplay = 7, kGetDisplay = 8, kSaveDisplay = 9;
constexpr int kLoadImportDir = 23, kSetImportDir = 24, kGetImportDir = 25, kSaveImportDir = 26;
}  // namespace konfig_op

/// Konfig: loads, sets, gets or saves a general (1-4) or display (6-9)
/// setting, or the import directory, setting 14 (23-26). Values travel in
/// `value`, texts (the font names of the display settings, setting 14) in
/// `text`. Loading or saving opens and releases the control file. A save
/// that fails shows Neo texts 27 and 28. True on success.
bool konfig(Archive& a, int operation, int setting, int32_t* value, std::string* text = nullptr);

/// Which store a setting number belongs to.
enum class SettingGroup {
  None,       // no setting of that number
  General,    // Konfig 1-4 (control record 1)
  Display,    // Konfig 6-9 (record 9); 33 to 36 are fonts: name in text, size in value
  ImportDir,  // Konfig 23-26 (record 20): setting 14
  Path,       // AutoPath (record 4): settings 17 and 18
  WordIndex,  // WSVars (record 10): options 44 and 49 to 56
};
SettingGroup settingGroup(int setting);

/// Convenience: the value of a general setting (loads the settings when they
/// are not loaded yet).
int32_t generalSetting(Archive& a, int setting);
/// Convenience: sets a general setting and saves the general settings.
bool setGeneralSetting(Archive& a, int setting, int32_t value);

/// AutoPath: 1 loads record 4 (created when missing with the temporary
/// directory Mem:Net + "/TEMP" and the database root Mem:Net) into
/// Mem:TempDir and Mem:FileDir; 2 sets and 3 gets setting 17 or 18 in
/// `text`; 4 saves record 4. True on success.
bool autoPath(Archive& a, int operation, int setting, std::string* text);

/// How a path is stored in the control file: below the data root `net` it
/// is stored relative to it ("." for the root itself), so that a data
/// folder copied or moved elsewhere finds its own directories; other paths
/// are stored as they are.
std::string storedPath(const std::string& net, const std::string& path);
/// The directory a stored path names for the data root `net`: a relative
/// path is taken from `net`; an absolute path below `formerRoot` (the data
/// root the archive was written under before it was copied or moved, empty
/// when unknown) is moved below `net`; any other absolute path stays.
std::string resolvedPath(const std::string& net, const std::string& formerRoot, const std::string& stored);

/// SpeedVal: 2 loads the speed levels (settings 26 to 30) and computes the
/// tuning values; 3 returns tuning value `n` (26 to 31).
int32_t speedVal(Archive& a, int operation, int n = 0);
/// SpeedVal 2 by name: loads the speed levels and computes the tuning values.
void loadSpeedValues(Archive& a);
/// SpeedVal 3 by name: tuning value `n` (26 to 31).
int32_t speedValue(Archive& a, int n);

/// Display setting `setting` (Konfig 8) in *value, and its font name in
/// *text for the font settings; the display block is loaded first when it is
/// not loaded yet. False when it cannot be read.
bool displaySetting(Archive& a, int setting, int32_t* value, std::string* text = nullptr);

/// Display setting 32: show the time a long job took when it completes.
constexpr int kShowCompletionTime = 32;

/// The tuning value `n` (26..31) for speed `level` (1..7), or the value used
/// when the setting cannot be read (level outside 1..7).
int32_t speedTableValue(int n, int level);

/// SetDate / SetTime: the label shown in the preferences ("mm-dd-yyyy",
/// "Windows setting", …) and the display picture of setting 10 / 13; returns
/// the setting's value. A value the table does not know leaves both blank.
int32_t setDate(Archive& a, std::string* label, std::string* picture);
int32_t setTime(Archive& a, std::string* label, std::string* picture);

/// The display picture of a date (setting 10) or time (setting 13) format as
/// a strftime format ("%m-%d-%Y", "%H:%M", …). "Windows setting" is the short
/// format of the user's locale ("%x" / "%X"), ISO under the C locale. Empty
/// for an unknown value.
std::string datePicture(int32_t setting10);
std::string timePicture(int32_t setting13);
/// A date serial / time serial shown with the current display setting.
std::string formatDate(Archive& a, int32_t dateSerial);
std::string formatTime(Archive& a, int32_t timeSerial);
/// The compact date of generated names (setting 66: 1 mmddyy, 5 ddmmyy,
/// 9 yymmdd).
std::string compactDate(Archive& a, int32_t dateSerial);

// --- word-index options and character tables --------------------------------

/// WSVars operations.
namespace wsvars_op {
constexpr int kLoad = 1, kSet = 2, kGet = 3, kSave = 4;
}  // namespace wsvars_op

/// WSVars: loads (creating record 10 with the defaults when missing; restoring
/// every default when option 49 is found blank or flag 56 unset), sets, gets
/// or saves the word-index options: 44 (text, 100 characters) in `text`; 49
/// and 51 to 56 (bytes) in `byteValue`; 50 (long) in `longValue`. Load and
/// set of 44 make Archive::masIdxPath option 44 (Mem:FileDir when blank).
/// The character tables are saved with saveCharTables(). An option number
/// outside the table halts. True on success.
bool wsVars(Archive& a, int operation, int option, std::string* text = nullptr, uint8_t* byteValue = nullptr,
            int32_t* longValue = nullptr);

/// The four word character tables, 1,024 bytes ($IsJunkHash, $StartWordHash,
/// $InWordHash, $EndWordHash, 256 bytes each).
using CharTables = std::array<uint8_t, 1024>;

/// Reads the character tables from control records 11 to 16 into `tables`,
/// which holds the defaults on entry: a record that does not exist is
/// created from them; when a record exists but cannot be read, `tables` is
/// reset to `defaults`. False only when the control file cannot be used.
bool loadCharTables(Archive& a, CharTables* tables, const CharTables& defaults);
/// Writes the character tables to control records 11 to 16.
bool saveCharTables(Archive& a, const CharTables& tables);

// --- text store ----------------------------------------------------------------

/// CallNeo: text `n` of the text store, blank when absent.
std::string callNeo(Archive& a, int n);
/// Creates the text store with our own texts when it is missing or empty.
bool ensureNeoTexts(Archive& a);

// --- start of an installation ----------------------------------------------------

/// What startArchive found about the saved root paths.
struct StartResult {
  bool databaseRootMissing = false;   // setting 18 names a directory that no longer exists
  bool wordIndexRootMissing = false;  // option 44 names a directory that no longer exists
  bool ok() const { return !databaseRootMissing && !wordIndexRootMissing; }
};

/// Makes an installation usable at Archive::net: creates the configuration
/// and temporary directories, loads the general settings, paths, display
/// settings, import directory and word-index options (adding missing
/// records), and fills the text store when it is missing. The database root
/// is created when it is the data root itself; a saved root elsewhere that no
/// longer exists is not created but reported in the result, so the caller
/// can ask for the path (newPath) instead of filling an empty directory.
/// Halts where the files cannot be opened or repaired.
StartResult startArchive(Archive& a);

/// NewPath's save step: `which` 1 is the database root (setting 18), 2 the
/// word-index root (option 44). A path that differs from the current one
/// (letter case ignored) is created, made current and saved. False when the
/// path is not absolute or cannot be saved.
bool newPath(Archive& a, int which, const std::string& path);

}  // namespace vn::store
