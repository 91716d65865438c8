/*
 * Holds the linked list and the vector list to one contract, then checks where they differ. The
 * typed tests run once for each list kind and cover walking, erasing, inserting, copying and
 * refusals; the plain tests at the end cover front operations, array growth, element release and
 * use through the base class. Contents are read back by draining a fresh iterator into a vector,
 * and refused calls are checked through the trace lines they write.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/kx_link_list.h"
#include "core/kx_vector_list.h"
#include "core/system.h"

namespace FW51 {
namespace {

// Every line the log sink writes while it lives.
struct TraceLines {
  // Declared before the hook, so it is built first and destroyed last; the hook never writes into
  // a dead vector. The hook captures this, so the object must stay where it was made.
  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook{[this](std::string_view line) { lines.emplace_back(line); }};
};

// Collects from the iterator's current element, not from the start of the list, and leaves the
// iterator spent. Several tests use it just to run an iterator to its end.
std::vector<int> Walk(TIteratorData<int>& it) {
  std::vector<int> out;
  while (it.HasMore()) out.push_back(*it.Next());
  return out;
}

std::vector<int> Forward(TKxList<int>& list) {
  TIteratorHolder<int> it;
  // The returned pointer belongs to the local holder, which lives until Walk has finished.
  return Walk(*list.GetIterator(it));
}

std::vector<int> Backward(TKxOrderedList<int>& list) {
  TIteratorHolder<int> it;
  return Walk(*list.GetReverseIterator(it));
}

// Moves the iterator until its current element is value.
void SeekTo(TIteratorData<int>& it, int value) {
  while (it.HasMore() && *it.Current() != value) it.Next();
  // A fatal assertion returns from this helper only, and needs a function returning void.
  ASSERT_TRUE(it.HasMore()) << value;
}

template <class L>
class KxListTest : public ::testing::Test {
 protected:
  // Appends without clearing, so a later call in the same test extends what the list already
  // holds.
  static void Fill(L& list, std::initializer_list<int> values) {
    for (int v : values) ASSERT_TRUE(list.Add(v));
  }
};

using ListKinds = ::testing::Types<TKxLinkList<int>, TKxVectorList<int>>;
// Each TYPED_TEST below is compiled and run for both list kinds, with TypeParam as the list. The
// fixture's base then depends on that type, which is why Fill is called through this.
TYPED_TEST_SUITE(KxListTest, ListKinds);

TYPED_TEST(KxListTest, NewListIsEmptyBothWays) {
  TypeParam list;
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Front(), nullptr);
  EXPECT_EQ(list.Back(), nullptr);
  TIteratorHolder<int> forward, backward;
  // In an empty list both directions start out spent, so Next must answer null and not step.
  for (TIteratorData<int>* it : {list.GetIterator(forward), list.GetReverseIterator(backward)}) {
    EXPECT_FALSE(it->HasMore());
    EXPECT_EQ(it->Current(), nullptr);
    EXPECT_EQ(it->Next(), nullptr);
  }
}

TYPED_TEST(KxListTest, IteratesBothWaysAndAnswersItsEnds) {
  TypeParam list;
  this->Fill(list, {1, 2, 3});
  EXPECT_FALSE(list.IsEmpty());
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(Forward(list), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Backward(list), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(*list.Front(), 1);
  EXPECT_EQ(*list.Back(), 3);
  // The holder owns what GetIterator returns; Current does not move.
  TIteratorHolder<int> holder;
  TIteratorData<int>* it = list.GetIterator(holder);
  EXPECT_EQ(it, holder.get());
  EXPECT_EQ(*it->Current(), 1);
  EXPECT_EQ(*it->Current(), 1);
  // Elements are reached in place.
  *it->Current() = 10;
  // Current points at the stored element, not at a copy, so the write shows through Front.
  EXPECT_EQ(*list.Front(), 10);
}

TYPED_TEST(KxListTest, EraseWhileWalkingKeepsTheOthers) {
  for (bool forward : {true, false}) {
    SCOPED_TRACE(forward ? "forward" : "backward");
    TypeParam list;
    this->Fill(list, {1, 2, 3, 4});
    TIteratorHolder<int> holder;
    TIteratorData<int>* it = forward ? list.GetIterator(holder) : list.GetReverseIterator(holder);
    std::vector<int> seen;
    while (it->HasMore()) {
      const int value = *it->Current();
      seen.push_back(value);
      if (value % 2 == 0) {
        // Erase already moves on to the following element, so Next is called only in the other
        // branch; doing both would skip one. In the vector, going forward, erasing 2 at index 1
        // leaves the position at 1, where 3 now stands. Going backward, erasing 4 lowers the
        // position from 4 to 3, whose current element is index 2, again 3.
        ASSERT_TRUE(list.Erase(*it));
      } else {
        it->Next();
      }
    }
    EXPECT_EQ(Forward(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(seen, forward ? (std::vector<int>{1, 2, 3, 4}) : (std::vector<int>{4, 3, 2, 1}));
  }
}

TYPED_TEST(KxListTest, EraseLeavesTheIteratorOnTheFollowingElement) {
  TypeParam list;
  this->Fill(list, {1, 2, 3});
  TIteratorHolder<int> forward, backward;
  SeekTo(*list.GetIterator(forward), 2);
  ASSERT_TRUE(list.Erase(*forward));
  EXPECT_EQ(*forward->Current(), 3);

  // The list becomes 1, 3, 4. With a neighbour on each side of 3, a backward iterator that stepped
  // the wrong way after the erase would show 4 and not 1.
  this->Fill(list, {4});
  SeekTo(*list.GetReverseIterator(backward), 3);
  ASSERT_TRUE(list.Erase(*backward));
  EXPECT_EQ(Walk(*backward), (std::vector<int>{1}));
  EXPECT_EQ(Forward(list), (std::vector<int>{1, 4}));
}

// "Before" means list order whatever the iterator's direction, so a backward iterator meets the
// new element next, right after its current one.
TYPED_TEST(KxListTest, InsertBeforeKeepsTheIteratorOnItsElement) {
  TypeParam list;
  this->Fill(list, {1, 2, 3});
  TIteratorHolder<int> forward;
  SeekTo(*list.GetIterator(forward), 2);
  ASSERT_TRUE(list.InsertBefore(*forward, 9));
  EXPECT_EQ(Forward(list), (std::vector<int>{1, 9, 2, 3}));
  EXPECT_EQ(Walk(*forward), (std::vector<int>{2, 3}));
  // Past the last element it appends, and the iterator stays at the end.
  ASSERT_TRUE(list.InsertBefore(*forward, 7));
  EXPECT_FALSE(forward->HasMore());
  EXPECT_EQ(Forward(list), (std::vector<int>{1, 9, 2, 3, 7}));

  TIteratorHolder<int> backward;
  SeekTo(*list.GetReverseIterator(backward), 3);
  ASSERT_TRUE(list.InsertBefore(*backward, 8));
  EXPECT_EQ(Forward(list), (std::vector<int>{1, 9, 2, 8, 3, 7}));
  // In the vector, the backward position for 3 was 4 (index 3 plus one). Inserting 8 at index 3
  // raises it to 5, so the current index is 4, where 3 now stands.
  EXPECT_EQ(Walk(*backward), (std::vector<int>{3, 8, 2, 9, 1}));
}

TYPED_TEST(KxListTest, RefusesIteratorsOfOtherListsAndPastTheEnd) {
  TypeParam list, other;
  this->Fill(list, {1, 2});
  this->Fill(other, {5});
  TraceLines trace;
  TIteratorHolder<int> foreign, spent;
  other.GetIterator(foreign);
  EXPECT_FALSE(list.Erase(*foreign));
  EXPECT_FALSE(list.InsertBefore(*foreign, 3));
  list.GetIterator(spent);
  // Runs the iterator to its end, so the next Erase finds no current element.
  Walk(*spent);
  EXPECT_FALSE(list.Erase(*spent));
  // Ownership is tested before the position, and InsertBefore reports a foreign iterator just as
  // Erase does, hence the same line twice.
  EXPECT_EQ(trace.lines, (std::vector<std::string>{kListForeignIterator, kListForeignIterator,
                                                   kListEraseAtEnd}));
  EXPECT_EQ(Forward(list), (std::vector<int>{1, 2}));
  EXPECT_EQ(Forward(other), (std::vector<int>{5}));
}

TYPED_TEST(KxListTest, AddAllAppendsInOrderFromAnyKindOfList) {
  TypeParam list;
  this->Fill(list, {1, 2});
  TKxLinkList<int> linked;
  TKxVectorList<int> vector;
  linked.Add(4);
  linked.Add(5);
  vector.Add(6);
  EXPECT_TRUE(list.AddAll(linked));
  EXPECT_TRUE(list.AddAll(vector));
  EXPECT_EQ(Forward(list), (std::vector<int>{1, 2, 4, 5, 6}));
  // Onto itself: one copy of what it held, not an endless walk.
  TypeParam self;
  this->Fill(self, {1, 2});
  // AddAll reads Count before it starts, here 2, and stops after that many elements. Without that
  // limit the walk would keep meeting the elements it had just appended.
  EXPECT_TRUE(self.AddAll(self));
  EXPECT_EQ(Forward(self), (std::vector<int>{1, 2, 1, 2}));
}

TYPED_TEST(KxListTest, PopBackClearAndEmptyPops) {
  TypeParam list;
  this->Fill(list, {1, 2, 3});
  EXPECT_TRUE(list.PopBack());
  EXPECT_EQ(Forward(list), (std::vector<int>{1, 2}));
  EXPECT_TRUE(list.Clear());
  EXPECT_TRUE(list.IsEmpty());
  // Created only now, so it records nothing but the pop on the empty list.
  TraceLines trace;
  EXPECT_FALSE(list.PopBack());
  EXPECT_EQ(trace.lines, (std::vector<std::string>{kListPopBackEmpty}));
  // Still usable after clearing.
  this->Fill(list, {4});
  EXPECT_EQ(Forward(list), (std::vector<int>{4}));
}

TYPED_TEST(KxListTest, CloneAndReverseStartAtTheCurrentElement) {
  TypeParam list;
  this->Fill(list, {1, 2, 3});
  TIteratorHolder<int> forward, backward;
  SeekTo(*list.GetIterator(forward), 2);
  SeekTo(*list.GetReverseIterator(backward), 2);

  std::unique_ptr<TIteratorData<int>> clone = forward->Clone();
  EXPECT_EQ(Walk(*clone), (std::vector<int>{2, 3}));
  // Draining the clone must not move the iterator it came from.
  EXPECT_EQ(*forward->Current(), 2);
  EXPECT_EQ(Walk(*backward->Clone()), (std::vector<int>{2, 1}));

  // The element 2 comes first in both directions. For the vector, the forward position 1 becomes
  // the backward position 2, whose current index is again 1.
  EXPECT_EQ(Walk(*forward->Reverse()), (std::vector<int>{2, 1}));
  EXPECT_EQ(Walk(*backward->Reverse()), (std::vector<int>{2, 3}));
  // Both directions of a spent iterator stay spent.
  EXPECT_FALSE(clone->Reverse()->HasMore());
  Walk(*backward);
  // A spent backward iterator stands at the beginning, so reversing must move it to the end;
  // keeping the position would start a whole new forward walk.
  EXPECT_FALSE(backward->Reverse()->HasMore());
  // The new iterators belong to the same list.
  std::unique_ptr<TIteratorData<int>> reversed = forward->Reverse();
  // This removes the element that forward also stands on, through another iterator, so forward
  // must not be used afterwards: in the linked list its node is gone.
  EXPECT_TRUE(list.Erase(*reversed));
  EXPECT_EQ(Forward(list), (std::vector<int>{1, 3}));
}

TYPED_TEST(KxListTest, CopiesHoldTheirOwnElements) {
  TypeParam list;
  this->Fill(list, {1, 2});
  TypeParam copy(list);
  copy.Add(3);
  EXPECT_EQ(Forward(list), (std::vector<int>{1, 2}));
  EXPECT_EQ(Forward(copy), (std::vector<int>{1, 2, 3}));
  TIteratorHolder<int> it;
  list.GetIterator(it);
  TraceLines trace;
  // Ownership goes by the list's address, not its contents, so an iterator of the source is
  // foreign to the copy.
  EXPECT_FALSE(copy.Erase(*it));
}

TEST(KxLinkListTest, PushesAndPopsAtTheFront) {
  TKxLinkList<int> list;
  for (int v : {1, 2, 3}) list.PushBack(v);
  EXPECT_TRUE(list.PushFront(0));
  EXPECT_EQ(Forward(list), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(list.PopFront());
  EXPECT_TRUE(list.PopBack());
  EXPECT_EQ(Forward(list), (std::vector<int>{1, 2}));
  list.Clear();
  TraceLines trace;
  EXPECT_FALSE(list.PopFront());
  EXPECT_EQ(trace.lines, (std::vector<std::string>{kListPopFrontEmpty}));
}

// The vector list refuses both calls even though it has elements. The messages are spelled out
// here, so a change to their constants shows up as a failure.
TEST(KxVectorListTest, RefusesFrontOperationsWithTheirMessages) {
  TKxVectorList<int> list;
  for (int v : {1, 2, 3}) list.PushBack(v);
  TraceLines trace;
  EXPECT_FALSE(list.PushFront(0));
  EXPECT_FALSE(list.PopFront());
  EXPECT_EQ(trace.lines, (std::vector<std::string>{"PushFront not implemented for TKxVectorList.",
                                                   "PopFront not implemented for TKxVectorList."}));
  EXPECT_EQ(Forward(list), (std::vector<int>{1, 2, 3}));
}

TEST(KxVectorListTest, IteratorSurvivesTheArrayMoving) {
  TKxVectorList<int> list;
  list.Add(1);
  list.Add(2);
  TIteratorHolder<int> it;
  // Leaves the iterator at index 1, on the value 2. The 197 appends that follow may move the
  // array, which would leave a stored pointer dangling but does not affect an index.
  list.GetIterator(it)->Next();
  for (int v = 3; v < 200; ++v) list.Add(v);
  EXPECT_EQ(*it->Current(), 2);
  EXPECT_EQ(list.Count(), 199);
}

TEST(KxLinkListTest, ReleasesSharedElements) {
  auto a = std::make_shared<int>(1);
  auto b = std::make_shared<int>(2);
  {
    TKxLinkList<std::shared_ptr<int>> list;
    list.Add(a);
    list.Add(b);
    list.Add(a);
    // One count for the local variable and two for the copies in the list. Erasing the first
    // element drops it to 2, and Clear to 1.
    EXPECT_EQ(a.use_count(), 3);
    TIteratorHolder<std::shared_ptr<int>> it;
    list.GetIterator(it);
    list.Erase(*it);
    EXPECT_EQ(a.use_count(), 2);
    list.Clear();
    EXPECT_EQ(a.use_count(), 1);
    EXPECT_EQ(b.use_count(), 1);
    list.Add(b);
    EXPECT_EQ(b.use_count(), 2);
  }
  // The list was destroyed at the end of the block while still holding b, so its destructor must
  // have released that copy.
  EXPECT_EQ(b.use_count(), 1);
}

TEST(KxListTest, WorksThroughTheBaseInterface) {
  // The unique_ptr deletes each list through the base type, which relies on the virtual destructor
  // of TKxList.
  std::unique_ptr<TKxOrderedList<int>> lists[] = {std::make_unique<TKxLinkList<int>>(),
                                                  std::make_unique<TKxVectorList<int>>()};
  for (auto& list : lists) {
    list->PushBack(1);
    list->Add(2);
    EXPECT_EQ(Forward(*list), (std::vector<int>{1, 2}));
    EXPECT_EQ(Backward(*list), (std::vector<int>{2, 1}));
  }
}

}  // namespace
}  // namespace FW51
