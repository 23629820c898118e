#include "game/board/RadixHeap.h"

#include <algorithm>
#include <limits>

RadixHeap::RadixHeap(int itemCount) : mItemCount(std::max(itemCount, 0))
{
    size_t nodes = size_t(mItemCount) + kBucketCount + 1;
    mNext.resize(nodes);
    mPrevious.resize(nodes);
    mKeys.assign(size_t(mItemCount), 0);
    mBucketOf.assign(size_t(mItemCount), kNone);
    for (int bucket = 0; bucket <= kBucketCount; ++bucket)
        mNext[size_t(Head(bucket))] = mPrevious[size_t(Head(bucket))] = Head(bucket);
    ResetBounds();
}

void RadixHeap::ResetBounds()
{
    mBounds[0] = -1;
    for (int j = 1; j < kBucketCount; ++j)
        mBounds[j] = (int64_t(1) << (j - 1)) - 1;
    // Bounded at n * 500000 + 1 for the keys a search can produce; left open so that
    // larger keys still order correctly (the bucket choice is the same below it).
    mBounds[kBucketCount] = std::numeric_limits<int64_t>::max();
}

int RadixHeap::FindBucket(int64_t key) const
{
    int below = kBucketCount;
    while (below >= 0 && mBounds[below] >= key)
        --below;
    // A key below the last one popped breaks the heap's rule; it goes to the front bucket.
    return std::clamp(below + 1, 1, kBucketCount);
}

void RadixHeap::Append(int node, int bucket)
{
    int head = Head(bucket);
    int last = mPrevious[size_t(head)];
    mNext[size_t(last)] = node;
    mPrevious[size_t(node)] = last;
    mNext[size_t(node)] = head;
    mPrevious[size_t(head)] = node;
    mBucketOf[size_t(node)] = bucket;
}

void RadixHeap::Unlink(int node)
{
    int before = mPrevious[size_t(node)];
    int after = mNext[size_t(node)];
    mNext[size_t(before)] = after;
    mPrevious[size_t(after)] = before;
    mBucketOf[size_t(node)] = kNone;
}

bool RadixHeap::IsEmpty(int bucket) const { return mNext[size_t(Head(bucket))] == Head(bucket); }

void RadixHeap::Insert(int item, int key)
{
    if (item < 0 || item >= mItemCount)
        return;
    if (mBucketOf[size_t(item)] != kNone) {
        Unlink(item);
        --mSize;
    }
    // An emptied heap starts over: bounds left by an earlier run would put every key at or
    // below its last one into the front bucket, which gives items back in arrival order.
    if (mSize == 0)
        ResetBounds();
    mKeys[size_t(item)] = key;
    Append(item, FindBucket(key));
    ++mSize;
}

void RadixHeap::DecreaseKey(int item, int key)
{
    if (item < 0 || item >= mItemCount || mBucketOf[size_t(item)] == kNone)
        return;
    Unlink(item);
    mKeys[size_t(item)] = key;
    Append(item, FindBucket(key));
}

int RadixHeap::PopMin()
{
    if (mSize == 0)
        return kNone;
    --mSize;

    if (!IsEmpty(1)) {
        // Bucket 1 holds a single key value: first in, first out.
        int result = mNext[size_t(Head(1))];
        Unlink(result);
        return result;
    }

    int bucket = 2;
    while (IsEmpty(bucket))
        ++bucket;
    int head = Head(bucket);
    // The first node with the smallest key wins a tie.
    int result = mNext[size_t(head)];
    for (int node = mNext[size_t(result)]; node != head; node = mNext[size_t(node)])
        if (mKeys[size_t(node)] < mKeys[size_t(result)])
            result = node;
    Unlink(result);

    int64_t smallest = mKeys[size_t(result)];
    mBounds[0] = smallest - 1;
    mBounds[1] = smallest;
    for (int j = 2; j < bucket; ++j)
        mBounds[j] = std::min(smallest + (int64_t(1) << (j - 1)) - 1, mBounds[bucket]);

    // Spread the rest of the bucket over the new bounds, keeping their order.
    int node = mNext[size_t(head)];
    mNext[size_t(head)] = mPrevious[size_t(head)] = head;
    while (node != head) {
        int next = mNext[size_t(node)];
        Append(node, FindBucket(mKeys[size_t(node)]));
        node = next;
    }
    return result;
}
