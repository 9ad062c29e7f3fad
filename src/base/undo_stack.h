// A bounded stack of snapshots (pushing onto a full stack forgets the
// oldest one, so editors may push before every change) and a FIFO queue of
// integers (the flood fill's work list).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

template <class T>
class TUndoStack {
 public:
  struct TUndoStackElement {
    std::shared_ptr<T> data;
    std::unique_ptr<TUndoStackElement> nextPtr;  // the next older element
  };

  TUndoStack() = default;
  ~TUndoStack() { Clear(); }
  TUndoStack(const TUndoStack&) = delete;
  TUndoStack& operator=(const TUndoStack&) = delete;

  void Push(std::shared_ptr<T> data) {
    auto element = std::make_unique<TUndoStackElement>();
    element->data = std::move(data);
    element->nextPtr = std::move(root);
    root = std::move(element);
    if (Size < MaxSize || MaxSize == 0) {
      ++Size;
      return;
    }
    // Full: cut the list before its last element, dropping the oldest.
    // Size and MaxSize are open fields: a list shorter than they claim has
    // nothing older to drop.
    if (!root->nextPtr) return;
    TUndoStackElement* e = root.get();
    while (e->nextPtr->nextPtr) e = e->nextPtr.get();
    e->nextPtr.reset();
  }

  // The newest snapshot, or null when the stack is empty.
  std::shared_ptr<T> Pop() {
    if (Size == 0 || !root) return nullptr;
    std::shared_ptr<T> data = std::move(root->data);
    root = std::move(root->nextPtr);
    --Size;
    return data;
  }

  // Exchanges the snapshots (not the size limits) with another stack.
  void Swap(TUndoStack& other) {
    std::swap(root, other.root);
    std::swap(Size, other.Size);
  }

  void Clear() {
    // Iteratively, so a long unbounded stack cannot exhaust the call stack.
    while (root) root = std::move(root->nextPtr);
    Size = 0;
  }

  int32_t Size = 0;
  int32_t MaxSize = 10;  // 0: unbounded
  std::unique_ptr<TUndoStackElement> root;
};

class TIntQueue {
 public:
  TIntQueue() = default;
  ~TIntQueue();
  TIntQueue(const TIntQueue&) = delete;
  TIntQueue& operator=(const TIntQueue&) = delete;

  void Insert(int32_t value);
  int32_t Remove();  // 0 when empty (callers test IsEmpty first)
  bool IsEmpty() const { return first == nullptr; }

 private:
  struct TIntQueueElem {
    int32_t value;
    std::unique_ptr<TIntQueueElem> nextPtr;
  };
  std::unique_ptr<TIntQueueElem> first;
  TIntQueueElem* last = nullptr;
};
