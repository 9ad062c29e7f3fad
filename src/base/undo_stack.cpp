#include "base/undo_stack.h"

TIntQueue::~TIntQueue() {
  while (first) first = std::move(first->nextPtr);
}

void TIntQueue::Insert(int32_t value) {
  auto element = std::make_unique<TIntQueueElem>();
  element->value = value;
  TIntQueueElem* raw = element.get();
  // An emptied queue restarts from first, whatever last still points at.
  if (!first)
    first = std::move(element);
  else
    last->nextPtr = std::move(element);
  last = raw;
}

int32_t TIntQueue::Remove() {
  if (!first) return 0;
  int32_t value = first->value;
  first = std::move(first->nextPtr);
  if (!first) last = nullptr;
  return value;
}
