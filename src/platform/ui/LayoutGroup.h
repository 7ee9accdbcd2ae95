#pragma once
// Places the active children of its element in a row or a column: padding, spacing between
// them, alignment of the block, and whether it sets their sizes (from their LayoutElement, else
// their current sizes) and gives them the room left over. Layout runs with the canvas's own, top
// down, so nested groups and ContentSizeFitter see their parents' result in the same pass.

#include <cstdint>
#include <unordered_map>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/TextMesh.h"

namespace arbook {

class RectTransform;

class LayoutGroup : public Component {
public:
    Vec4 padding{0};  // left, right, top, bottom
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    // 0: a row (left to right), 1: a column (top to bottom).
    virtual int axis() const = 0;

    // The group's minimum and preferred sizes along `a`, from its children.
    float MinSize(int a) const;
    float PreferredSize(int a) const;
    // Sets its children's rectangles.
    void SetChildren();

    // Fitters and groups under `root`, parents before children.
    static void LayOutTree(RectTransform& root);

private:
    float Total(int a, bool preferred) const;
    Vec2 Authored(const RectTransform& child) const;
    mutable std::unordered_map<int64_t, Vec2> authored_;  // children's own sizes, by instance id
};

}  // namespace arbook
