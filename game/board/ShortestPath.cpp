/*
 * Runs Dijkstra's search from one source over the set graph, with a heap from the given factory
 * and two flag arrays sized to the node count given at construction. Run clears the flags each
 * time, so one object can serve many runs. The caller owns the distance and predecessor arrays and
 * their starting contents. A popped node is done and is never relaxed again; the queued flag
 * chooses between Insert and DecreaseKey when a node improves.
 */
#include "game/board/ShortestPath.h"

#include <algorithm>
#include <cstdint>

ShortestPath::ShortestPath(int nodeCount, const HeapDesc& heapFactory)
    : mNodeCount(std::max(nodeCount, 0)), mHeap(heapFactory.NewHeap(mNodeCount)), mDone(size_t(mNodeCount)),
      mQueued(size_t(mNodeCount))
{
}

bool ShortestPath::Run(std::span<int> distances, std::span<int> predecessors, int source)
{
    if (mGraph == nullptr)
        return false;
    size_t count = size_t(mGraph->GetNodeCount());
    if (count > size_t(mNodeCount) || distances.size() < count || predecessors.size() < count || source < 0
        || size_t(source) >= count)
        return false;

    // Both flag arrays cover the full construction size, not just the current graph, so no mark
    // from an earlier run survives.
    std::fill(mDone.begin(), mDone.end(), false);
    std::fill(mQueued.begin(), mQueued.end(), false);

    distances[size_t(source)] = 0;
    mHeap->Insert(source, 0);
    mQueued[size_t(source)] = true;
    while (mHeap->Size() > 0) {
        int u = mHeap->PopMin();
        // Done nodes are skipped as edge targets below, so their distance and predecessor stay as
        // they were when popped.
        mDone[size_t(u)] = true;
        mQueued[size_t(u)] = false;
        for (int e = mGraph->GetFirstOutEdge(u); e != PathGraph::kNone; e = mGraph->GetEdge(e).nextOut) {
            const PathGraph::Edge& edge = mGraph->GetEdge(e);
            size_t v = size_t(edge.to);
            if (mDone[v])
                continue;
            // The sum is formed in 64 bits so a large distance plus a large weight does not wrap
            // before the comparison.
            int64_t candidate = int64_t(distances[size_t(u)]) + edge.weight;
            // An equal distance keeps the first predecessor found.
            if (candidate >= distances[v])
                continue;
            distances[v] = int(candidate);
            predecessors[v] = u;
            // A node already in the heap only has its key lowered; one not yet queued is inserted
            // and marked.
            if (mQueued[v]) {
                mHeap->DecreaseKey(edge.to, int(candidate));
            } else {
                mHeap->Insert(edge.to, int(candidate));
                mQueued[v] = true;
            }
        }
    }
    return true;
}
