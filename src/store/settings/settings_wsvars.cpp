// WSVars: the word-index options of control record 10, and the storage of
// the four word character tables in control records 11 to 16.

#include <algorithm>
#include <array>

#include "store/access/access.h"
#include "store/settings/settings.h"
#include "store/settings/settings_control.h"

namespace vn::store {

namespace {

// Places of the options in the block of record 10.
constexpr std::size_t kDirPlace = 0, kDirWidth = 100;  // 44
// Option 49 is a single byte right after the 100-byte directory field.
constexpr std::size_t kIndexNumbersPlace = 100;        // 49
// The match limit is a 4-byte value at 101 to 104, so the single-byte options 51 to 56 start at
// 105.
constexpr std::size_t kMatchLimitPlace = 101;          // 50
constexpr std::size_t kFirstBytePlace = 105;           // 51 to 56
constexpr int32_t kDefaultMatchLimit = 10000;

// Default of each byte option 49, 51 .. 56.
uint8_t byteDefault(int option) {
  // Options 51 and 52 default to 0; options 49 and 53 to 56 default to 1.
  switch (option) {
    case 51:
    case 52:
      return 0;
    default:
      return 1;
  }
}

// Option 49 sits at 100, and options 51 to 56 sit at 105 to 110; for example, option 53 is at 107.
std::size_t bytePlace(int option) {
  return option == 49 ? kIndexNumbersPlace : kFirstBytePlace + static_cast<std::size_t>(option - 51);
}

void setDefaults(uint8_t* block) {
  // The whole block is cleared first, so every byte outside the listed options is zero and the
  // directory field is all blanks.
  std::fill_n(block, SettingsState::kBlockSize, 0);
  setBlockText(block, kDirPlace, kDirWidth, "");
  block[bytePlace(49)] = byteDefault(49);
  setBlockLong(block, kMatchLimitPlace, kDefaultMatchLimit);
  for (int option = 51; option <= 56; ++option) block[bytePlace(option)] = byteDefault(option);
}

void setIndexRoot(Archive& a) {
  const std::string dir = blockText(a.settings.wordIndex.data(), kDirPlace, kDirWidth);
  // An empty directory makes the word index follow the database directory. Otherwise the stored
  // path is resolved as AutoPath does, with the same formerRoot.
  a.masIdxPath = dir.empty() ? a.fileDir : resolvedPath(a.net, a.formerRoot, dir);
}

bool load(Archive& a) {
  uint8_t* block = a.settings.wordIndex.data();
  opClose(a, open_mode::kShared, {file::kControl});
  ControlRecord c;
  Result r = readControl(a, 10, c);
  // A missing record 10 is created holding the defaults, with nextNumber 0.
  if (r.code() == err::kRecordNotFound) {
    setDefaults(block);
    r = addControl(a, 10, 0, std::span<const uint8_t>(block, SettingsState::kBlockSize));
  } else if (r) {
    std::copy_n(c.ctlGroup.begin(), SettingsState::kBlockSize, block);
    // A record whose defaults were never written (option 49 blank, or the
    // first-written flag 56 unset) gets all of them.
    if (block[bytePlace(49)] == ' ' || block[bytePlace(56)] == 0) setDefaults(block);
  }
  opClose(a, open_mode::kRelease, {file::kControl});
  // On failure wordIndexLoaded stays false and masIdxPath is untouched, so the next Set or Get
  // tries to load again.
  if (!r) return false;
  a.settings.wordIndexLoaded = true;
  setIndexRoot(a);
  return true;
}

bool isOption(int option) {
  return option == 44 || option == 50 || option == 49 || (option >= 51 && option <= 56);
}

}  // namespace

bool wsVars(Archive& a, int operation, int option, std::string* text, uint8_t* byteValue,
            int32_t* longValue) {
  SettingsState& s = a.settings;
  uint8_t* block = s.wordIndex.data();
  switch (operation) {
    case wsvars_op::kLoad:
      return load(a);
    case wsvars_op::kSet:
    case wsvars_op::kGet: {
      // An unknown option halts before any load.
      if (!isOption(option)) invalidSetting(a, option);
      if (!s.wordIndexLoaded && !load(a)) return false;
      const bool set = operation == wsvars_op::kSet;
      if (option == 44) {
        if (!text) return false;
        if (set) {
          if (text->size() > kDirWidth) return false;  // a cut path would name another directory
          // An empty text stays empty, so the index goes back to following the database directory;
          // a path below net is stored relative to it.
          setBlockText(block, kDirPlace, kDirWidth, text->empty() ? *text : storedPath(a.net, *text));
          // masIdxPath changes at once, before any save.
          setIndexRoot(a);
        } else {
          const std::string stored = blockText(block, kDirPlace, kDirWidth);
          *text = stored.empty() ? stored : resolvedPath(a.net, a.formerRoot, stored);
        }
      } else if (option == 50) {
        if (!longValue) return false;
        if (set)
          setBlockLong(block, kMatchLimitPlace, *longValue);
        else
          *longValue = blockLong(block, kMatchLimitPlace);
      } else {
        if (!byteValue) return false;
        if (set)
          block[bytePlace(option)] = *byteValue;
        else
          *byteValue = block[bytePlace(option)];
      }
      return true;
    }
    case wsvars_op::kSave: {
      opClose(a, open_mode::kShared, {file::kControl});
      // The whole block is written with Report::Silent, so the only message on failure is the one
      // from reportSaveFailure.
      const bool ok =
          writeControlBlock(a, 10, std::span<const uint8_t>(block, SettingsState::kBlockSize), Report::Silent).ok();
      opClose(a, open_mode::kRelease, {file::kControl});
      if (!ok) reportSaveFailure(a);
      return ok;
    }
    default:
      invalidSetting(a, operation);
  }
}

// --- character tables ------------------------------------------------------------

namespace {
constexpr uint8_t kFirstTableRecord = 11;
// The 1024 bytes of tables are split over six records: five of 200 bytes and a last one of 1024 -
// 1000 = 24.
constexpr std::size_t kPieces = 6, kPiece = 200;
std::size_t pieceSize(std::size_t i) {
  return i + 1 < kPieces ? kPiece : 1024 - kPiece * (kPieces - 1);
}
}  // namespace

bool loadCharTables(Archive& a, CharTables* tables, const CharTables& defaults) {
  opClose(a, open_mode::kShared, {file::kControl});
  bool ok = true;
  for (std::size_t i = 0; i < kPieces; ++i) {
    // Pieces go to records 11 to 16 in order.
    const uint8_t id = static_cast<uint8_t>(kFirstTableRecord + i);
    ControlRecord c;
    const Result r = readControl(a, id, c);
    uint8_t* piece = tables->data() + i * kPiece;
    if (r) {
      std::copy_n(c.ctlGroup.begin(), pieceSize(i), piece);
    } else if (r.code() == err::kRecordNotFound) {
      // A missing piece is added from the bytes already in tables, so the caller's contents become
      // the stored ones.
      if (!addControl(a, id, 0, std::span<const uint8_t>(piece, pieceSize(i)))) ok = false;
    } else {
      *tables = defaults;  // stored but unreadable: start again from the defaults
      // Pieces after the unreadable one are not read, and the result stays true.
      break;
    }
  }
  opClose(a, open_mode::kRelease, {file::kControl});
  return ok;
}

bool saveCharTables(Archive& a, const CharTables& tables) {
  opClose(a, open_mode::kShared, {file::kControl});
  bool ok = true;
  // Stops at the first failed write: earlier pieces stay written, and later ones keep their stored
  // contents.
  for (std::size_t i = 0; i < kPieces && ok; ++i) {
    ok = writeControlBlock(a, static_cast<uint8_t>(kFirstTableRecord + i),
                           std::span<const uint8_t>(tables.data() + i * kPiece, pieceSize(i)), Report::Silent)
             .ok();
  }
  opClose(a, open_mode::kRelease, {file::kControl});
  if (!ok) reportSaveFailure(a);
  return ok;
}

}  // namespace vn::store
