// Descriptors of the scheduled-task files of the configuration directory:
// tasks (26), task items (35), task log (41) and task log items (42).

#include "store/schema/records.h"
#include "store/schema/schema_fields.h"

namespace vn::store::schema_detail {
namespace {

// --- 26 Tasks --------------------------------------------------------------
// TAS:Days is the group TAS:DailyRepeat, TAS:MonthDays the group
// TAS:MonthlyRepeat; each is one byte array.
constexpr FieldDesc kTasFields[] = {
    VN_FIELD(TasksRecord, id, "TAS:ID", ULong),
    VN_FIELD(TasksRecord, description, "TAS:Description", String),
    VN_FIELD(TasksRecord, runNowDate, "TAS:RunNowDate", Date),
    VN_FIELD(TasksRecord, runNowTime, "TAS:RunNowTime", Time),
    VN_FIELD(TasksRecord, runNextDate, "TAS:RunNextDate", Date),
    VN_FIELD(TasksRecord, runNextTime, "TAS:RunNextTime", Time),
    VN_FIELD(TasksRecord, lastRunDate, "TAS:LastRunDate", Date),
    VN_FIELD(TasksRecord, lastRunTime, "TAS:LastRunTime", Time),
    VN_FIELD(TasksRecord, days, "TAS:Days", Byte),
    VN_FIELD(TasksRecord, monthDays, "TAS:MonthDays", Byte),
    VN_FIELD(TasksRecord, doDupElim, "TAS:DoDupElim", Byte),
    VN_FIELD(TasksRecord, doPurge, "TAS:DoPurge", Byte),
    VN_FIELD(TasksRecord, doCount, "TAS:DoCount", Byte),
    VN_FIELD(TasksRecord, doIndex, "TAS:DoIndex", Byte),
    VN_FIELD(TasksRecord, resultCode, "TAS:ResultCode", Byte),
    VN_FIELD(TasksRecord, active, "TAS:Active", Byte),
};
// The second value of each KeyDesc is its unique flag. TAS:IdKey is the one key of the tasks file
// and is marked unique on TAS:ID alone.
constexpr KeyComponent kTasIdKey[] = {asc(kTasFields, "TAS:ID")};
constexpr KeyDesc kTasKeys[] = {{"TAS:IdKey", true, kTasIdKey}};

// --- 35 task items ---------------------------------------------------------
constexpr FieldDesc kTimFields[] = {
    VN_FIELD(TaskItemsRecord, taskId, "TIM:TaskID", ULong),
    VN_FIELD(TaskItemsRecord, batchId, "TIM:BatchID", ULong),
    VN_FIELD(TaskItemsRecord, eventTime, "TIM:EventTime", Long),
    VN_FIELD(TaskItemsRecord, resultCode, "TIM:ResultCode", Byte),
};
// TIM:TaskKey sorts task items by task and then by batch, and is marked unique, so a task names a
// given batch at most once. For example, task 3 with batches 7 and 9 is keyed (3,7) and (3,9), and
// a second (3,7) conflicts.
constexpr KeyComponent kTimTaskKey[] = {asc(kTimFields, "TIM:TaskID"), asc(kTimFields, "TIM:BatchID")};
// TIM:BatchKey holds the batch alone and is not unique, so the same batch may sit under several
// tasks.
constexpr KeyComponent kTimBatchKey[] = {asc(kTimFields, "TIM:BatchID")};
constexpr KeyDesc kTimKeys[] = {{"TIM:TaskKey", true, kTimTaskKey}, {"TIM:BatchKey", false, kTimBatchKey}};

// --- 41 task log -----------------------------------------------------------
constexpr FieldDesc kTloFields[] = {
    VN_FIELD(TaskLogRecord, taskLogId, "TLO:TaskLogID", ULong),
    VN_FIELD(TaskLogRecord, taskId, "TLO:TaskID", ULong),
    VN_FIELD(TaskLogRecord, dateStarted, "TLO:DateStarted", Date),
    VN_FIELD(TaskLogRecord, dateFinished, "TLO:DateFinished", Date),
    VN_FIELD(TaskLogRecord, timeStarted, "TLO:TimeStarted", Time),
    VN_FIELD(TaskLogRecord, timeFinished, "TLO:TimeFinished", Time),
    VN_FIELD(TaskLogRecord, resultCode, "TLO:ResultCode", Byte),
};
// TLO:IdKey is marked unique on the log identifier, so each run has its own TLO:TaskLogID.
constexpr KeyComponent kTloIdKey[] = {asc(kTloFields, "TLO:TaskLogID")};
// TLO:ByTask gathers the log entries of one task and orders them by log identifier. For example,
// runs 12 and 15 of task 3 come as (3,12) then (3,15). It is not marked unique, although the
// identifier already makes each pair distinct.
constexpr KeyComponent kTloByTask[] = {asc(kTloFields, "TLO:TaskID"), asc(kTloFields, "TLO:TaskLogID")};
constexpr KeyDesc kTloKeys[] = {{"TLO:IdKey", true, kTloIdKey}, {"TLO:ByTask", false, kTloByTask}};

// --- 42 task log items -----------------------------------------------------
// Two steps of one run may start in the same hundredth of a second; the key
// allows that rather than losing a log line.
constexpr FieldDesc kTliFields[] = {
    VN_FIELD(TaskLogItemsRecord, taskLogId, "TLI:TaskLogID", ULong),
    VN_FIELD(TaskLogItemsRecord, type, "TLI:Type", ULong),
    VN_FIELD(TaskLogItemsRecord, batchId, "TLI:BatchID", ULong),
    VN_FIELD(TaskLogItemsRecord, dateStarted, "TLI:DateStarted", Date),
    VN_FIELD(TaskLogItemsRecord, dateFinished, "TLI:DateFinished", Date),
    VN_FIELD(TaskLogItemsRecord, timeStarted, "TLI:TimeStarted", Time),
    VN_FIELD(TaskLogItemsRecord, timeFinished, "TLI:TimeFinished", Time),
    VN_FIELD(TaskLogItemsRecord, resultCode, "TLI:ResultCode", Byte),
};
// Items are grouped by log entry, then by type, then in start order. For example, two items of log
// 5 and type 2 that started at 09:00:01 and 09:00:00 on the same date come back with the 09:00:00
// item first.
constexpr KeyComponent kTliIdKey[] = {asc(kTliFields, "TLI:TaskLogID"), asc(kTliFields, "TLI:Type"),
                                      asc(kTliFields, "TLI:DateStarted"), asc(kTliFields, "TLI:TimeStarted")};
constexpr KeyDesc kTliKeys[] = {{"TLI:IdKey", false, kTliIdKey}};

// The build stops when coversRecord rejects a field table for its record type. Changing a record
// struct in records.h therefore requires the matching field list here to change with it.
static_assert(coversRecord<TasksRecord>(kTasFields));
static_assert(coversRecord<TaskItemsRecord>(kTimFields));
static_assert(coversRecord<TaskLogRecord>(kTloFields));
static_assert(coversRecord<TaskLogItemsRecord>(kTliFields));

// All four files live in the configuration directory with no memo, no password and no fixed-record
// container. recordSize is taken from the record struct, so it follows the struct when that
// changes.
constexpr FileDesc kFiles[] = {
    {.number = file::kTasks,
     .label = "Tasks",
     .prefix = "TAS",
     .dir = DirClass::Config,
     .datContainer = false,
     .fields = kTasFields,
     .memo = nullptr,
     .keys = kTasKeys,
     .password = {},
     .recordSize = sizeof(TasksRecord)},
    {.number = file::kTaskItems,
     .label = "TaskItems",
     .prefix = "TIM",
     .dir = DirClass::Config,
     .datContainer = false,
     .fields = kTimFields,
     .memo = nullptr,
     .keys = kTimKeys,
     .password = {},
     .recordSize = sizeof(TaskItemsRecord)},
    {.number = file::kTaskLog,
     .label = "TaskLog",
     .prefix = "TLO",
     .dir = DirClass::Config,
     .datContainer = false,
     .fields = kTloFields,
     .memo = nullptr,
     .keys = kTloKeys,
     .password = {},
     .recordSize = sizeof(TaskLogRecord)},
    {.number = file::kTaskLogItems,
     .label = "TaskLogItems",
     .prefix = "TLI",
     .dir = DirClass::Config,
     .datContainer = false,
     .fields = kTliFields,
     .memo = nullptr,
     .keys = kTliKeys,
     .password = {},
     .recordSize = sizeof(TaskLogItemsRecord)},
};

}  // namespace

// The span covers a namespace-scope array with static storage. allFiles() keeps pointers to these
// elements for the rest of the program, so the array must not become a local or temporary.
std::span<const FileDesc> taskFiles() {
  return kFiles;
}

}  // namespace vn::store::schema_detail
