/*
 * Computes row and column layouts: size questions climb from children to parent, and placement
 * runs from parent to children. Total gathers each child's wishes through Ask, which turns to a
 * nested group's MinSize or PreferredSize and so recurses into Total. SetChildren splits its own
 * rectangle using the same answers. LayOutTree drives a pass, applying an object's fitter before
 * its group. The sizes kept in authored_ stop a group from taking its own earlier results as a
 * child's wish.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>
#include <vector>

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(LayoutGroup, [](auto& t) {
    t.Field("padding", &LayoutGroup::padding);
    t.Field("spacing", &LayoutGroup::spacing);
    t.Field("childAlignment", &LayoutGroup::childAlignment);
    t.Field("childControlWidth", &LayoutGroup::childControlWidth);
    t.Field("childControlHeight", &LayoutGroup::childControlHeight);
    t.Field("childForceExpandWidth", &LayoutGroup::childForceExpandWidth);
    t.Field("childForceExpandHeight", &LayoutGroup::childForceExpandHeight);
});

namespace {

struct Sizes {
    float min, preferred, flexible;
};

// A disabled group counts as none, so Ask falls back to the authored size and LayOutTree leaves
// the children alone.
LayoutGroup* GroupOf(const SceneObject& o) {
    auto* g = o.GetComponent<LayoutGroup>();
    return g && g->enabled() ? g : nullptr;
}

std::vector<RectTransform*> Children(const SceneObject& o) {
    std::vector<RectTransform*> out;
    for (auto& c : o.children()) {
        if (!c->activeSelf()) continue;
        auto* rt = c->GetComponent<RectTransform>();
        if (!rt) continue;
        if (auto* le = c->GetComponent<LayoutElement>(); le && le->enabled() && le->ignoreLayout) continue;
        out.push_back(rt);
    }
    return out;
}

// What a child asks along axis `a`: its LayoutElement's values, else its own group's sizes,
// else its size as authored (`authored`, taken before any group set it).
Sizes Ask(const RectTransform& rt, int a, Vec2 authored) {
    const SceneObject& o = *rt.sceneObject();
    Sizes s{-1, -1, -1};
    if (auto* le = o.GetComponent<LayoutElement>(); le && le->enabled()) {
        s = {a == 0 ? le->minWidth : le->minHeight, a == 0 ? le->preferredWidth : le->preferredHeight,
             a == 0 ? le->flexibleWidth : le->flexibleHeight};
        // A minimum given alone also serves as the preferred size, ahead of a nested group or the
        // authored size.
        if (s.preferred < 0 && s.min >= 0) s.preferred = s.min;
    }
    if (s.preferred < 0) {
        if (LayoutGroup* g = GroupOf(o)) {
            s.preferred = g->PreferredSize(a);
            if (s.min < 0) s.min = g->MinSize(a);
        } else {
            s.preferred = authored[a];
        }
    }
    if (s.min < 0) s.min = s.preferred;
    // Keeps min at or below preferred, which the shrinking in SetChildren relies on: min 100 with
    // preferred 60 becomes 60.
    s.min = std::min(s.min, s.preferred);
    s.flexible = std::max(s.flexible, 0.0f);
    return s;
}

// How far along the free room an anchor puts the block: 0 at the start (left, top), 1 at the end.
float AlignFactor(TextAnchor anchor, int a) {
    // Relies on the anchors being numbered in rows of three: value 5 gives 5 % 3 = 2, so 1.0
    // across, and 5 / 3 = 1, so 0.5 down.
    const int i = static_cast<int>(anchor);
    return (a == 0 ? i % 3 : i / 3) * 0.5f;
}

float PaddingBefore(const Vec4& p, int a) { return a == 0 ? p.x : p.z; }
float PaddingTotal(const Vec4& p, int a) { return a == 0 ? p.x + p.y : p.z + p.w; }

// Places `rt` with its top-left corner `offset` from its parent's top-left corner, `size` big.
void Place(RectTransform& rt, Vec2 offset, Vec2 size) {
    // With both anchors on one point, sizeDelta is the size itself.
    const Vec2 topLeft(0, 1);
    if (rt.anchorMin() != topLeft) rt.set_anchorMin(topLeft);
    if (rt.anchorMax() != topLeft) rt.set_anchorMax(topLeft);
    if (rt.sizeDelta() != size) rt.set_sizeDelta(size);
    const Vec2 pivot = rt.pivot();
    // The offset grows downwards but the anchored position upwards, hence the minus. Offset (10,
    // 20), size (100, 50) and a central pivot give (60, -45).
    const Vec2 anchored(offset.x + pivot.x * size.x, -(offset.y + (1 - pivot.y) * size.y));
    if (glm::length(rt.anchoredPosition() - anchored) > 1e-4f) rt.set_anchoredPosition(anchored);
}

}  // namespace

// Adds sizes along the group's own axis and takes the largest across it. A row of 50 and 80 with
// spacing 10 and 5 of padding on each side is 150 wide.
float LayoutGroup::Total(int a, bool preferred) const {
    const auto children = Children(*sceneObject());
    float total = 0;
    for (auto* c : children) {
        const Sizes s = Ask(*c, a, Authored(*c));
        const float v = preferred ? s.preferred : s.min;
        total = a == axis() ? total + v : std::max(total, v);
    }
    if (a == axis() && children.size() > 1) total += spacing * float(children.size() - 1);
    return total + PaddingTotal(padding, a);
}

// The cache is mutable because the const size queries fill it too.
Vec2 LayoutGroup::Authored(const RectTransform& child) const {
    // Remembered the first time: once this group has sized the child, its size is the group's.
    auto [it, added] = authored_.try_emplace(child.instanceId(), Vec2(0));
    if (added) it->second = child.rect().size();
    return it->second;
}

float LayoutGroup::MinSize(int a) const { return Total(a, false); }
float LayoutGroup::PreferredSize(int a) const { return Total(a, true); }

void LayoutGroup::SetChildren() {
    auto* own = GetComponent<RectTransform>();
    if (!own) return;
    const auto children = Children(*sceneObject());
    if (children.empty()) return;
    const int main = axis(), cross = 1 - main;
    const Vec2 inner = own->rect().size() - Vec2(PaddingTotal(padding, 0), PaddingTotal(padding, 1));
    const bool control[2] = {childControlWidth, childControlHeight};
    const bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
    const size_t n = children.size();

    std::vector<Sizes> asked(n);
    std::vector<float> size(n), slot(n);
    // Both sums start with the gaps, so they compare directly with the inner room, which already
    // excludes padding.
    float sumMin = spacing * float(n - 1), sumPref = sumMin, flexTotal = 0;
    for (size_t i = 0; i < n; ++i) {
        asked[i] = Ask(*children[i], main, Authored(*children[i]));
        // A weight of at least 1 gives every child a share of the spare room, while larger weights
        // still count in proportion.
        if (expand[main]) asked[i].flexible = std::max(asked[i].flexible, 1.0f);
        sumMin += asked[i].min;
        sumPref += asked[i].preferred;
        flexTotal += asked[i].flexible;
    }
    const float room = inner[main];
    for (size_t i = 0; i < n; ++i) {
        // An uncontrolled child keeps its size; expansion only widens the slot it is aligned in.
        if (!control[main]) {
            size[i] = children[i]->rect().size()[main];
            slot[i] = size[i] + (expand[main] && room > sumPref ? (room - sumPref) / float(n) : 0);
        } else if (room >= sumPref) {
            // With room 300, preferred sizes 100 and 50 and weights 1 and 2, the extra 150 splits
            // into 50 and 100, so both end at 150.
            const float extra = room - sumPref;
            size[i] = asked[i].preferred + (flexTotal > 0 ? extra * asked[i].flexible / flexTotal : 0);
            slot[i] = size[i];
        } else {
            // Short of room: each shrinks from its preferred towards its minimum alike.
            const float t =
                sumPref > sumMin ? std::clamp((room - sumMin) / (sumPref - sumMin), 0.0f, 1.0f) : 0.0f;
            // Minimums 20 and 40, preferred 100 and 80 and room 120 without spacing give t = 60 /
            // 120 = 0.5, so both get 60. With less room than the minimums, t is 0 and the children
            // overflow.
            size[i] = asked[i].min + (asked[i].preferred - asked[i].min) * t;
            slot[i] = size[i];
        }
    }
    float used = spacing * float(n - 1);
    for (float s : slot) used += s;
    // Clamping the free room at 0 makes an overflowing block start at the padding edge whatever
    // the alignment.
    float at = PaddingBefore(padding, main) + std::max(room - used, 0.0f) * AlignFactor(childAlignment, main);
    for (size_t i = 0; i < n; ++i) {
        RectTransform& c = *children[i];
        const Sizes across = Ask(c, cross, Authored(c));
        float crossSize = c.rect().size()[cross];
        if (control[cross])
            crossSize = expand[cross] || across.flexible > 0 ? inner[cross] : across.preferred;
        Vec2 offset(0), sz(0);
        // Slot and size differ only for uncontrolled children, so this shifts nothing when the
        // group sets the main size.
        offset[main] = at + (slot[i] - size[i]) * AlignFactor(childAlignment, main);
        offset[cross] = PaddingBefore(padding, cross) +
                        std::max(inner[cross] - crossSize, 0.0f) * AlignFactor(childAlignment, cross);
        sz[main] = size[i];
        sz[cross] = crossSize;
        Place(c, offset, sz);
        at += slot[i] + spacing;
    }
}

void LayoutGroup::LayOutTree(RectTransform& root) {
    // Parents first: a group sizes its children before their own groups place theirs.
    root.sceneObject()->Visit([](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        auto* rt = o.GetComponent<RectTransform>();
        if (!rt) return;
        // The fitter goes first because SetChildren reads the rectangle it may resize.
        if (auto* fit = o.GetComponent<ContentSizeFitter>(); fit && fit->enabled()) {
            const FitMode modes[2] = {fit->horizontalFit, fit->verticalFit};
            for (int a = 0; a < 2; ++a) {
                if (modes[a] == FitMode::Unconstrained) continue;
                LayoutGroup* g = GroupOf(o);
                // Without a group the wanted size is the current one, so the check below changes
                // nothing.
                const float want = !g                             ? rt->rect().size()[a]
                                   : modes[a] == FitMode::MinSize ? g->MinSize(a)
                                                                  : g->PreferredSize(a);
                if (std::abs(rt->rect().size()[a] - want) > 1e-4f) rt->SetSizeWithCurrentAnchors(a, want);
            }
        }
        if (LayoutGroup* g = GroupOf(o)) g->SetChildren();
    });
}

}  // namespace arbook
