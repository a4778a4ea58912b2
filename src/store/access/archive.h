#pragma once
// The archive context: everything one open installation needs at run time.
//
// One Archive object stands for one installation (one data root). It holds the
// engine factory of its record store and owns the engine made with it, the user channel it reports through, the path
// variables, the state of the current database, the settings loaded from the
// control file and, per file number, a slot with the open file, its open
// counter, its record buffer and its memo buffer. Nothing of this is global:
// two Archive objects over two data roots work side by side in one process.
//
// Names of the system and the members that hold them:
//   Mem:Net            net          data root; the configuration directory is net + "/CFG"
//   Mem:FileDir        fileDir      root of the database directories (setting 18)
//   Mem:TempDir        tempDir      temporary directory (setting 17)
//   $MasIdxPath        masIdxPath   root of the word-index directories (option 44)
//   Mem:Dirnamn        dirName      "F" + directory number of the current database
//   Mem:ForumNumber    forumNumber  FOR:ID of the current database
//   Mem:Description    description  name of the current database
//   Mem:ForumType      forumType    kind of the current database (1 Forum, 2 Mail, 3 Newsgroup)
//   Mem:PersonID       personId     owner person of the current Mail database
//   Mem:ForumCheck     forumCheck   status mark of the current database (copy of FOR:DUMMY)
//   $FileName          fileName     full name of the file opened last
//   $FileTmpName       fileTmpName  full path of the caller-path files (11, 12, 20, 21, 31, 40, 44-48)
//
// The record operations over an Archive (open and close, add, put, delete,
// holds, messages) are in store/access.h; the catalogue, the identifier
// generator and the settings in store/catalogue.h and store/settings.h.

#include <array>
#include <cassert>
#include <map>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "store/engine/engine.h"
#include "store/schema/schema.h"
#include "base/user_channel.h"

namespace vn::store {

struct SharedFile;  // store/access/database.h

/// Highest file number of the archive.
constexpr int kMaxFileNumber = 48;

/// The settings blocks of the control file as loaded into memory (records 1,
/// 9 and 20 of Control) and the word-index options (record 10). Filled and
/// written by the functions of store/settings.h.
struct SettingsState {
  static constexpr std::size_t kBlockSize = 257;  // CTL:CTLGROUP
  std::array<uint8_t, kBlockSize> general{};      // record 1
  std::array<uint8_t, kBlockSize> display{};      // record 9
  std::array<uint8_t, kBlockSize> wordIndex{};    // record 10
  std::string importDir;                          // record 20: setting 14
  bool generalLoaded = false;
  bool displayLoaded = false;
  bool wordIndexLoaded = false;
  std::array<int32_t, 6> speed{};  // tuning values 26 to 31 (SpeedVal 3)
  bool speedLoaded = false;
};

/// The identifier counter of an import's reading half (see
/// takeIdCounter() in store/catalogue.h): while `taken` is set the control
/// file is locked by this archive and identifiers come from `next`.
struct IdCounterState {
  bool taken = false;
  uint32_t next = 0;
};

/// One open installation. Not copyable; pass it by reference.
class Archive {
 public:
  /// One slot per file number: the open file, its open counter, its record
  /// buffer (FileDesc::recordSize bytes, shared with the typed view rec<R>())
  /// and its memo buffer.
  struct Slot {
    const FileDesc* desc = nullptr;  // the file's descriptor (null: the number names no file)
    std::shared_ptr<SharedFile> shared;  // the open file, shared with the tables on it
    int openCount = 0;
    std::unique_ptr<std::byte[]> buffer;  // the record buffer, allocated blank on first use
    std::string memo;
  };

  /// `dataRoot` becomes Mem:Net; the other paths are set by the settings load
  /// (autoPath) and start out below the data root. The archive's engine is
  /// made with `factory`; an empty factory makes an archive without a record
  /// store (window tests).
  Archive(UserChannel& channel, EngineFactory factory, std::string dataRoot);
  /// An archive over one given engine and no factory (tests that script an
  /// engine): makeEngine() returns null.
  Archive(UserChannel& channel, std::unique_ptr<Engine> engine, std::string dataRoot);
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  UserChannel& channel() { return *channel_; }
  Engine& engine() { return *engine_; }
  /// False for an archive made without a record store (window tests).
  bool hasEngine() const { return engine_ != nullptr; }
  /// A further engine of the same backend, for a cursor independent of the
  /// archive's files (null when the archive has no factory).
  std::unique_ptr<Engine> makeEngine() const { return factory_ ? factory_() : nullptr; }

  /// Unattended mode: no message is shown, every question takes its default.
  void setUnattended(bool on) { channel_->setUnattended(on); }
  bool unattended() const { return channel_->unattended(); }

  // --- path variables and the current database (see the table above) ------
  std::string net;
  std::string fileDir;
  std::string tempDir;
  std::string masIdxPath;
  std::string dirName;
  uint32_t forumNumber = 0;
  std::string description;
  uint8_t forumType = 0;
  uint32_t personId = 0;
  uint8_t forumCheck = 0;
  std::string fileName;
  std::string fileTmpName;
  /// The data root that absolute paths of the control file were written
  /// under, when the archive has been copied or moved from there since
  /// (empty otherwise); set by the path load. Paths below it are read as
  /// paths below `net`, so a copy never writes into the original.
  std::string formerRoot;

  /// Set by a test open (opClose mode 7) that met an outdated record layout.
  bool outdatedLayout = false;

  SettingsState settings;
  IdCounterState idCounter;
  /// Seconds nextNr waits for another process's lock on the control file
  /// (an import's reading half holds it for the whole read).
  int generatorWait = 30;

  /// The directories the file-name rule needs, from the variables above.
  Paths paths() const;
  /// The full name of file `number` under the current paths (empty when the
  /// number names no file or a needed directory is unknown).
  std::string fullName(int number) const;

  /// The open file of that full name when a table or an opClose slot holds
  /// it, else null.
  std::shared_ptr<SharedFile> openFileNamed(const std::string& name) const;

  /// The slot of file `number` (1..48). Numbers outside that range halt
  /// ("Program Failure!").
  Slot& slot(int number);
  /// The open file, or nullptr when file `number` is not open. Tables on
  /// the same file find their place again after it was used this way.
  RecordFile* file(int number);
  /// The record buffer of file `number` (FileDesc::recordSize bytes); halts
  /// when the number names no record file.
  void* buffer(int number);
  /// The descriptor of file `number`; halts like slot().
  const FileDesc& desc(int number) { return *slot(number).desc; }
  /// The memo buffer of file `number`.
  std::string& memo(int number) { return slot(number).memo; }

  /// The record buffer of file `number` seen as its record struct (from
  /// store/records.h). The buffer starts out as a blank record: zero numbers
  /// and blank strings.
  template <class R>
  R& rec(int number) {
    static_assert(std::is_trivially_copyable_v<R> && std::is_trivially_destructible_v<R>,
                  "record structs are plain fixed-layout data");
    void* p = buffer(number);
    assert(sizeof(R) == desc(number).recordSize);
    return *std::launder(static_cast<R*>(p));
  }
  /// The same for record structs that name their file (R::kFile), e.g.
  /// archive.rec<MsgNmbrRecord>().
  template <class R>
  requires requires { R::kFile; }
  R& rec() { return rec<R>(R::kFile); }

 private:
  UserChannel* channel_;
  EngineFactory factory_;
  std::unique_ptr<Engine> engine_;
  std::array<Slot, kMaxFileNumber + 1> slots_;
  // Every record file open in this archive, by full name: the opClose slots
  // and the tables (store/access/database.h) share one open file per name,
  // so that one engine transaction spans them all.
  std::map<std::string, std::weak_ptr<SharedFile>, std::less<>> openFiles_;
  friend struct SharedFile;
  friend std::shared_ptr<SharedFile> shareFile(Archive&, const FileDesc&, const std::string&, const std::string&,
                                               Sharing);
};

/// The one open file of `name` in archive `a`, opened (with the repairs and
/// halts of opClose) when nothing holds it yet. `dirName` names the database
/// directory (for the word-index directory of files 28, 29 and 33).
std::shared_ptr<SharedFile> shareFile(Archive& a, const FileDesc& desc, const std::string& name,
                                      const std::string& dirName, Sharing sharing);

}  // namespace vn::store
