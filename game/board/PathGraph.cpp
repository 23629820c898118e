/*
 * Keeps all edges in one vector and threads each node's outgoing and incoming lists through the
 * edges' link fields, always appending at the tail, so each list keeps the order its edges were
 * added.
 */
#include "game/board/PathGraph.h"

PathGraph::PathGraph(int nodeCount) : mNodes(size_t(nodeCount > 0 ? nodeCount : 0)) {}

void PathGraph::AddEdge(int from, int to, int weight)
{
    int count = GetNodeCount();
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    // Links hold indices into mEdges, so an edge's index is its position in insertion order.
    int index = int(mEdges.size());
    mEdges.push_back(Edge{from, to, weight, kNone, kNone});

    Node& source = mNodes[size_t(from)];
    AppendToList(source.firstOut, source.lastOut, source.outCount, &Edge::nextOut, index);
    Node& target = mNodes[size_t(to)];
    AppendToList(target.firstIn, target.lastIn, target.inCount, &Edge::nextIn, index);
}

// The member pointer picks which link field to follow, so one routine builds both the outgoing and
// the incoming list.
void PathGraph::AppendToList(int& first, int& last, int& count, int Edge::*next, int edge)
{
    if (last == kNone)
        first = edge;
    else
        mEdges[size_t(last)].*next = edge;
    last = edge;
    ++count;
}

void PathGraph::Reset()
{
    mEdges.clear();
    for (Node& node : mNodes)
        node = Node();
}

void PathGraph::Clear()
{
    Reset();
    mEdges.shrink_to_fit();
}
