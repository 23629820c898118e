#include "game/board/PathGraph.h"

PathGraph::PathGraph(int nodeCount) : mNodes(size_t(nodeCount > 0 ? nodeCount : 0)) {}

void PathGraph::AddEdge(int from, int to, int weight)
{
    int count = GetNodeCount();
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    int index = int(mEdges.size());
    mEdges.push_back(Edge{from, to, weight, kNone, kNone});

    Node& source = mNodes[size_t(from)];
    if (source.lastOut == kNone)
        source.firstOut = index;
    else
        mEdges[size_t(source.lastOut)].nextOut = index;
    source.lastOut = index;
    ++source.outCount;

    Node& target = mNodes[size_t(to)];
    if (target.lastIn == kNone)
        target.firstIn = index;
    else
        mEdges[size_t(target.lastIn)].nextIn = index;
    target.lastIn = index;
    ++target.inCount;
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
