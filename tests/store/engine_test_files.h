/*
 * Declares three small record layouts for the engine tests, each with the field, key and file
 * descriptors the engine reads to build and check a file. Field descriptors locate each struct
 * member by offsetof, and key components refer to fields by their position in the field array, so
 * the struct, its field array and its keys must stay in step. The MsgKey enum gives each message
 * key its position in kMsgKeys. The msg helper builds a message record with zero defaults, and
 * createAndOpen chains create and open so a test gets either a ready file or null.
 */
#pragma once
// Small record files for the engine tests: a message file with descending
// key components and several dup keys, a memo file, and an encrypted file
// with an array field.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "store/engine/engine.h"
#include "base/fixed_string.h"
#include "store/schema/schema.h"

namespace vn::store::test {

// Message record. The key components below name fields by position (number 0, thread 1, alpha 2,
// from 3, date 4, mark 5), so adding or moving a field here and in kMsgFields means renumbering
// every key component.
struct Msg {
  uint32_t number;
  uint32_t thread;
  FixedString<10> alpha;
  uint32_t from;
  int32_t date;
  uint8_t mark;
};

// Width times count gives the bytes a field takes: four for the integer and date fields, ten for
// the string, one for the mark byte.
inline constexpr FieldDesc kMsgFields[] = {
    {.name = "MSG:NUMBER", .type = FieldType::ULong, .width = 4, .count = 1, .offset = offsetof(Msg, number)},
    {.name = "MSG:THREAD", .type = FieldType::ULong, .width = 4, .count = 1, .offset = offsetof(Msg, thread)},
    {.name = "MSG:ALPHA", .type = FieldType::String, .width = 10, .count = 1, .offset = offsetof(Msg, alpha)},
    {.name = "MSG:FROM", .type = FieldType::ULong, .width = 4, .count = 1, .offset = offsetof(Msg, from)},
    {.name = "MSG:DATE", .type = FieldType::Date, .width = 4, .count = 1, .offset = offsetof(Msg, date)},
    {.name = "MSG:MARK", .type = FieldType::Byte, .width = 1, .count = 1, .offset = offsetof(Msg, mark)},
};
// Unique id key on the number in descending order, so a scan by kIdKey meets the highest number
// first; the crash test relies on this to continue numbering after the last stored message.
inline constexpr KeyComponent kMsgId[] = {{.field = 0, .descending = true}};
// Thread key sorts by alpha, then thread, then number, all ascending; it is not unique, so records
// that agree on these values can coexist.
inline constexpr KeyComponent kMsgThread[] = {
    {.field = 2, .descending = false}, {.field = 1, .descending = false}, {.field = 0, .descending = false}};
// The from key ends with the number descending, so among messages from one sender the highest
// number comes first.
inline constexpr KeyComponent kMsgFrom[] = {{.field = 3, .descending = false},
                                            {.field = 0, .descending = true}};
// Date descending, then number descending: the newest date leads, and within one date the highest
// number comes first.
inline constexpr KeyComponent kMsgDate[] = {{.field = 4, .descending = true},
                                            {.field = 0, .descending = true}};
// A single byte component on a non-unique key, so many records share each mark value.
inline constexpr KeyComponent kMsgMark[] = {{.field = 5, .descending = false}};
// The order of this array fixes each key's index; MsgKey below must list the keys in the same
// order.
inline constexpr KeyDesc kMsgKeys[] = {
    {.name = "MSG:IdKey", .unique = true, .components = kMsgId},
    {.name = "MSG:Threadkey", .unique = false, .components = kMsgThread},
    {.name = "MSG:FromKey", .unique = false, .components = kMsgFrom},
    {.name = "MSG:DateKey", .unique = false, .components = kMsgDate},
    {.name = "MSG:StatusKey", .unique = false, .components = kMsgMark},
};
// Enumerators are indexes into kMsgKeys, from kIdKey at 0 to kStatusKey at 4.
enum MsgKey { kIdKey, kThreadKey, kFromKey, kDateKey, kStatusKey };
// CallerPath lets each test pass its own path. recordSize takes sizeof(Msg), so any alignment
// padding in the struct counts toward it.
inline const FileDesc kMsgFile = {.number = 3,
                                  .label = "MsgNmbr",
                                  .prefix = "MSG",
                                  .dir = DirClass::CallerPath,
                                  .datContainer = false,
                                  .fields = kMsgFields,
                                  .memo = nullptr,
                                  .keys = kMsgKeys,
                                  .password = "",
                                  .recordSize = sizeof(Msg)};

// Value-initialises the record, so every member that is not set below reads as zero. Every
// argument but the number has a zero or empty default; for example, msg(7) is message 7 with an
// empty alpha and zero thread, sender, date and mark.
inline Msg msg(uint32_t number, std::string_view alpha = "", uint32_t thread = 0, uint32_t from = 0,
               int32_t date = 0, uint8_t mark = 0) {
  Msg m{};
  m.number = number;
  m.thread = thread;
  m.alpha = alpha;
  m.from = from;
  m.date = date;
  m.mark = mark;
  return m;
}

// Text record: a number and a date. The message body is not a member; it goes into the memo, which
// add takes as a separate argument.
struct Text {
  uint32_t number;
  int32_t date;
};
inline constexpr FieldDesc kTextFields[] = {
    {.name = "TXT:NUMBER",
     .type = FieldType::ULong,
     .width = 4,
     .count = 1,
     .offset = offsetof(Text, number)},
    {.name = "TXT:DATE", .type = FieldType::Date, .width = 4, .count = 1, .offset = offsetof(Text, date)},
};
// Both text keys are single ascending fields; only the id key is unique, so two texts may share a
// date but not a number.
inline constexpr KeyComponent kTextId[] = {{.field = 0, .descending = false}};
inline constexpr KeyComponent kTextDate[] = {{.field = 1, .descending = false}};
inline constexpr KeyDesc kTextKeys[] = {
    {.name = "TXT:IdKey", .unique = true, .components = kTextId},
    {.name = "TXT:DateKey", .unique = false, .components = kTextDate},
};
inline constexpr MemoDesc kTextMemo = {.name = "TXT:MsgText", .maxBytes = 100};
inline const FileDesc kTextFile = {.number = 4,
                                   .label = "MsgText",
                                   .prefix = "TXT",
                                   .dir = DirClass::CallerPath,
                                   .datContainer = false,
                                   .fields = kTextFields,
                                   .memo = &kTextMemo,
                                   .keys = kTextKeys,
                                   .password = "",
                                   .recordSize = sizeof(Text)};

// Record with an array member. Its descriptor below declares NEO:LIST with width 4 and count 3, so
// the field spans twelve bytes.
struct Secret {
  uint32_t id;
  FixedString<20> name;
  uint32_t list[3];
};
inline constexpr FieldDesc kSecretFields[] = {
    {.name = "NEO:ID", .type = FieldType::ULong, .width = 4, .count = 1, .offset = offsetof(Secret, id)},
    {.name = "NEO:NAME",
     .type = FieldType::String,
     .width = 20,
     .count = 1,
     .offset = offsetof(Secret, name)},
    {.name = "NEO:LIST", .type = FieldType::ULong, .width = 4, .count = 3, .offset = offsetof(Secret, list)},
};
inline constexpr KeyComponent kSecretId[] = {{.field = 0, .descending = false}};
inline constexpr KeyDesc kSecretKeys[] = {{.name = "NEO:IdKey", .unique = true, .components = kSecretId}};
// The only descriptor in this header that has a password. Its number 43 and prefix NEO match a
// file that the schema test lists among those with passwords.
inline const FileDesc kSecretFile = {.number = 43,
                                     .label = "Neo",
                                     .prefix = "NEO",
                                     .dir = DirClass::CallerPath,
                                     .datContainer = false,
                                     .fields = kSecretFields,
                                     .memo = nullptr,
                                     .keys = kSecretKeys,
                                     .password = "two words",
                                     .recordSize = sizeof(Secret)};

/// Creates the file and opens it shared for reading and writing.
inline std::unique_ptr<RecordFile> createAndOpen(Engine& engine, const FileDesc& desc,
                                                 const std::string& path, Sharing sharing = Sharing::Shared) {
  std::string text;
  // A nonzero result from create returns null at once, and open is never tried. The create message
  // in text is dropped.
  if (engine.create(desc, path, &text) != 0) return nullptr;
  int error = 0;
  // The open error code and message are dropped, so callers can only tell success from failure by
  // whether the pointer is null. Passing Sharing::Exclusive replaces the shared default.
  return engine.open(desc, path, Access::ReadWrite, sharing, &error, &text);
}

}  // namespace vn::store::test
