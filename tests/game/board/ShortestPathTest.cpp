/*
 * Tests PathGraph's per-node out and in edge lists, which are walked through nextOut and nextIn
 * until kNone, along with Reset and Clear. It also tests ShortestPath driven by HeapD<RadixHeap>.
 * The helpers build a unit-weight grid, run a search with distances preset to kFar and each
 * predecessor set to the node itself, and then follow predecessors back to the source. The cases
 * check distances, which predecessor wins a tie, that unreachable nodes keep their preset values,
 * that refused inputs leave the arrays unchanged, and that one search object can be reused across
 * runs and graphs.
 */
#include "game/board/ShortestPath.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/board/RadixHeap.h"

namespace {

// Preset distance for nodes not yet reached; unreachable nodes still hold it after a run.
constexpr int kFar = 100000000;

// A side x side grid, node = column + row * side, with edges to the left, up,
// down and right neighbours added in that order for every node.
PathGraph MakeGrid(int side)
{
    PathGraph graph(side * side);
    for (int node = 0; node < side * side; ++node) {
        int column = node % side;
        int row = node / side;
        if (column > 0)
            graph.AddEdge(node, node - 1, 1);
        if (row > 0)
            graph.AddEdge(node, node - side, 1);
        if (row < side - 1)
            graph.AddEdge(node, node + side, 1);
        if (column < side - 1)
            graph.AddEdge(node, node + 1, 1);
    }
    return graph;
}

struct SearchResult {
    std::vector<int> distances;
    std::vector<int> predecessors;
};

SearchResult Search(const PathGraph& graph, int source)
{
    // Every node starts at kFar and is its own predecessor, so a self-predecessor marks either the
    // source or a node the run never touched.
    SearchResult result{std::vector<int>(size_t(graph.GetNodeCount()), kFar), {}};
    for (int i = 0; i < graph.GetNodeCount(); ++i)
        result.predecessors.push_back(i);
    ShortestPath search(graph.GetNodeCount(), HeapD<RadixHeap>());
    search.SetGraph(&graph);
    // EXPECT_TRUE records a refused run but still returns the preset arrays.
    EXPECT_TRUE(search.Run(result.distances, result.predecessors, source));
    return result;
}

std::vector<int> RouteTo(const SearchResult& result, int target)
{
    std::vector<int> route{target};
    // The walk stops at a node that is its own predecessor; the size bound ends it if the
    // predecessors form a cycle.
    for (int node = target; result.predecessors[size_t(node)] != node && route.size() <= result.predecessors.size();) {
        node = result.predecessors[size_t(node)];
        route.insert(route.begin(), node);
    }
    return route;
}

TEST(PathGraph, KeepsEdgesInInsertionOrder)
{
    PathGraph graph(3);
    graph.AddEdge(0, 2, 5);
    graph.AddEdge(0, 1, 1);
    graph.AddEdge(1, 2, 2);
    // Node 7 lies outside the 3-node graph, so the counts below stay at 2.
    graph.AddEdge(0, 7, 1); // no node 7: ignored
    EXPECT_EQ(graph.GetOutCount(0), 2);
    EXPECT_EQ(graph.GetInCount(2), 2);
    std::vector<int> targets;
    // The out-list of node 0 follows insertion order, giving 2 (added first) then 1.
    for (int e = graph.GetFirstOutEdge(0); e != PathGraph::kNone; e = graph.GetEdge(e).nextOut)
        targets.push_back(graph.GetEdge(e).to);
    EXPECT_EQ(targets, (std::vector<int>{2, 1}));
    std::vector<int> sources;
    for (int e = graph.GetFirstInEdge(2); e != PathGraph::kNone; e = graph.GetEdge(e).nextIn)
        sources.push_back(graph.GetEdge(e).from);
    EXPECT_EQ(sources, (std::vector<int>{0, 1}));

    // Reset removes all edges but keeps the nodes, since AddEdge(1, 0, 3) still takes effect
    // afterwards.
    graph.Reset();
    EXPECT_EQ(graph.GetEdgeCount(), 0);
    EXPECT_EQ(graph.GetOutCount(0), 0);
    EXPECT_EQ(graph.GetFirstOutEdge(0), PathGraph::kNone);
    graph.AddEdge(1, 0, 3);
    EXPECT_EQ(graph.GetEdge(graph.GetFirstOutEdge(1)).weight, 3);
    graph.Clear();
    EXPECT_EQ(graph.GetInCount(0), 0);
}

TEST(ShortestPath, GridRouteKeepsFirstPredecessor)
{
    PathGraph grid = MakeGrid(3);
    SearchResult result = Search(grid, 0);
    // Each distance is the row plus the column of the node, counted from the corner node 0.
    EXPECT_EQ(result.distances, (std::vector<int>{0, 1, 2, 1, 2, 3, 2, 3, 4}));
    // The down neighbour is queued before the right one and wins every tie.
    EXPECT_EQ(result.predecessors, (std::vector<int>{0, 0, 1, 0, 3, 4, 3, 6, 7}));
    EXPECT_EQ(RouteTo(result, 8), (std::vector<int>{0, 3, 6, 7, 8}));

    SearchResult back = Search(grid, 8);
    // From the opposite corner, the expected route runs left along the last row and then up the
    // first column.
    EXPECT_EQ(RouteTo(back, 0), (std::vector<int>{8, 7, 6, 3, 0}));
}

TEST(ShortestPath, WeightsAndUnreachableNodes)
{
    PathGraph graph(5);
    graph.AddEdge(0, 1, 4);
    graph.AddEdge(0, 2, 1);
    graph.AddEdge(2, 1, 2);
    graph.AddEdge(1, 3, 1);
    graph.AddEdge(4, 0, 1);
    SearchResult result = Search(graph, 0);
    // Node 1 costs 3 through 2 rather than 4 directly, and node 3 costs 3 + 1 = 4. Node 4 only has
    // an edge into 0, so it stays at kFar.
    EXPECT_EQ(result.distances, (std::vector<int>{0, 3, 1, 4, kFar}));
    EXPECT_EQ(RouteTo(result, 3), (std::vector<int>{0, 2, 1, 3}));
    EXPECT_EQ(result.predecessors[4], 4);
}

TEST(ShortestPath, SourceWithoutEdgesLeavesOthersUntouched)
{
    PathGraph graph(4);
    graph.AddEdge(1, 2, 1);
    SearchResult result = Search(graph, 0);
    EXPECT_EQ(result.distances, (std::vector<int>{0, kFar, kFar, kFar}));
    // Only the source's distance changes; every predecessor keeps its preset self value.
    EXPECT_EQ(result.predecessors, (std::vector<int>{0, 1, 2, 3}));
}

TEST(ShortestPath, RefusesMismatchedInput)
{
    PathGraph graph(4);
    std::vector<int> distances(4, kFar), predecessors(4, 0), shortArray(3, kFar);
    ShortestPath search(4, HeapD<RadixHeap>());
    // No graph has been set yet.
    EXPECT_FALSE(search.Run(distances, predecessors, 0)); // no graph
    search.SetGraph(&graph);
    // A distance array of 3 is shorter than the 4-node search.
    EXPECT_FALSE(search.Run(shortArray, predecessors, 0));
    // Sources 4 and -1 both lie outside the node range.
    EXPECT_FALSE(search.Run(distances, predecessors, 4));
    EXPECT_FALSE(search.Run(distances, predecessors, -1));
    PathGraph larger(5);
    search.SetGraph(&larger);
    // A 5-node graph exceeds the search's size of 4 and the 4-entry arrays.
    EXPECT_FALSE(search.Run(distances, predecessors, 0));
    // None of the refused runs wrote to the distances.
    EXPECT_EQ(distances, std::vector<int>(4, kFar));
}

TEST(ShortestPath, RunsAgainOnTheSameSearch)
{
    PathGraph grid = MakeGrid(10);
    ShortestPath search(100, HeapD<RadixHeap>());
    search.SetGraph(&grid);
    for (int source : {0, 55, 99}) {
        std::vector<int> distances(100, kFar), predecessors(100, 0);
        ASSERT_TRUE(search.Run(distances, predecessors, source));
        for (int node = 0; node < 100; ++node)
            EXPECT_EQ(distances[size_t(node)],
                      std::abs(node % 10 - source % 10) + std::abs(node / 10 - source / 10));
    }
}

TEST(ShortestPath, WeightedRunAfterAnotherRunOnTheSameSearch)
{
    // A first run leaves the heap's bucket bounds at its last key; the second run must
    // still take the cheaper two-step route 0 -> 2 -> 1.
    PathGraph chain(40);
    for (int node = 0; node + 1 < 40; ++node)
        chain.AddEdge(node, node + 1, 7);
    PathGraph small(40);
    small.AddEdge(0, 1, 5);
    small.AddEdge(0, 2, 1);
    small.AddEdge(2, 1, 1);

    ShortestPath search(40, HeapD<RadixHeap>());
    std::vector<int> distances(40, kFar), predecessors(40, 0);
    search.SetGraph(&chain);
    ASSERT_TRUE(search.Run(distances, predecessors, 0));
    // The chain has 39 edges of weight 7, giving 273.
    EXPECT_EQ(distances[39], 39 * 7);

    // Only the distances are reset; the predecessors keep the chain run's values, so predecessor 1
    // must be overwritten from 0 to 2.
    std::fill(distances.begin(), distances.end(), kFar);
    search.SetGraph(&small);
    ASSERT_TRUE(search.Run(distances, predecessors, 0));
    EXPECT_EQ(distances[2], 1);
    EXPECT_EQ(distances[1], 2);
    EXPECT_EQ(predecessors[1], 2);
}

} // namespace
