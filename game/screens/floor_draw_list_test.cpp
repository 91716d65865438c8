/*
 * Checks the list over two frames with weak pointers, which show when it lets go of a sprite
 * without keeping the sprite alive themselves.
 */
#include "game/screens/floor_draw_list.h"

#include <gtest/gtest.h>

#include <memory>

#include "sprites/sprite.h"

namespace {

TEST(FloorDrawList, EachFrameStartsEmptyAndTheListReleasesItsEntriesAtTheEnd) {
  std::weak_ptr<FW51::TSprite> last;
  {
    TFloorDrawList list;
    EXPECT_EQ(list.GetCount(), 0);
    auto first = FW51::TSprite::Create(0);
    auto second = FW51::TSprite::Create(0);
    const std::weak_ptr<FW51::TSprite> earlier = first;
    list.Add(first);
    list.Add(second);
    EXPECT_EQ(list.GetCount(), 2);
    ASSERT_NE(list.Get(1), nullptr);
    EXPECT_EQ(*list.Get(1), second);
    EXPECT_EQ(list.Get(2), nullptr);
    EXPECT_EQ(list.Get(-1), nullptr);

    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Get(0), nullptr);
    first.reset();
    EXPECT_FALSE(earlier.expired()) << "a cleared frame keeps its entries until they are reused";
    list.Add(second);
    EXPECT_EQ(*list.Get(0), second);
    // The new entry took slot 0, the last owner of the first sprite. Slot 1 still holds the second
    // one, though Get no longer reaches it.
    EXPECT_TRUE(earlier.expired());
    last = second;
  }
  EXPECT_TRUE(last.expired());
}

}  // namespace
