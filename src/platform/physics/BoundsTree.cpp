#include "platform/physics/BoundsTree.h"

#include <algorithm>
#include <cmath>

namespace arbook {

namespace {

// Items a leaf holds: testing two boxes in a row is cheaper than one more level of nodes.
constexpr int kLeafItems = 2;

// Direction components smaller than this are taken as this, with their sign: the slab of that
// axis then spans (nearly) everything or nothing, as it should, without 0 * infinity.
constexpr float kTinyDirection = 1e-20f;

}  // namespace

BoundsTree::RayInfo::RayInfo(const Vec3& o, const Vec3& d, float p) : origin(o), pad(p) {
    for (int i = 0; i < 3; ++i) {
        const float c = std::abs(d[i]) < kTinyDirection ? std::copysign(kTinyDirection, d[i]) : d[i];
        inverse[i] = 1.0f / c;
    }
}

float BoundsTree::Enter(const RayInfo& ray, const Box& box, float limit) {
    const Vec3 t1 = (box.lo - ray.pad - ray.origin) * ray.inverse;
    const Vec3 t2 = (box.hi + ray.pad - ray.origin) * ray.inverse;
    const Vec3 near = glm::min(t1, t2), far = glm::max(t1, t2);
    const float tNear = std::max(std::max(near.x, near.y), near.z);
    const float tFar = std::min(std::min(far.x, far.y), far.z);
    if (tFar < tNear || tFar < 0 || tNear > limit) return -1;
    return std::max(tNear, 0.0f);
}

BoundsTree::Box BoundsTree::Union(const Box& a, const Box& b) {
    return {glm::min(a.lo, b.lo), glm::max(a.hi, b.hi)};
}

void BoundsTree::Build(const std::vector<Box>& boxes) {
    nodes_.clear();
    items_.resize(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) items_[i] = {boxes[i], uint32_t(i)};
    leafOf_.assign(boxes.size(), -1);
    itemOf_.assign(boxes.size(), -1);
    if (boxes.empty()) return;
    nodes_.reserve(2 * boxes.size());
    nodes_.resize(1);
    BuildNode(0, 0, int(boxes.size()), -1);
    for (size_t i = 0; i < items_.size(); ++i) itemOf_[items_[i].id] = int(i);
}

void BoundsTree::BuildNode(int slot, int first, int count, int parent) {
    Box box = items_[size_t(first)].box;
    Vec3 cLo = (box.lo + box.hi) * 0.5f, cHi = cLo;
    for (int i = first + 1; i < first + count; ++i) {
        const Box& b = items_[size_t(i)].box;
        box = Union(box, b);
        const Vec3 c = (b.lo + b.hi) * 0.5f;
        cLo = glm::min(cLo, c);
        cHi = glm::max(cHi, c);
    }
    nodes_[size_t(slot)].box = box;
    nodes_[size_t(slot)].parent = parent;
    if (count <= kLeafItems) {
        nodes_[size_t(slot)].first = first;
        nodes_[size_t(slot)].count = count;
        for (int i = first; i < first + count; ++i) leafOf_[size_t(i)] = slot;
        return;
    }
    // Halves by count along the widest spread of centres: the depth stays log2(count) whatever
    // the layout (a wall of items, a row, a pile in one place).
    const Vec3 spread = cHi - cLo;
    const int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : (spread.y >= spread.z ? 1 : 2);
    const int half = count / 2;
    std::nth_element(items_.begin() + first, items_.begin() + first + half, items_.begin() + first + count,
                     [axis](const Item& a, const Item& b) {
                         return a.box.lo[axis] + a.box.hi[axis] < b.box.lo[axis] + b.box.hi[axis];
                     });
    // Children sit side by side, so a node names only the left one.
    const int left = int(nodes_.size());
    nodes_.resize(nodes_.size() + 2);
    nodes_[size_t(slot)].first = left;
    nodes_[size_t(slot)].count = 0;
    BuildNode(left, first, half, slot);
    BuildNode(left + 1, first + half, count - half, slot);
}

void BoundsTree::Refit(uint32_t id, const Box& box) {
    if (id >= itemOf_.size()) return;
    const int item = itemOf_[id];
    items_[size_t(item)].box = box;
    for (int n = leafOf_[size_t(item)]; n >= 0; n = nodes_[size_t(n)].parent) {
        Node& node = nodes_[size_t(n)];
        Box fit;
        if (node.count > 0) {
            fit = items_[size_t(node.first)].box;
            for (int i = node.first + 1; i < node.first + node.count; ++i)
                fit = Union(fit, items_[size_t(i)].box);
        } else {
            fit = Union(nodes_[size_t(node.first)].box, nodes_[size_t(node.first + 1)].box);
        }
        if (fit.lo == node.box.lo && fit.hi == node.box.hi) break;  // nothing above changes either
        node.box = fit;
    }
}

}  // namespace arbook
