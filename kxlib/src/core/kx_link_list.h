#pragma once
// The engine's doubly linked list behind the TKxList interface (window child lists, model
// collections). Iterators stay valid while their nodes are not removed other than through
// Erase with that iterator.
#include <iterator>
#include <list>
#include <memory>

#include "core/kx_list.h"

namespace FW51 {

template <class T>
class TKxLinkList : public TKxOrderedList<T> {
  using Nodes = std::list<T>;
  using Node = typename Nodes::iterator;

 public:
  // Position and end marker over the nodes; the end marker is the list's sentinel.
  class TKxStlIter : public TIteratorData<T> {
   public:
    const TKxList<T>* GetList() const override { return mList; }
    // The node of the current element.
    virtual Node Position() const = 0;

   protected:
    TKxStlIter(TKxLinkList* list, Node position) : mList(list), mPosition(position) {}
    Node End() const { return mList->mNodes.end(); }
    Node Begin() const { return mList->mNodes.begin(); }

    TKxLinkList* mList;
    Node mPosition;

    friend class TKxLinkList;
  };

  // Forward: the position is the current element's node.
  class TKxLinkListIter : public TKxStlIter {
   public:
    TKxLinkListIter(TKxLinkList* list, Node position) : TKxStlIter(list, position) {}
    std::unique_ptr<TIteratorData<T>> Clone() const override {
      return std::make_unique<TKxLinkListIter>(*this);
    }
    std::unique_ptr<TIteratorData<T>> Reverse() const override {
      Node after = HasMore() ? std::next(this->mPosition) : this->Begin();
      return std::make_unique<TKxLinkListReverseIter>(this->mList, after);
    }
    bool HasMore() const override { return this->mPosition != this->End(); }
    T* Next() override {
      if (!HasMore()) return nullptr;
      T* current = &*this->mPosition;
      ++this->mPosition;
      return current;
    }
    T* Current() const override { return HasMore() ? &*this->mPosition : nullptr; }
    Node Position() const override { return this->mPosition; }
  };

  // Backward: the position is the node after the current element (the sentinel at the start).
  class TKxLinkListReverseIter : public TKxStlIter {
   public:
    TKxLinkListReverseIter(TKxLinkList* list, Node position) : TKxStlIter(list, position) {}
    std::unique_ptr<TIteratorData<T>> Clone() const override {
      return std::make_unique<TKxLinkListReverseIter>(*this);
    }
    std::unique_ptr<TIteratorData<T>> Reverse() const override {
      Node at = HasMore() ? Position() : this->End();
      return std::make_unique<TKxLinkListIter>(this->mList, at);
    }
    bool HasMore() const override { return this->mPosition != this->Begin(); }
    T* Next() override {
      if (!HasMore()) return nullptr;
      --this->mPosition;
      return &*this->mPosition;
    }
    T* Current() const override { return HasMore() ? &*Position() : nullptr; }
    Node Position() const override { return std::prev(this->mPosition); }
  };

  TKxLinkList() = default;
  // Copies the elements; iterators of the source do not walk the copy.
  TKxLinkList(const TKxLinkList& other) : TKxOrderedList<T>(), mNodes(other.mNodes) {}
  TKxLinkList& operator=(const TKxLinkList& other) {
    mNodes = other.mNodes;
    return *this;
  }

  TIteratorData<T>* GetIterator(TIteratorHolder<T>& holder) override {
    holder = std::make_unique<TKxLinkListIter>(this, mNodes.begin());
    return holder.get();
  }
  bool IsEmpty() const override { return mNodes.empty(); }
  bool Add(const T& value) override {
    mNodes.push_back(value);
    return true;
  }
  bool Erase(TIteratorData<T>& iterator) override {
    if (!this->IsOwnIterator(iterator)) return false;
    if (!iterator.HasMore()) {
      ListTrace(kListEraseAtEnd);
      return false;
    }
    auto& own = static_cast<TKxStlIter&>(iterator);
    Node victim = own.Position();
    // A forward iterator steps onto the next node; a backward one already sits after the victim.
    if (own.mPosition == victim) ++own.mPosition;
    mNodes.erase(victim);
    return true;
  }
  bool Clear() override {
    mNodes.clear();
    return true;
  }
  int Count() const override { return static_cast<int>(mNodes.size()); }

  bool PushFront(const T& value) override {
    mNodes.push_front(value);
    return true;
  }
  bool PushBack(const T& value) override { return Add(value); }
  bool PopFront() override {
    if (mNodes.empty()) {
      ListTrace(kListPopFrontEmpty);
      return false;
    }
    mNodes.pop_front();
    return true;
  }
  bool PopBack() override {
    if (mNodes.empty()) {
      ListTrace(kListPopBackEmpty);
      return false;
    }
    mNodes.pop_back();
    return true;
  }
  T* Front() override { return mNodes.empty() ? nullptr : &mNodes.front(); }
  T* Back() override { return mNodes.empty() ? nullptr : &mNodes.back(); }
  TIteratorData<T>* GetReverseIterator(TIteratorHolder<T>& holder) override {
    holder = std::make_unique<TKxLinkListReverseIter>(this, mNodes.end());
    return holder.get();
  }
  bool InsertBefore(TIteratorData<T>& iterator, const T& value) override {
    if (!this->IsOwnIterator(iterator)) return false;
    Node at = iterator.HasMore() ? static_cast<TKxStlIter&>(iterator).Position() : mNodes.end();
    mNodes.insert(at, value);
    return true;
  }

 private:
  Nodes mNodes;
};

}  // namespace FW51
