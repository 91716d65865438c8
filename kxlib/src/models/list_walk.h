#pragma once
// Walking the engine's lists front to back with a function, for the model objects' lists.
#include <type_traits>

#include "core/kx_list.h"

namespace FW51 {

// Calls fn with each element in order; fn answering false (when it answers a bool) stops.
template <class T, class F>
void ForEachItem(TKxList<T>& list, F&& fn) {
  TIteratorHolder<T> holder;
  TIteratorData<T>* it = list.GetIterator(holder);
  while (T* item = it->Next()) {
    if constexpr (std::is_same_v<decltype(fn(*item)), bool>) {
      if (!fn(*item)) return;
    } else {
      fn(*item);
    }
  }
}

}  // namespace FW51
