#pragma once
// A bounding-volume tree over axis-aligned boxes, for ray queries: built top-down, refitted in
// place when boxes move, queried nearest node first so the search range shrinks early.

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace arbook {

class BoundsTree {
public:
    struct Box {
        Vec3 lo{0}, hi{0};
    };

    // Replaces the tree with `boxes`; item i answers to id i.
    void Build(const std::vector<Box>& boxes);
    // Item `id` moved to `box`; the nodes above it grow or shrink to fit.
    void Refit(uint32_t id, const Box& box);
    bool empty() const { return nodes_.empty(); }
    size_t size() const { return items_.size(); }

    // A ray precomputed for slab tests: no direction component is zero, so no slab gives NaN.
    // Every box is taken `pad` larger on each side.
    struct RayInfo {
        Vec3 origin, inverse;
        float pad;
        RayInfo(const Vec3& o, const Vec3& d, float pad);
    };
    // Entry distance of `ray` into `box` if it enters within [0, limit], else a negative value.
    static float Enter(const RayInfo& ray, const Box& box, float limit);

    // Calls `visit(id, limit)` for every item whose box the ray enters within `limit`, nearest
    // nodes first; `visit` may lower `limit` (a hit found) to skip what lies beyond. Items whose
    // box is entered exactly at `limit` are still visited, so ties can be settled by the caller.
    template <class F>
    void Raycast(const RayInfo& ray, float& limit, F&& visit) const;

private:
    struct Node {
        Box box;
        int first = 0;  // leaf: first item; inner: the left child (the right one follows it)
        int count = 0;  // items in a leaf, 0 for an inner node
        int parent = -1;
    };
    struct Item {
        Box box;
        uint32_t id = 0;
    };
    void BuildNode(int slot, int first, int count, int parent);
    static Box Union(const Box& a, const Box& b);

    std::vector<Node> nodes_;
    std::vector<Item> items_;
    std::vector<int> itemOf_;  // id -> position in items_
    std::vector<int> leafOf_;  // position in items_ -> its leaf node
};

template <class F>
void BoundsTree::Raycast(const RayInfo& ray, float& limit, F&& visit) const {
    if (nodes_.empty()) return;
    struct Entry {
        int node;
        float t;
    };
    // A median split keeps the depth near log2 of the item count; 64 levels is far beyond it.
    Entry stack[64];
    int top = 0;
    const float t0 = Enter(ray, nodes_[0].box, limit);
    if (t0 < 0) return;
    stack[top++] = {0, t0};
    while (top > 0) {
        const Entry e = stack[--top];
        if (e.t > limit) continue;  // a nearer hit was found since it was pushed
        const Node& n = nodes_[size_t(e.node)];
        if (n.count > 0) {
            for (int i = n.first; i < n.first + n.count; ++i) {
                const Item& item = items_[size_t(i)];
                if (Enter(ray, item.box, limit) >= 0) visit(item.id, limit);
            }
            continue;
        }
        const float ta = Enter(ray, nodes_[size_t(n.first)].box, limit);
        const float tb = Enter(ray, nodes_[size_t(n.first + 1)].box, limit);
        // The farther child goes under the nearer one, so the nearer is searched first.
        if (ta >= 0 && tb >= 0) {
            const bool aFirst = ta <= tb;
            stack[top++] = aFirst ? Entry{n.first + 1, tb} : Entry{n.first, ta};
            stack[top++] = aFirst ? Entry{n.first, ta} : Entry{n.first + 1, tb};
        } else if (ta >= 0) {
            stack[top++] = {n.first, ta};
        } else if (tb >= 0) {
            stack[top++] = {n.first + 1, tb};
        }
    }
}

}  // namespace arbook
