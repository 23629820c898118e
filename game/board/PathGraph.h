#pragma once

#include <cstddef>
#include <vector>

// A directed graph of nodes 0 to n - 1 with integer edge weights. Every node keeps
// its outgoing and incoming edges in the order they were added; a search visits
// them in that order, which decides among equally short routes.
class PathGraph {
public:
    static constexpr int kNone = -1;

    struct Edge {
        int from = 0;
        int to = 0;
        int weight = 0;
        // The next edge in from's outgoing list and in to's incoming list.
        int nextOut = kNone;
        int nextIn = kNone;
    };

    explicit PathGraph(int nodeCount);

    // Appends an edge to from's outgoing and to's incoming list. An edge naming a
    // node outside the graph is ignored.
    void AddEdge(int from, int to, int weight);
    // Removes every edge.
    void Reset();
    // Removes every edge and gives their memory back.
    void Clear();

    int GetNodeCount() const { return int(mNodes.size()); }
    int GetEdgeCount() const { return int(mEdges.size()); }
    int GetOutCount(int node) const { return mNodes[size_t(node)].outCount; }
    int GetInCount(int node) const { return mNodes[size_t(node)].inCount; }
    // The first edge of a list, or kNone; follow Edge::nextOut / Edge::nextIn.
    int GetFirstOutEdge(int node) const { return mNodes[size_t(node)].firstOut; }
    int GetFirstInEdge(int node) const { return mNodes[size_t(node)].firstIn; }
    const Edge& GetEdge(int edge) const { return mEdges[size_t(edge)]; }

private:
    struct Node {
        int firstOut = kNone;
        int lastOut = kNone;
        int firstIn = kNone;
        int lastIn = kNone;
        int outCount = 0;
        int inCount = 0;
    };

    // Appends an edge to one node list, linked through the edge's `next` field.
    void AppendToList(int& first, int& last, int& count, int Edge::*next, int edge);

    std::vector<Node> mNodes;
    std::vector<Edge> mEdges;
};
