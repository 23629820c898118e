#pragma once

#include <cstdint>
#include <vector>

#include "game/board/Heap.h"

// A monotone radix heap: a key inserted or decreased must not be smaller than the
// key last popped (as in a shortest-path search with weights >= 0). Items with
// equal keys leave in the order in which they got that key.
class RadixHeap : public Heap {
public:
    // Buckets above bucket 0: ceil(log2(500001)) + 2.
    static constexpr int kBucketCount = 21;

    explicit RadixHeap(int itemCount);

    int PopMin() override;
    // Inserting an item already held changes its key instead.
    void Insert(int item, int key) override;
    // Ignored for an item not held.
    void DecreaseKey(int item, int key) override;
    int Size() const override { return mSize; }

private:
    static constexpr int kNone = -1;

    // The smallest bucket whose upper bound holds the key (bucket 1 at least).
    int FindBucket(int64_t key) const;
    void Append(int node, int bucket);
    void Unlink(int node);
    bool IsEmpty(int bucket) const;
    int Head(int bucket) const { return mItemCount + bucket; }

    int mItemCount;
    int mSize = 0;
    // Bucket j holds the keys k with mBounds[j - 1] < k <= mBounds[j]; the top bucket is unbounded.
    int64_t mBounds[kBucketCount + 1];

    void ResetBounds();
    // Nodes 0 to n - 1 are the items, n + j is the list head of bucket j.
    std::vector<int> mNext;
    std::vector<int> mPrevious;
    std::vector<int64_t> mKeys;
    std::vector<int> mBucketOf; // kNone while the item is not held
};
