#pragma once

#include <memory>

// A priority queue of the integer items 0 to n - 1, each with a key >= 0.
class Heap {
public:
    virtual ~Heap() = default;
    // Removes and returns the item with the smallest key; -1 when empty.
    virtual int PopMin() = 0;
    virtual void Insert(int item, int key) = 0;
    // Gives a held item a new, smaller key.
    virtual void DecreaseKey(int item, int key) = 0;
    virtual int Size() const = 0;
};

// Makes heaps, so that a search does not depend on one heap type.
class HeapDesc {
public:
    virtual ~HeapDesc() = default;
    virtual std::unique_ptr<Heap> NewHeap(int itemCount) const = 0;
};

template <class HeapType>
class HeapD : public HeapDesc {
public:
    std::unique_ptr<Heap> NewHeap(int itemCount) const override { return std::make_unique<HeapType>(itemCount); }
};
