#pragma once
// The engine's growable array behind the TKxList interface (key frames, display modes, the
// touches of an event). It cannot push or pop at the front. Iterators hold an index, so they
// survive the array moving; they see the elements shift when something is added or removed.
#include <cstddef>
#include <memory>
#include <vector>

#include "core/kx_list.h"

namespace FW51 {

inline constexpr const char kVectorListPushFront[] = "PushFront not implemented for TKxVectorList.";
inline constexpr const char kVectorListPopFront[] = "PopFront not implemented for TKxVectorList.";

template <class T>
class TKxVectorList : public TKxOrderedList<T> {
 public:
  // Position into the list's array.
  class TKxStlIter : public TIteratorData<T> {
   public:
    const TKxList<T>* GetList() const override { return mList; }
    // Index of the current element (the array's size when there is none).
    virtual size_t Position() const = 0;

   protected:
    TKxStlIter(TKxVectorList* list, size_t position) : mList(list), mPosition(position) {}
    std::vector<T>& Items() const { return mList->mItems; }

    TKxVectorList* mList;
    size_t mPosition;

    friend class TKxVectorList;
  };

  // Forward: the position is the index of the current element.
  class TKxVectorListIter : public TKxStlIter {
   public:
    TKxVectorListIter(TKxVectorList* list, size_t position) : TKxStlIter(list, position) {}
    std::unique_ptr<TIteratorData<T>> Clone() const override {
      return std::make_unique<TKxVectorListIter>(*this);
    }
    std::unique_ptr<TIteratorData<T>> Reverse() const override {
      return std::make_unique<TKxVectorListReverseIter>(this->mList,
                                                        HasMore() ? this->mPosition + 1 : 0);
    }
    bool HasMore() const override { return this->mPosition < this->Items().size(); }
    T* Next() override {
      if (!HasMore()) return nullptr;
      return &this->Items()[this->mPosition++];
    }
    T* Current() const override { return HasMore() ? &this->Items()[this->mPosition] : nullptr; }
    size_t Position() const override { return this->mPosition; }
  };

  // Backward: the position is the index just past the current element (the size at the start).
  class TKxVectorListReverseIter : public TKxStlIter {
   public:
    TKxVectorListReverseIter(TKxVectorList* list, size_t position) : TKxStlIter(list, position) {}
    std::unique_ptr<TIteratorData<T>> Clone() const override {
      return std::make_unique<TKxVectorListReverseIter>(*this);
    }
    std::unique_ptr<TIteratorData<T>> Reverse() const override {
      return std::make_unique<TKxVectorListIter>(this->mList,
                                                 HasMore() ? Position() : this->Items().size());
    }
    // Also false when removals left the position beyond the array.
    bool HasMore() const override {
      return this->mPosition > 0 && this->mPosition <= this->Items().size();
    }
    T* Next() override {
      if (!HasMore()) return nullptr;
      return &this->Items()[--this->mPosition];
    }
    T* Current() const override { return HasMore() ? &this->Items()[Position()] : nullptr; }
    size_t Position() const override {
      return HasMore() ? this->mPosition - 1 : this->Items().size();
    }
  };

  TKxVectorList() = default;
  // Copies the elements; iterators of the source do not walk the copy.
  TKxVectorList(const TKxVectorList& other) : TKxOrderedList<T>(), mItems(other.mItems) {}
  TKxVectorList& operator=(const TKxVectorList& other) {
    mItems = other.mItems;
    return *this;
  }

  TIteratorData<T>* GetIterator(TIteratorHolder<T>& holder) override {
    holder = std::make_unique<TKxVectorListIter>(this, 0);
    return holder.get();
  }
  bool IsEmpty() const override { return mItems.empty(); }
  bool Add(const T& value) override {
    mItems.push_back(value);
    return true;
  }
  bool Erase(TIteratorData<T>& iterator) override {
    if (!this->IsOwnIterator(iterator)) return false;
    if (!iterator.HasMore()) {
      ListTrace(kListEraseAtEnd);
      return false;
    }
    auto& own = static_cast<TKxStlIter&>(iterator);
    size_t victim = own.Position();
    // The elements after the victim move down one: a forward iterator (on the victim) then stands
    // on the next element, a backward one (just past it) steps down onto the previous element.
    if (own.mPosition > victim) --own.mPosition;
    mItems.erase(mItems.begin() + static_cast<std::ptrdiff_t>(victim));
    return true;
  }
  // Keeps the array's capacity.
  bool Clear() override {
    mItems.clear();
    return true;
  }
  int Count() const override { return static_cast<int>(mItems.size()); }

  bool PushFront(const T&) override {
    ListTrace(kVectorListPushFront);
    return false;
  }
  bool PushBack(const T& value) override { return Add(value); }
  bool PopFront() override {
    ListTrace(kVectorListPopFront);
    return false;
  }
  bool PopBack() override {
    if (mItems.empty()) {
      ListTrace(kListPopBackEmpty);
      return false;
    }
    mItems.pop_back();
    return true;
  }
  T* Front() override { return mItems.empty() ? nullptr : &mItems.front(); }
  T* Back() override { return mItems.empty() ? nullptr : &mItems.back(); }
  TIteratorData<T>* GetReverseIterator(TIteratorHolder<T>& holder) override {
    holder = std::make_unique<TKxVectorListReverseIter>(this, mItems.size());
    return holder.get();
  }
  bool InsertBefore(TIteratorData<T>& iterator, const T& value) override {
    if (!this->IsOwnIterator(iterator)) return false;
    auto& own = static_cast<TKxStlIter&>(iterator);
    size_t at = own.Position();
    mItems.insert(mItems.begin() + static_cast<std::ptrdiff_t>(at), value);
    // Everything from the insertion point moved up one; the iterator follows its element.
    if (own.mPosition >= at) ++own.mPosition;
    return true;
  }

 private:
  std::vector<T> mItems;
};

}  // namespace FW51
