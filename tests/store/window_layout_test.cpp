// Saved window places and column widths in the control file.

#include "store/settings/window_layout.h"

#include "store/access_fixture.h"
#include "store/catalogue/catalogue.h"

namespace vn::store {
namespace {

using test::ArchiveTest;

TEST_F(ArchiveTest, WindowPlacesAndColumnWidthsKeepTheirSlotsApart) {
  EXPECT_FALSE(loadWindowPlace(a, 0).saved());
  // First and last slot of each control record, so neighbours never overlap.
  const int places[] = {0, 31, 32, 63, 64, 95, 96, 127};
  for (int slot : places)
    ASSERT_TRUE(saveWindowPlace(a, slot, {int16_t(slot), int16_t(slot + 1), int16_t(300 + slot), 200}));
  for (int slot : places) {
    const WindowPlace p = loadWindowPlace(a, slot);
    EXPECT_EQ(p.x, slot);
    EXPECT_EQ(p.y, slot + 1);
    EXPECT_EQ(p.width, 300 + slot);
    EXPECT_EQ(p.height, 200);
  }
  EXPECT_FALSE(loadWindowPlace(a, 1).saved());
  EXPECT_FALSE(saveWindowPlace(a, 128, {1, 1, 1, 1}));
  EXPECT_FALSE(loadWindowPlace(a, -1).saved());

  const ColumnWidths widths{40, 120, 120, 0, 100, 0, 0, 7};
  ASSERT_TRUE(saveColumnWidths(a, 15, widths));
  ASSERT_TRUE(saveColumnWidths(a, 16, ColumnWidths{1}));
  EXPECT_EQ(loadColumnWidths(a, 15), widths);
  EXPECT_EQ(loadColumnWidths(a, 16), ColumnWidths{1});
  EXPECT_EQ(loadColumnWidths(a, 14), ColumnWidths{});

  // Other settings of the control file are not touched.
  const uint32_t next = nextNr(a);
  resetWindowLayouts(a);
  for (int slot : places) EXPECT_FALSE(loadWindowPlace(a, slot).saved()) << slot;
  EXPECT_EQ(loadColumnWidths(a, 15), ColumnWidths{});
  EXPECT_EQ(nextNr(a), next + 1);
}

}  // namespace
}  // namespace vn::store
