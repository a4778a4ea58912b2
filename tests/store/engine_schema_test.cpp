// Every record file of the archive can be stored by the engine: created,
// opened, written and read back field for field, in every key order.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "store/engine/engine.h"
#include "store/schema/schema.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/temp_dir.h"

namespace vn::store {
namespace {

// A record whose every field element holds a distinct value.
std::vector<char> sampleRecord(const FileDesc& desc, int salt) {
  std::vector<char> rec(desc.recordSize, 0);
  for (const FieldDesc& f : desc.fields) {
    const int count = f.count > 1 ? f.count : 1;
    for (int e = 0; e < count; ++e) {
      const uint32_t value = static_cast<uint32_t>(salt * 1000 + (&f - desc.fields.data()) * 10 + e);
      if (f.type == FieldType::String) {
        char* p = rec.data() + f.offset + e * f.width;
        std::memset(p, ' ', f.width);
        const std::string text = "v" + std::to_string(value);
        std::memcpy(p, text.data(), std::min<std::size_t>(text.size(), f.width));
      } else if (f.type == FieldType::Byte) {
        rec[f.offset + e] = static_cast<char>(value & 0x7f);
      } else {
        std::memcpy(rec.data() + f.offset + e * 4, &value, 4);
      }
    }
  }
  return rec;
}

TEST(EngineSchema, EveryRecordFileRoundTrips) {
  vn::test::TempDir dir;
  auto engine = makeSqliteEngine();
  ASSERT_FALSE(allFiles().empty());
  for (const FileDesc* desc : allFiles()) {
    SCOPED_TRACE(std::string(desc->label));
    const std::string path = dir / ("IDX" + std::to_string(desc->number));
    std::string text;
    if (desc->foreign) {  // read and written by other code, never by the engine
      EXPECT_EQ(engine->create(*desc, path, &text), err::kBadFieldType);
      continue;
    }
    ASSERT_EQ(engine->create(*desc, path, &text), 0) << text;
    int error = 0;
    auto file = engine->open(*desc, path, Access::ReadWrite, Sharing::Exclusive, &error, &text);
    ASSERT_TRUE(file) << error << " " << text;
    const auto first = sampleRecord(*desc, 1), second = sampleRecord(*desc, 2);
    const std::string memo = "memo text";
    ASSERT_EQ(file->add(first.data(), &memo), 0) << file->errorText();
    ASSERT_EQ(file->add(second.data()), 0) << file->errorText();
    std::vector<char> back(desc->recordSize);
    std::string memoBack;
    for (int key = kPhysicalOrder; key < static_cast<int>(desc->keys.size()); ++key) {
      ASSERT_EQ(file->setStart(key), 0);
      int count = 0;
      while (file->next(back.data(), &memoBack) == 0) ++count;
      EXPECT_EQ(count, 2) << "key " << key;
    }
    ASSERT_EQ(file->getByPosition(1, back.data(), &memoBack), 0);
    // Padding between members is not stored: compare field by field.
    for (const FieldDesc& f : desc->fields) {
      const std::size_t size = (f.type == FieldType::String ? f.width
                                : f.type == FieldType::Byte ? 1
                                                            : 4) *
                               (f.count > 1 ? f.count : 1);
      EXPECT_EQ(std::memcmp(back.data() + f.offset, first.data() + f.offset, size), 0) << f.name;
    }
    EXPECT_EQ(memoBack, desc->memo ? memo : "");
  }
}

}  // namespace
}  // namespace vn::store
