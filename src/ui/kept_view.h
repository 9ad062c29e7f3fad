// Where a screen stood on its document (selection, scroll, zoom), kept from
// one visit to the next: a save or a visit elsewhere finds the same place,
// and a document loaded or made anew starts from the first entries.
#pragma once

#include <memory>

// TView has a std::weak_ptr `document` beside its fields; the view is made
// afresh unless it was made for this document. A weak pointer, so a view
// never keeps a dropped document alive nor mistakes a new one at the same
// address for it.
template <class TView, class TDocument>
TView& KeepViewFor(TView& view, const std::shared_ptr<TDocument>& document) {
  if (view.document.lock() != document) {
    view = TView{};
    view.document = document;
  }
  return view;
}
