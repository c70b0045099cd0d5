// RTree: a 2-D R-tree (Guttman, quadratic split) over inclusive rectangles:
// at most MAXNODES branches per node, at least MINNODES except the root, and
// every internal branch covers its subtree. Nodes come from pooled blocks
// and a free list that the tree owns; the data it stores is not owned. A
// search callback must not change the tree. One tree is used by one thread
// at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/system/assert.h"
#include "engine/core/memory_manager.h"

template <typename DATATYPE, typename ELEMTYPE, typename ELEMTYPEREAL, int TMAXNODES, int TMINNODES>
class RTree {
    static_assert(TMAXNODES > TMINNODES && TMINNODES > 0);

public:
    static constexpr int MAXNODES = TMAXNODES;
    static constexpr int MINNODES = TMINNODES;

    // Inclusive on all four sides.
    struct Rect {
        ELEMTYPE minX;
        ELEMTYPE minY;
        ELEMTYPE maxX;
        ELEMTYPE maxY;
        bool operator==(const Rect&) const = default;
    };
    struct Node;
    struct Branch {
        Rect rect;
        Node* child; // internal nodes
        DATATYPE data; // leaves
    };
    struct Node {
        int count; // branches in use
        int level; // 0 for a leaf; the root has the highest
        Branch branch[MAXNODES];
        Node* nextFree; // free-list link while released
        bool IsLeaf() const { return level == 0; }
    };
    // Answers false to stop the search.
    using Callback = bool (*)(DATATYPE data, void* context);

    explicit RTree(int blockSize);
    ~RTree();
    RTree(const RTree&) = delete;
    RTree& operator=(const RTree&) = delete;

    void Insert(const Rect& rect, DATATYPE data);
    // Removes data's leaf entry, descending only through branches that
    // overlap rect. True when no entry was found (the tree is unchanged).
    bool Remove(const Rect& rect, DATATYPE data);
    // Every leaf entry overlapping rect (touching counts); the number of
    // entries reported, the one that stopped the search included.
    int Search(const Rect& rect, Callback callback, void* context) const;
    // Every leaf entry the segment may cross (a conservative filter; the
    // exact test is the caller's). Counted as Search counts.
    int SearchLine(float x1, float y1, float x2, float y2, Callback callback, void* context) const;
    // The union of node's branch rectangles; a node without branches gives
    // an inverted rectangle that overlaps nothing.
    static Rect NodeCover(const Node* node);

    const Node* Root() const { return m_root; }
    int RootLevel() const { return m_root->level; }
    // Pool accounting: nodes handed out and not released, blocks held.
    int NodesInUse() const { return m_nodesInUse; }
    int BlockCount() const { return int(m_blocks.size()); }

    static Rect Combine(const Rect& a, const Rect& b)
    {
        return Rect{std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX),
                    std::max(a.maxY, b.maxY)};
    }
    static bool Overlap(const Rect& a, const Rect& b)
    {
        return a.maxX >= b.minX && b.maxX >= a.minX && a.maxY >= b.minY && b.maxY >= a.minY;
    }
    // Without the +1 of pixel counts; widened first so no extent overflows.
    static ELEMTYPEREAL Area(const Rect& r)
    {
        return ELEMTYPEREAL(int64_t(r.maxX) - int64_t(r.minX)) * ELEMTYPEREAL(int64_t(r.maxY) - int64_t(r.minY));
    }
    // The filter of SearchLine: whether the segment meets the rectangle
    // taken as pixel cells, [minX, maxX + 1] x [minY, maxY + 1], widened by a
    // small margin so rounding never drops a segment that touches it.
    static bool LineMayCross(const Rect& r, double x1, double y1, double x2, double y2);

private:
    struct Partition {
        Branch buffer[MAXNODES + 1];
        int group[MAXNODES + 1]; // -1 unassigned, else 0 or 1
        int count[2];
        Rect cover[2];
        ELEMTYPEREAL area[2];
        ELEMTYPEREAL coverArea;
    };

    Node* AllocNode();
    void FreeNode(Node* node);
    bool InsertRec(const Branch& branch, Node* node, Node** newNode, int level);
    void InsertAtLevel(const Branch& branch, int level);
    // Adds branch to node; a full node is split into node and *newNode (true).
    bool AddBranch(const Branch& branch, Node* node, Node** newNode);
    void SplitNode(Node* node, const Branch& branch, Node** newNode);
    static int PickBranch(const Rect& rect, const Node* node);
    static void PickSeeds(Partition* p);
    static void Classify(Partition* p, int index, int group);
    static void ChoosePartition(Partition* p);
    static void Disconnect(Node* node, int index);
    bool RemoveRec(const Rect& rect, DATATYPE data, Node* node);
    static bool SearchRec(const Node* node, const Rect& rect, Callback callback, void* context, int* found);
    static bool SearchLineRec(const Node* node, double x1, double y1, double x2, double y2, Callback callback,
                              void* context, int* found);

    Node* m_root = nullptr;
    int m_blockSize;
    std::vector<Node*> m_blocks; // each holds m_blockSize nodes
    int m_nextInBlock = 0;       // next unused node of the newest block
    Node* m_freeList = nullptr;
    int m_nodesInUse = 0;
    std::vector<Node*> m_reinsert; // scratch of Remove; capacity kept
};

// ---- RTree members ------------------------------------------------------------

template <typename D, typename E, typename R, int MX, int MN>
RTree<D, E, R, MX, MN>::RTree(int blockSize) : m_blockSize(blockSize > 0 ? blockSize : 1)
{
    m_root = AllocNode();
    m_root->level = 0;
}

template <typename D, typename E, typename R, int MX, int MN>
RTree<D, E, R, MX, MN>::~RTree()
{
    for (Node* block : m_blocks) MemoryManager::Free(block);
}

template <typename D, typename E, typename R, int MX, int MN>
typename RTree<D, E, R, MX, MN>::Node* RTree<D, E, R, MX, MN>::AllocNode()
{
    Node* node;
    if (m_freeList) {
        node = m_freeList;
        m_freeList = node->nextFree;
    } else {
        if (m_blocks.empty() || m_nextInBlock == m_blockSize) {
            void* memory = MemoryManager::Alloc(sizeof(Node) * size_t(m_blockSize), __FILE__, __LINE__, false);
            m_blocks.push_back(static_cast<Node*>(memory));
            m_nextInBlock = 0;
        }
        node = new (&m_blocks.back()[m_nextInBlock++]) Node;
    }
    node->count = 0;
    node->level = -1;
    node->nextFree = nullptr;
    ++m_nodesInUse;
    return node;
}

template <typename D, typename E, typename R, int MX, int MN>
void RTree<D, E, R, MX, MN>::FreeNode(Node* node)
{
    node->nextFree = m_freeList;
    m_freeList = node;
    --m_nodesInUse;
}

template <typename D, typename E, typename R, int MX, int MN>
typename RTree<D, E, R, MX, MN>::Rect RTree<D, E, R, MX, MN>::NodeCover(const Node* node)
{
    if (node->count == 0) return Rect{1, 1, 0, 0};
    Rect cover = node->branch[0].rect;
    for (int i = 1; i < node->count; ++i) cover = Combine(cover, node->branch[i].rect);
    return cover;
}

template <typename D, typename E, typename R, int MX, int MN>
void RTree<D, E, R, MX, MN>::Insert(const Rect& rect, D data)
{
    Branch branch{rect, nullptr, data};
    InsertAtLevel(branch, 0);
}

template <typename D, typename E, typename R, int MX, int MN>
void RTree<D, E, R, MX, MN>::InsertAtLevel(const Branch& branch, int level)
{
    Node* newNode = nullptr;
    if (!InsertRec(branch, m_root, &newNode, level)) return;
    // The root split: a new root one level higher over both halves.
    Node* root = AllocNode();
    root->level = m_root->level + 1;
    root->branch[0] = Branch{NodeCover(m_root), m_root, D{}};
    root->branch[1] = Branch{NodeCover(newNode), newNode, D{}};
    root->count = 2;
    m_root = root;
}

template <typename D, typename E, typename R, int MX, int MN>
bool RTree<D, E, R, MX, MN>::InsertRec(const Branch& branch, Node* node, Node** newNode, int level)
{
    ENGINE_ASSERT(node->level >= level);
    if (node->level == level) return AddBranch(branch, node, newNode);
    const int index = PickBranch(branch.rect, node);
    Node* otherNode = nullptr;
    if (!InsertRec(branch, node->branch[index].child, &otherNode, level)) {
        node->branch[index].rect = Combine(branch.rect, node->branch[index].rect);
        return false;
    }
    node->branch[index].rect = NodeCover(node->branch[index].child);
    return AddBranch(Branch{NodeCover(otherNode), otherNode, D{}}, node, newNode);
}

template <typename D, typename E, typename R, int MX, int MN>
bool RTree<D, E, R, MX, MN>::AddBranch(const Branch& branch, Node* node, Node** newNode)
{
    if (node->count < MAXNODES) {
        node->branch[node->count++] = branch;
        return false;
    }
    SplitNode(node, branch, newNode);
    return true;
}

template <typename D, typename E, typename R, int MX, int MN>
int RTree<D, E, R, MX, MN>::PickBranch(const Rect& rect, const Node* node)
{
    int best = 0;
    R bestIncrease = 0;
    R bestArea = 0;
    for (int i = 0; i < node->count; ++i) {
        const Rect& current = node->branch[i].rect;
        const R area = Area(current);
        const R increase = Area(Combine(rect, current)) - area;
        if (i == 0 || increase < bestIncrease || (increase == bestIncrease && area < bestArea)) {
            best = i;
            bestIncrease = increase;
            bestArea = area;
        }
    }
    return best;
}

template <typename D, typename E, typename R, int MX, int MN>
void RTree<D, E, R, MX, MN>::SplitNode(Node* node, const Branch& branch, Node** newNode)
{
    Partition p;
    for (int i = 0; i < MAXNODES; ++i) p.buffer[i] = node->branch[i];
    p.buffer[MAXNODES] = branch;
    Rect cover = p.buffer[0].rect;
    for (int i = 1; i <= MAXNODES; ++i) cover = Combine(cover, p.buffer[i].rect);
    p.coverArea = Area(cover);

    ChoosePartition(&p);

    const int level = node->level;
    node->count = 0;
    *newNode = AllocNode();
    (*newNode)->level = level;
    for (int i = 0; i <= MAXNODES; ++i) {
        Node* target = p.group[i] == 0 ? node : *newNode;
        target->branch[target->count++] = p.buffer[i];
    }
}

template <typename D, typename E, typename R, int MX, int MN>
void RTree<D, E, R, MX, MN>::Classify(Partition* p, int index, int group)
{
    p->group[index] = group;
    p->cover[group] = p->count[group] == 0 ? p->buffer[index].rect : Combine(p->buffer[index].rect, p->cover[group]);
    p->area[group] = Area(p->cover[group]);
    ++p->count[group];
}

template <typename D, typename E, typename R, int MX, int MN>
void RTree<D, E, R, MX, MN>::PickSeeds(Partition* p)
{
    constexpr int total = MAXNODES + 1;
    R areas[total];
    for (int i = 0; i < total; ++i) areas[i] = Area(p->buffer[i].rect);
    // Starts below any waste, so the first pair in index order wins ties.
    R worst = -p->coverArea - 1;
    int seed0 = 0;
    int seed1 = 1;
    for (int i = 0; i < total - 1; ++i) {
        for (int j = i + 1; j < total; ++j) {
            const R waste = Area(Combine(p->buffer[i].rect, p->buffer[j].rect)) - areas[i] - areas[j];
            if (waste > worst) {
                worst = waste;
                seed0 = i;
                seed1 = j;
            }
        }
    }
    Classify(p, seed0, 0);
    Classify(p, seed1, 1);
}

template <typename D, typename E, typename R, int MX, int MN>
void RTree<D, E, R, MX, MN>::ChoosePartition(Partition* p)
{
    constexpr int total = MAXNODES + 1;
    constexpr int limit = total - MINNODES;
    p->count[0] = p->count[1] = 0;
    p->area[0] = p->area[1] = 0;
    for (int i = 0; i < total; ++i) p->group[i] = -1;
    PickSeeds(p);

    while (p->count[0] + p->count[1] < total && p->count[0] < limit && p->count[1] < limit) {
        R biggestDiff = -1;
        int chosen = -1;
        int betterGroup = 0;
        for (int i = 0; i < total; ++i) {
            if (p->group[i] != -1) continue;
            const Rect& rect = p->buffer[i].rect;
            const R growth0 = Area(Combine(rect, p->cover[0])) - p->area[0];
            const R growth1 = Area(Combine(rect, p->cover[1])) - p->area[1];
            R diff = growth1 - growth0;
            int group = 0;
            if (diff < 0) {
                group = 1;
                diff = -diff;
            }
            if (chosen < 0 || diff > biggestDiff ||
                (diff == biggestDiff && p->count[group] < p->count[betterGroup])) {
                biggestDiff = diff;
                chosen = i;
                betterGroup = group;
            }
        }
        Classify(p, chosen, betterGroup);
    }

    // One group reached its limit: the rest keep the other at its minimum.
    if (p->count[0] + p->count[1] < total) {
        const int group = p->count[0] >= limit ? 1 : 0;
        for (int i = 0; i < total; ++i) {
            if (p->group[i] == -1) Classify(p, i, group);
        }
    }
}

template <typename D, typename E, typename R, int MX, int MN>
void RTree<D, E, R, MX, MN>::Disconnect(Node* node, int index)
{
    node->branch[index] = node->branch[node->count - 1];
    --node->count;
}

template <typename D, typename E, typename R, int MX, int MN>
bool RTree<D, E, R, MX, MN>::Remove(const Rect& rect, D data)
{
    m_reinsert.clear();
    if (RemoveRec(rect, data, m_root)) return true;
    // Last dissolved first, as a pushed-front list would give them back.
    while (!m_reinsert.empty()) {
        Node* node = m_reinsert.back();
        m_reinsert.pop_back();
        for (int i = 0; i < node->count; ++i) InsertAtLevel(node->branch[i], node->level);
        FreeNode(node);
    }
    if (m_root->count == 1 && !m_root->IsLeaf()) {
        Node* child = m_root->branch[0].child;
        FreeNode(m_root);
        m_root = child;
    }
    return false;
}

template <typename D, typename E, typename R, int MX, int MN>
bool RTree<D, E, R, MX, MN>::RemoveRec(const Rect& rect, D data, Node* node)
{
    if (node->IsLeaf()) {
        for (int i = 0; i < node->count; ++i) {
            if (node->branch[i].data == data) {
                Disconnect(node, i);
                return false;
            }
        }
        return true;
    }
    for (int i = 0; i < node->count; ++i) {
        if (!Overlap(rect, node->branch[i].rect)) continue;
        Node* child = node->branch[i].child;
        if (RemoveRec(rect, data, child)) continue;
        if (child->count >= MINNODES) {
            node->branch[i].rect = NodeCover(child);
        } else {
            m_reinsert.push_back(child);
            Disconnect(node, i);
        }
        return false;
    }
    return true;
}

template <typename D, typename E, typename R, int MX, int MN>
int RTree<D, E, R, MX, MN>::Search(const Rect& rect, Callback callback, void* context) const
{
    int found = 0;
    SearchRec(m_root, rect, callback, context, &found);
    return found;
}

template <typename D, typename E, typename R, int MX, int MN>
bool RTree<D, E, R, MX, MN>::SearchRec(const Node* node, const Rect& rect, Callback callback, void* context,
                                       int* found)
{
    for (int i = 0; i < node->count; ++i) {
        const Branch& b = node->branch[i];
        if (!Overlap(rect, b.rect)) continue;
        if (!node->IsLeaf()) {
            if (!SearchRec(b.child, rect, callback, context, found)) return false;
        } else {
            ++*found;
            if (!callback(b.data, context)) return false;
        }
    }
    return true;
}

template <typename D, typename E, typename R, int MX, int MN>
bool RTree<D, E, R, MX, MN>::LineMayCross(const Rect& r, double x1, double y1, double x2, double y2)
{
    // Clipping the segment's parameter range against each side in turn
    // (Liang-Barsky); an empty range means the segment misses.
    constexpr double kMargin = 1.0 / 1024.0;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - (double(r.minX) - kMargin), double(r.maxX) + 1.0 + kMargin - x1,
                         y1 - (double(r.minY) - kMargin), double(r.maxY) + 1.0 + kMargin - y1};
    double t0 = 0.0;
    double t1 = 1.0;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) return false;
    }
    return true;
}

template <typename D, typename E, typename R, int MX, int MN>
int RTree<D, E, R, MX, MN>::SearchLine(float x1, float y1, float x2, float y2, Callback callback,
                                       void* context) const
{
    int found = 0;
    SearchLineRec(m_root, x1, y1, x2, y2, callback, context, &found);
    return found;
}

template <typename D, typename E, typename R, int MX, int MN>
bool RTree<D, E, R, MX, MN>::SearchLineRec(const Node* node, double x1, double y1, double x2, double y2,
                                           Callback callback, void* context, int* found)
{
    for (int i = 0; i < node->count; ++i) {
        const Branch& b = node->branch[i];
        if (!LineMayCross(b.rect, x1, y1, x2, y2)) continue;
        if (!node->IsLeaf()) {
            if (!SearchLineRec(b.child, x1, y1, x2, y2, callback, context, found)) return false;
        } else {
            ++*found;
            if (!callback(b.data, context)) return false;
        }
    }
    return true;
}
