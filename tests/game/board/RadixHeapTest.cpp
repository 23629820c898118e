/*
 * Checks that RadixHeap pops items by ascending key and, among equal keys, in the order the items
 * received those keys, whether by Insert or by DecreaseKey. It also checks that PopMin returns -1
 * once the heap is empty and that ids outside the capacity, or decreases of items not held, are
 * ignored. A second Insert of a held id replaces its key. A randomised test compares every pop
 * with a brute-force stable minimum under monotone use, where no new key falls below the last
 * popped key.
 */
#include "game/board/RadixHeap.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Drains the heap through PopMin until Size reaches zero and returns the ids in the order they
// left.
std::vector<int> PopAll(Heap& heap)
{
    std::vector<int> items;
    while (heap.Size() > 0)
        items.push_back(heap.PopMin());
    return items;
}

TEST(RadixHeap, EqualKeysLeaveInInsertionOrder)
{
    RadixHeap heap(10);
    heap.Insert(0, 5);
    heap.Insert(1, 3);
    heap.Insert(2, 3);
    heap.Insert(3, 9);
    EXPECT_EQ(heap.Size(), 4);
    // Items 1 and 2 share key 3, so they leave in insert order, before 0 (key 5) and 3 (key 9).
    EXPECT_EQ(PopAll(heap), (std::vector<int>{1, 2, 0, 3}));
    // An empty heap answers PopMin with -1 rather than an id.
    EXPECT_EQ(heap.PopMin(), -1);
}

TEST(RadixHeap, DecreaseKeyBeforeAnyPop)
{
    RadixHeap heap(10);
    heap.Insert(4, 7);
    heap.Insert(5, 2);
    heap.Insert(6, 12);
    heap.DecreaseKey(6, 0);
    EXPECT_EQ(heap.PopMin(), 6);
    EXPECT_EQ(PopAll(heap), (std::vector<int>{5, 4}));
}

TEST(RadixHeap, DecreasedItemQueuesBehindEarlierEqualKeys)
{
    RadixHeap heap(10);
    heap.Insert(0, 0);
    EXPECT_EQ(heap.PopMin(), 0);
    heap.Insert(1, 2);
    heap.Insert(2, 9);
    heap.Insert(3, 2);
    // Item 2 gets key 2 after items 1 and 3 already hold it, so it is the last of the three to
    // leave.
    heap.DecreaseKey(2, 2);
    EXPECT_EQ(PopAll(heap), (std::vector<int>{1, 3, 2}));
}

TEST(RadixHeap, IgnoresItemsItDoesNotHold)
{
    RadixHeap heap(3);
    // With capacity 3, ids -1 and 3 are out of range, and DecreaseKey on the absent item 1 adds
    // nothing.
    heap.Insert(-1, 4);
    heap.Insert(3, 4);
    heap.DecreaseKey(1, 0);
    EXPECT_EQ(heap.Size(), 0);
    heap.Insert(1, 4);
    heap.Insert(1, 6); // a second insert changes the key
    heap.Insert(2, 5);
    EXPECT_EQ(PopAll(heap), (std::vector<int>{2, 1}));
}

TEST(RadixHeap, KeysFarApartStillOrder)
{
    RadixHeap heap(4);
    // Keys millions apart check ordering across widely separated keys.
    heap.Insert(0, 3000000);
    heap.Insert(1, 0);
    heap.Insert(2, 2000000);
    heap.Insert(3, 2999999);
    EXPECT_EQ(PopAll(heap), (std::vector<int>{1, 2, 3, 0}));
}

// Matches a stable sort by key for any monotone sequence of inserts, decreases and pops.
TEST(RadixHeap, AgreesWithStableOrderOnRandomMonotoneUse)
{
    std::mt19937 generator(7);
    for (int round = 0; round < 300; ++round) {
        const int items = 40;
        RadixHeap heap(items);
        // For each held item: its key and the time it got that key.
        std::vector<long long> key(items, -1), stamp(items, 0);
        long long clock = 0;
        int lastPopped = 0;
        for (int step = 0; step < 200; ++step) {
            int item = int(generator() % items);
            int action = int(generator() % 3);
            if (action == 0 && key[size_t(item)] < 0) {
                // New keys never go below the last popped key, which keeps the sequence monotone.
                int k = lastPopped + int(generator() % 70);
                heap.Insert(item, k);
                key[size_t(item)] = k;
                stamp[size_t(item)] = clock++;
            } else if (action == 1 && key[size_t(item)] > lastPopped) {
                // The new key lies in [lastPopped, old key - 1]; for example, with key 10 and
                // lastPopped 4, the remainder mod 6 gives 4 to 9.
                int k = lastPopped + int(generator() % (key[size_t(item)] - lastPopped));
                heap.DecreaseKey(item, k);
                key[size_t(item)] = k;
                stamp[size_t(item)] = clock++;
            } else if (action == 2 && heap.Size() > 0) {
                int expected = -1;
                // Brute force: the lowest key wins, and among equal keys the smallest stamp wins.
                for (int i = 0; i < items; ++i)
                    if (key[size_t(i)] >= 0
                        && (expected < 0 || key[size_t(i)] < key[size_t(expected)]
                            || (key[size_t(i)] == key[size_t(expected)] && stamp[size_t(i)] < stamp[size_t(expected)])))
                        expected = i;
                ASSERT_EQ(heap.PopMin(), expected) << "round " << round << " step " << step;
                lastPopped = int(key[size_t(expected)]);
                // Key -1 marks the item as no longer held, so it may be inserted again.
                key[size_t(expected)] = -1;
            }
        }
    }
}

} // namespace
