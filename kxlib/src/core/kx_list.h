#pragma once
// The engine's polymorphic list interface: callers hold a TKxList<T> and walk it with a heap
// iterator without caring whether the elements live in a linked list or a vector.
#include <memory>

#include "core/format.h"
#include "core/str.h"
#include "core/system.h"

namespace FW51 {

template <class T>
class TKxList;

// An iterator over one list. It refers into the list without owning anything; the list it
// walks must outlive it.
template <class T>
class TIteratorData {
 public:
  virtual ~TIteratorData() = default;

  // A new iterator of the same kind at the same position.
  virtual std::unique_ptr<TIteratorData> Clone() const = 0;
  // A new iterator of the other direction whose current element is this one's current element
  // (exhausted when this one has no current element).
  virtual std::unique_ptr<TIteratorData> Reverse() const = 0;
  virtual bool HasMore() const = 0;
  // The current element, then one step on; null (and no step) when there is none.
  virtual T* Next() = 0;
  // The current element; null when there is none.
  virtual T* Current() const = 0;
  // The list this iterator walks: a list takes only its own iterators.
  virtual const TKxList<T>* GetList() const = 0;

 protected:
  TIteratorData() = default;
  TIteratorData(const TIteratorData&) = default;
  TIteratorData& operator=(const TIteratorData&) = default;
};

// The caller's holder of an iterator: GetIterator stores the new iterator here and the holder
// deletes it.
template <class T>
using TIteratorHolder = std::unique_ptr<TIteratorData<T>>;

// Trace lines of the list family; each goes through FormatNoArgs before the log sink.
inline constexpr const char kListForeignIterator[] =
    "TKxList: an iterator of another list was ignored.";
inline constexpr const char kListEraseAtEnd[] =
    "TKxList: Erase with an iterator past the last element was ignored.";
inline constexpr const char kListPopFrontEmpty[] = "TKxList: PopFront on an empty list.";
inline constexpr const char kListPopBackEmpty[] = "TKxList: PopBack on an empty list.";

inline void ListTrace(const char* message) { TSystem::DebugOut(FormatNoArgs(message)); }

template <class T>
class TKxList {
 public:
  virtual ~TKxList() = default;

  // A new forward iterator at the first element, stored into holder and returned.
  virtual TIteratorData<T>* GetIterator(TIteratorHolder<T>& holder) = 0;
  virtual bool IsEmpty() const = 0;
  // Appends a copy at the back.
  virtual bool Add(const T& value) = 0;
  // Removes the iterator's current element and leaves the iterator on the element that follows
  // it in the iterator's direction. False (with a trace line) for an iterator of another list
  // or one without a current element.
  virtual bool Erase(TIteratorData<T>& iterator) = 0;
  virtual bool Clear() = 0;
  // Adds every element of other in order; false at the first Add that fails. Adding a list to
  // itself appends one copy of what it held.
  virtual bool AddAll(TKxList& other) {
    int remaining = other.Count();
    TIteratorHolder<T> it;
    other.GetIterator(it);
    for (; remaining > 0 && it->HasMore(); --remaining) {
      if (!Add(*it->Next())) return false;
    }
    return true;
  }
  virtual int Count() const = 0;

 protected:
  TKxList() = default;
  TKxList(const TKxList&) = default;
  TKxList& operator=(const TKxList&) = default;

  // Whether a list operation may use the iterator as one of its own.
  bool IsOwnIterator(const TIteratorData<T>& iterator) const {
    if (iterator.GetList() == this) return true;
    ListTrace(kListForeignIterator);
    return false;
  }
};

template <class T>
class TKxOrderedList : public TKxList<T> {
 public:
  virtual bool PushFront(const T& value) = 0;
  virtual bool PushBack(const T& value) = 0;
  // Both remove one element; false with a trace line on an empty list.
  virtual bool PopFront() = 0;
  virtual bool PopBack() = 0;
  // The first and last elements; null on an empty list.
  virtual T* Front() = 0;
  virtual T* Back() = 0;
  // A new backward iterator whose current element is the last one, stored into holder.
  virtual TIteratorData<T>* GetReverseIterator(TIteratorHolder<T>& holder) = 0;
  // Inserts a copy before the iterator's current element (at the back when the iterator has
  // none); the iterator keeps its current element.
  virtual bool InsertBefore(TIteratorData<T>& iterator, const T& value) = 0;

 protected:
  TKxOrderedList() = default;
  TKxOrderedList(const TKxOrderedList&) = default;
  TKxOrderedList& operator=(const TKxOrderedList&) = default;
};

}  // namespace FW51
