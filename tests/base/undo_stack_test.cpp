/*
 * Tests a bounded stack of shared snapshots and a queue of integers. A full stack drops its oldest
 * snapshot on a push, and popping an empty one gives a null pointer.
 */
#include "base/undo_stack.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<int> Snap(int v) { return std::make_shared<int>(v); }

TEST(UndoStack, KeepsTheTenNewestNewestFirst) {
  TUndoStack<int> stack;
  // The eleventh push drops snapshot 1, so 11 down to 2 remain.
  for (int i = 1; i <= 11; ++i) stack.Push(Snap(i));
  EXPECT_EQ(stack.Size, 10);
  for (int i = 11; i >= 2; --i) {
    auto s = stack.Pop();
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, i);
  }
  EXPECT_EQ(stack.Pop(), nullptr);
  EXPECT_EQ(stack.Size, 0);
}

TEST(UndoStack, PopOnEmptyAndClear) {
  TUndoStack<int> stack;
  EXPECT_EQ(stack.Pop(), nullptr);
  EXPECT_EQ(stack.Size, 0);
  stack.Push(Snap(1));
  stack.Push(Snap(2));
  stack.Clear();
  EXPECT_EQ(stack.Size, 0);
  EXPECT_EQ(stack.Pop(), nullptr);
  stack.Push(Snap(3));
  EXPECT_EQ(*stack.Pop(), 3);
}

TEST(UndoStack, CapacityOneHoldsOnlyTheLast) {
  TUndoStack<int> stack;
  stack.MaxSize = 1;
  for (int i = 1; i <= 3; ++i) stack.Push(Snap(i));
  EXPECT_EQ(stack.Size, 1);
  EXPECT_EQ(*stack.Pop(), 3);
  EXPECT_EQ(stack.Pop(), nullptr);
}

TEST(UndoStack, UnboundedStackAndDroppedSnapshotsAreReleased) {
  TUndoStack<int> stack;
  // Zero means no limit.
  stack.MaxSize = 0;
  for (int i = 0; i < 100000; ++i) stack.Push(Snap(i));  // long chains are released without recursion
  EXPECT_EQ(stack.Size, 100000);

  TUndoStack<int> bounded;
  // A weak pointer watches the snapshot without keeping it alive. The inner block ends the test's
  // own reference, so after the tenth further push only a leftover reference in the stack could
  // prevent it from expiring.
  std::weak_ptr<int> oldest;
  {
    auto first = Snap(0);
    oldest = first;
    bounded.Push(first);
  }
  for (int i = 1; i <= 10; ++i) bounded.Push(Snap(i));
  EXPECT_TRUE(oldest.expired());
}

TEST(IntQueue, FirstInFirstOut) {
  TIntQueue q;
  EXPECT_TRUE(q.IsEmpty());
  // Removing from an empty queue gives 0, the same as a stored 0 would, so IsEmpty is what tells
  // them apart.
  EXPECT_EQ(q.Remove(), 0);
  q.Insert(1);
  q.Insert(2);
  EXPECT_EQ(q.Remove(), 1);
  q.Insert(3);
  EXPECT_EQ(q.Remove(), 2);
  EXPECT_EQ(q.Remove(), 3);
  EXPECT_TRUE(q.IsEmpty());
  // An emptied queue starts over.
  q.Insert(4);
  EXPECT_FALSE(q.IsEmpty());
  EXPECT_EQ(q.Remove(), 4);
  EXPECT_EQ(q.Remove(), 0);
}

}  // namespace
