#pragma once

#include <memory>
#include <span>
#include <vector>

#include "game/board/Heap.h"
#include "game/board/PathGraph.h"

// Dijkstra's search over a PathGraph of at most n nodes. Among equally short
// routes the first one found is kept: an equal distance never replaces a
// predecessor, edges are tried in the order they were added, and the heap hands
// out equal keys first in, first out.
class ShortestPath {
public:
    ShortestPath(int nodeCount, const HeapDesc& heapFactory);

    // Not owned; must outlive the runs.
    void SetGraph(const PathGraph* graph) { mGraph = graph; }

    // Before the call the caller fills every distance with a value above any
    // reachable distance (and may fill the predecessors). Afterwards reached nodes
    // have their final distance and the node they were last improved from.
    // False (nothing changed) without a graph, with a graph larger than the search,
    // arrays smaller than the graph or a source outside it.
    bool Run(std::span<int> distances, std::span<int> predecessors, int source);

private:
    int mNodeCount;
    std::unique_ptr<Heap> mHeap;
    std::vector<bool> mDone;
    std::vector<bool> mQueued;
    const PathGraph* mGraph = nullptr;
};
